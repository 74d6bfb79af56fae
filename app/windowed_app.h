#pragma once

#include <string>
#include <vector>

namespace garvish {

// The application with windows: one instance per session, the driver on Qt's event loop,
// the controller's settings window and its tray item. `arguments` are the command line's
// options (already checked), passed on to a running instance. Answers the exit status.
int runWindowed(int argc, char** argv, const std::vector<std::string>& arguments);

}  // namespace garvish
