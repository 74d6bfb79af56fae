#pragma once

#include <string>
#include <vector>

#include "driver/controller_panel.h"
#include "driver/driver_rules_check.h"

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

// What the start-up does about the rules check: nothing when it passed; otherwise the
// alert that names the fix, with "Quit" and "Repair...". The repair runs the installer
// with administrator rights and starts garvish again.
class DriverPermissions {
public:
    DriverPermissions(AlertPresenter& alerts, AdministratorRunner& runner,
                      std::string installerPath)
        : alerts_(alerts), runner_(runner), installer_(std::move(installerPath)) {}

    enum class Outcome { Passed, Quit, Repaired, RepairFailed };

    // Asks the user when the check failed and runs the repair if chosen. On Repaired the
    // caller relaunches; on Quit and RepairFailed the application ends (the driver never
    // starts).
    Outcome checkOwnership(const RulesCheckResult& result);

    static Alert failedCheckAlert(const std::string& installerPath);
    // The installer's argv for the administrator runner (after the program itself).
    static std::vector<std::string> repairArguments() { return {}; }
    // The one line a process without windows logs for a failed check.
    static std::string headlessLogLine(const RulesCheckResult& result,
                                       const std::string& installerPath);

private:
    AlertPresenter& alerts_;
    AdministratorRunner& runner_;
    std::string installer_;
};

}  // namespace garvish
