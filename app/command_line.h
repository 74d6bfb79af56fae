#pragma once

#include <string>
#include <vector>

#include "linux_app/launch_options.h"

namespace garvish {

// What garvish's command line asks for: to run with `options`, to print the usage, or to
// be refused with one line saying why (and the usage after it, for an unknown option).
struct CommandLine {
    enum class Outcome { Run, Help, Refused };
    Outcome outcome = Outcome::Run;
    LaunchOptions options;
    // Refused: the line for standard error, after "garvish: ".
    std::string error;
    bool usageAfterError = false;
    // The exit status of a start that goes no further than the command line.
    int exitStatus() const { return outcome == Outcome::Refused ? 2 : 0; }
};

// Reads the arguments after the program's name. Mapping files are imported by the
// application with windows: `windowsBuilt` false (a build without Qt) or --headless refuse
// them.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool windowsBuilt);

// The usage text, naming the settings file.
std::string usageText();

}  // namespace garvish
