#pragma once

#include <string>
#include <vector>

namespace garvish {

// The application with windows: one instance per session, the driver on Qt's event loop,
// the controller's settings window and its tray item, and the mapper's main window. `arguments` are the command line's
// options (already checked), passed on to a running instance; `files` are mapping files to
// import, by the running instance if there is one. Without `withDriver` it is the mapper
// alone: no USB device is opened and the controller has neither window nor tray item.
// Answers the exit status.
int runWindowed(int argc, char** argv, const std::vector<std::string>& arguments,
                const std::vector<std::string>& files = {}, bool withDriver = true);

}  // namespace garvish
