#pragma once

#include <string>
#include <vector>

namespace garvish {

// Runs a program with administrator rights. The argument vector is passed as it is, never
// through a shell.
class AdministratorRunner {
public:
    virtual ~AdministratorRunner() = default;
    // True on success, with the program's output. Otherwise false with the reason: "The
    // administrator password is required to do this." when the user dismissed the
    // authentication, else the program's own error text (empty when it gave none).
    virtual bool runProcessAsAdministrator(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           std::string* output, std::string* errorDescription) = 0;
};

inline constexpr const char* kAdministratorPasswordRequired =
    "The administrator password is required to do this.";

}  // namespace garvish
