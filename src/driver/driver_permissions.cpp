/*
 * Turns the result of a rules check into what the start-up does next. A pass goes straight
 * through; a failure is logged, put to the user in a modal alert and, if the user agrees, repaired
 * by running the installer as administrator. The outcome is only reported: relaunching or ending
 * the application is left to the caller.
 */
#include "driver/driver_permissions.h"

#include "foundation/log.h"

namespace garvish {

Alert DriverPermissions::failedCheckAlert(const std::string& installerPath) {
    return Alert{"Error",
                 "You need an Administrator password for this app to function correctly.\n\n"
                 "The device rules that let garvish use the controller are missing or can be "
                 "changed by other users. To install them:\n"
                 "1. Choose \"Repair...\" and enter an administrator's password.\n"
                 "2. Garvish starts again by itself.\n"
                 "Or run in a terminal: sudo " +
                     installerPath,
                 {"Quit", "Repair..."}};
}

std::string DriverPermissions::installerFor(const std::string& runningProgram,
                                           const std::string& buildProgram,
                                           const std::string& buildInstaller,
                                           const std::string& installedInstaller) {
    // Without the first test, two empty paths would count as a match and choose the build's
    // installer.
    const bool fromBuild =
        !runningProgram.empty() && runningProgram == buildProgram && !buildInstaller.empty();
    return fromBuild ? buildInstaller : installedInstaller;
}

std::string DriverPermissions::headlessLogLine(const RulesCheckResult& result,
                                               const std::string& installerPath) {
    std::string line = "The device rules of garvish are not installed safely (";
    // Problems "a" and "b" come out as "(a; b)", the separator going before each entry but the
    // first.
    for (std::size_t i = 0; i < result.problems.size(); ++i) {
        if (i) line += "; ";
        line += result.problems[i];
    }
    return line + "); install them with: sudo " + installerPath;
}

DriverPermissions::Outcome DriverPermissions::checkOwnership(const RulesCheckResult& result) {
    if (result.ok()) return Outcome::Passed;
    for (const std::string& problem : result.problems) logWarning(problem);
    // 1 is the index of "Repair..." in failedCheckAlert, so the two must change together. "Quit"
    // (0) and a dismissed alert (-1) both end here, before anything runs as administrator.
    if (alerts_.runModal(failedCheckAlert(installer_)) != 1) return Outcome::Quit;

    std::string output, error;
    if (runner_.runProcessAsAdministrator(installer_, repairArguments(), &output, &error)) {
        logInfo("Device rules installed.");
        return Outcome::Repaired;
    }
    logError("Installing the device rules failed: " + error);
    // The answer is ignored, since the outcome is RepairFailed either way.
    alerts_.runModal(
        Alert{"Error",
              error.empty() ? std::string("The device rules could not be installed.") : error,
              {"Quit"}});
    return Outcome::RepairFailed;
}

}  // namespace garvish
