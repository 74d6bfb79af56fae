/*
 * Drives frame callbacks from a monotonic timerfd that the run loop watches. Starting arms the
 * timer and then adds the watch; stopping undoes both and empties the descriptor, so the same
 * clock can be started again. The period comes from a rate that is checked once at creation,
 * usually the primary display's.
 */
#include "platform/linux/system/timerfd_frame_clock.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

#include "foundation/log.h"
#include "platform/linux/x11/x11_display_refresh.h"

namespace garvish {

namespace {

constexpr double kFallbackFramesPerSecond = 60.0;

// Keeps a refresh rate inside what a display can plausibly have.
double saneRate(double framesPerSecond) {
    // Covers NaN and infinity too: 144 is kept, while 0.5 and 1200 both become 60. The period
    // computed from the result is therefore never zero.
    if (!std::isfinite(framesPerSecond) || framesPerSecond < 1.0 || framesPerSecond > 1000.0)
        return kFallbackFramesPerSecond;
    return framesPerSecond;
}

}  // namespace

Result<std::unique_ptr<TimerFdFrameClock>> TimerFdFrameClock::create(RunLoop& loop,
                                                                     double framesPerSecond) {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return posixError(errno, "timerfd_create");
    return std::unique_ptr<TimerFdFrameClock>(
        new TimerFdFrameClock(loop, fd, saneRate(framesPerSecond)));
}

TimerFdFrameClock::TimerFdFrameClock(RunLoop& loop, int fd, double framesPerSecond)
    : loop_(loop), fd_(fd), framesPerSecond_(framesPerSecond) {}

TimerFdFrameClock::~TimerFdFrameClock() {
    // The watch has to go before the descriptor it refers to is closed.
    stop();
    close(fd_);
}

void TimerFdFrameClock::start() {
    if (running_) return;
    // 60 Hz gives 16666667 ns. At 1 Hz the period is a full second, which must go into tv_sec
    // because tv_nsec has to stay below 1000000000.
    const auto periodNs = static_cast<long long>(std::llround(1e9 / framesPerSecond_));
    itimerspec spec{};
    spec.it_interval.tv_sec = periodNs / 1000000000;
    spec.it_interval.tv_nsec = periodNs % 1000000000;
    // The first tick comes after one period; a zero it_value would disarm the timer instead.
    spec.it_value = spec.it_interval;
    if (timerfd_settime(fd_, 0, &spec, nullptr) != 0) {
        logf(LogLevel::Error, "Could not arm the frame timer: %s",
             posixError(errno, "timerfd_settime").localizedDescription.c_str());
        // `running_` is still false here, so isRunning() tells of the failure and start() can be
        // tried again.
        return;
    }
    watch_ = loop_.watchFd(fd_, [this] { onReadable(); });
    running_ = true;
}

void TimerFdFrameClock::stop() {
    if (!running_) return;
    running_ = false;
    loop_.unwatch(watch_);
    watch_ = 0;
    itimerspec disarm{};
    timerfd_settime(fd_, 0, &disarm, nullptr);
    // Drop a tick that may already be pending so that a later start begins afresh.
    std::uint64_t expirations = 0;
    // The descriptor is non-blocking, so this returns at once when no tick is pending.
    [[maybe_unused]] ssize_t ignored = read(fd_, &expirations, sizeof expirations);
}

void TimerFdFrameClock::onReadable() {
    std::uint64_t expirations = 0;
    // One read takes the count of all expirations since the last and resets it, so three late
    // ticks still make one callback.
    if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
    if (running_ && callback_) callback_();
}

Result<std::unique_ptr<FrameClock>> makeDisplayFrameClock(RunLoop& loop) {
    const std::optional<double> measured = primaryDisplayRefreshRate();
    const double rate = measured.value_or(kFallbackFramesPerSecond);
    auto clock = TimerFdFrameClock::create(loop, rate);
    if (!clock) return clock.error();
    logf(LogLevel::Info, "Frame clock at %.2f Hz.", (*clock)->framesPerSecond());
    return std::move(*clock);
}

}  // namespace garvish
