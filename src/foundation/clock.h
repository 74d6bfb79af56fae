#pragma once

#include <chrono>

namespace garvish {

// A monotonic clock that tests can replace, so that timing rules are checked without waiting.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SteadyClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    // The process-wide real clock.
    static Clock& shared();
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    TimePoint now() const override { return now_; }
    void advance(std::chrono::duration<double> by) {
        now_ += std::chrono::duration_cast<Duration>(by);
    }
    void set(TimePoint to) { now_ = to; }

private:
    TimePoint now_{std::chrono::hours(1)};
};

// Seconds between two points of a clock, as a double.
inline double secondsBetween(Clock::TimePoint from, Clock::TimePoint to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace garvish
