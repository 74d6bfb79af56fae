#pragma once

#include <functional>

#include "foundation/run_loop.h"

namespace garvish {

// Turns SIGINT and SIGTERM into a call on the run loop (through a signalfd), so that the
// program can stop cleanly.
// Ends the process as the signal's default action does (for a stop that comes before the
// loop that would stop cleanly runs, for instance while an alert waits on start).
[[noreturn]] void endAsSignalled(int signal);

class StopSignals {
public:
    StopSignals(RunLoop& loop, std::function<void(int signal)> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    RunLoop& loop_;
    int fd_ = -1;
    RunLoop::WatchId watch_ = 0;
};

}  // namespace garvish
