#pragma once

#include "linux_app/launch_options.h"

namespace garvish {

// The application with windows: one instance per session, the driver on Qt's event loop,
// the controller's settings window and its tray item, and the mapper's main window; with
// --mapper-only the mapper alone (no USB device is opened, the controller has neither window
// nor tray item). Mapping files are imported, by the running instance if there is one.
// `argc` and `argv` are Qt's. Answers the exit status.
int runWindowedApplication(int argc, char** argv, const LaunchOptions& options,
                           const ProgramPaths& paths);

}  // namespace garvish
