#pragma once

#include <string>
#include <vector>

#include "platform/administrator_runner.h"

namespace garvish {

// Administrator rights through polkit's pkexec: "pkexec PROGRAM ARGS...", exec'd with an
// argument vector (no shell). pkexec answers 126 when the user dismissed the
// authentication and 127 when they are not authorized.
class PkexecRunner final : public AdministratorRunner {
public:
    explicit PkexecRunner(std::string pkexec = "/usr/bin/pkexec") : pkexec_(std::move(pkexec)) {}
    bool runProcessAsAdministrator(const std::string& program,
                                   const std::vector<std::string>& arguments, std::string* output,
                                   std::string* errorDescription) override;

private:
    std::string pkexec_;
};

}  // namespace garvish
