#pragma once

#include <memory>

#include "foundation/result.h"
#include "foundation/run_loop.h"
#include "platform/frame_clock.h"

namespace garvish {

// A frame clock made of one timerfd watched by the run loop. The timer is armed and the fd
// watched only while the clock runs, so a stopped clock costs nothing. When the loop falls
// behind, the missed ticks collapse into one frame instead of queueing up.
class TimerFdFrameClock final : public FrameClock {
public:
    // Answers the clock, or the reason no timer could be made.
    static Result<std::unique_ptr<TimerFdFrameClock>> create(RunLoop& loop, double framesPerSecond);
    ~TimerFdFrameClock() override;
    TimerFdFrameClock(const TimerFdFrameClock&) = delete;
    TimerFdFrameClock& operator=(const TimerFdFrameClock&) = delete;

    void setFrameCallback(FrameCallback callback) override { callback_ = std::move(callback); }
    void start() override;
    void stop() override;
    bool isRunning() const override { return running_; }

    double framesPerSecond() const { return framesPerSecond_; }

private:
    TimerFdFrameClock(RunLoop& loop, int fd, double framesPerSecond);
    void onReadable();

    RunLoop& loop_;
    int fd_;
    double framesPerSecond_;
    bool running_ = false;
    RunLoop::WatchId watch_ = 0;
    FrameCallback callback_;
};

// The frame clock of the program: it ticks at the primary display's refresh rate when an X
// display tells it, and at 60 Hz otherwise.
Result<std::unique_ptr<FrameClock>> makeDisplayFrameClock(RunLoop& loop);

}  // namespace garvish
