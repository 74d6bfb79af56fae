#pragma once

#include <cstdio>

namespace garvish {

// Where the driver writes: the packet trace and its diagnostic lines go to `trace`, USB
// failures to `errors`. Tests and the benchmark hand in their own streams.
struct DriverStreams {
    std::FILE* trace = stdout;
    std::FILE* errors = stderr;
};

}  // namespace garvish
