#pragma once

#include <string>
#include <vector>

namespace garvish {

// The application with windows: one instance per session, the driver on Qt's event loop,
// the controller's settings window and its tray item. `arguments` are the command line's
// options (already checked), passed on to a running instance; `files` are mapping files to
// import, by the running instance if there is one. Answers the exit status.
int runWindowed(int argc, char** argv, const std::vector<std::string>& arguments,
                const std::vector<std::string>& files = {});

}  // namespace garvish
