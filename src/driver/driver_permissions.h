#pragma once

#include <string>
#include <vector>

#include "driver/controller_panel.h"
#include "driver/driver_rules_check.h"
#include "platform/administrator_runner.h"

namespace garvish {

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
    // The installer that fits the running program: a build's own (its rules and classifier
    // from the build) when `runningProgram` is the build's program, else the installed one.
    static std::string installerFor(const std::string& runningProgram,
                                    const std::string& buildProgram,
                                    const std::string& buildInstaller,
                                    const std::string& installedInstaller);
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
