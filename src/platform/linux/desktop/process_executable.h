#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace garvish {

// The program file of a running process (/proc/PID/exe), or none when the process is gone,
// is not ours to read, or the id is no real one.
std::optional<std::string> executableOfProcess(pid_t pid);

}  // namespace garvish
