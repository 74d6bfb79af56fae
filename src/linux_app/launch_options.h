#pragma once

#include <optional>
#include <string>
#include <vector>

namespace garvish {

// What garvish was asked to do, its options checked against each other.
struct LaunchOptions {
    // Without windows (--headless), the driver and the mapper as the next two say.
    bool headless = false;
    // --driver-only (headless only) and --mapper-only: the other half is left out.
    bool driverOnly = false;
    bool mapperOnly = false;
    // A launch at login (--autostart).
    bool atLogin = false;
    // A ring around the pointer that follows it (--pointer-marker).
    bool pointerMarker = false;
    // The packet trace to the journal too (--trace).
    bool trace = false;
    // The options above that a running instance is handed and a relaunch repeats, in the
    // command line's order.
    std::vector<std::string> handedOptions;
    // Mapping files to import, as given.
    std::vector<std::string> files;
    // For the running garvish with windows (one is started when none runs): put the mapping
    // of this name in effect as the user's choice (--mapping NAME), switch event simulation
    // (--simulate on|off), print the state and exit (--status).
    std::optional<std::string> mapping;
    std::optional<bool> simulate;
    bool status = false;
};

// Where the build put the program's companions.
struct ProgramPaths {
    // The device rules' installer as the package installs it.
    std::string installedRulesInstaller;
    // This build's program and its own installer (empty when the build has none): a program
    // run from its build folder repairs with the build's rules.
    std::string buildProgram;
    std::string buildRulesInstaller;
    // The folder of the installed help pages.
    std::string docFolder;
};

}  // namespace garvish
