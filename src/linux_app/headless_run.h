#pragma once

#include "linux_app/launch_options.h"

namespace garvish {

// garvish without windows: the driver and the mapper as `options` say, on an epoll loop,
// until SIGINT or SIGTERM. Without --headless (a build without windows) it is the driver
// alone. Answers the exit status.
int runHeadless(const LaunchOptions& options, const ProgramPaths& paths);

}  // namespace garvish
