#pragma once

#include <cstdio>

namespace garvish {

// Where the driver writes: the packet trace and its diagnostic lines go to `trace`, USB
// failures to `errors`. Tests and the benchmark hand in their own streams.
// Without `packetTrace` the per-packet lines are left out and only the driver's few
// diagnostic lines (start-up, connection, reconnection) reach `trace`, each a whole line:
// that is how the driver writes when its standard output is the journal.
struct DriverStreams {
    std::FILE* trace = stdout;
    std::FILE* errors = stderr;
    bool packetTrace = true;
};

}  // namespace garvish
