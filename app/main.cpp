// garvish: the controller driver with its settings window, or headless with the mapper.
// This is the command line; the starts themselves live in src/ui_app and src/linux_app.
#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "linux_app/headless_run.h"
#ifdef GARVISH_WITH_WINDOWS
#include "ui_app/windowed_application.h"
#endif

namespace {

#ifdef GARVISH_WITH_WINDOWS
constexpr bool kWindowsBuilt = true;
#else
constexpr bool kWindowsBuilt = false;
#endif

// Where the build put the program's companions.
garvish::ProgramPaths programPaths() {
    return {GARVISH_INSTALLER, GARVISH_BUILD_PROGRAM, GARVISH_BUILD_INSTALLER, GARVISH_DOC_DIR};
}

}  // namespace

int main(int argc, char** argv) {
    const garvish::CommandLine line =
        garvish::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), kWindowsBuilt);
    switch (line.outcome) {
        case garvish::CommandLine::Outcome::Help:
            std::fputs(garvish::usageText().c_str(), stdout);
            return line.exitStatus();
        case garvish::CommandLine::Outcome::Refused:
            std::fprintf(stderr, "garvish: %s\n", line.error.c_str());
            if (line.usageAfterError) std::fputs(garvish::usageText().c_str(), stderr);
            return line.exitStatus();
        case garvish::CommandLine::Outcome::Run:
            break;
    }
#ifdef GARVISH_WITH_WINDOWS
    if (!line.options.headless)
        return garvish::runWindowedApplication(argc, argv, line.options, programPaths());
#endif
    return garvish::runHeadless(line.options, programPaths());
}
