#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace garvish {

// The one loop everything runs on. Calls posted to it run later on the loop's thread, in
// order; nothing here blocks on a device.
class RunLoop {
public:
    using Callback = std::function<void()>;
    using TimerId = std::uint64_t;
    using WatchId = std::uint64_t;

    // Event bits for watchFd (the same values as poll(2)'s POLLIN and POLLOUT).
    static constexpr std::uint32_t kReadable = 0x001;
    static constexpr std::uint32_t kWritable = 0x004;

    virtual ~RunLoop() = default;

    // Runs `callback` on the loop as soon as it gets there. Safe to call from any thread.
    virtual void post(Callback callback) = 0;

    // Runs `callback` once after `delay`; returns an id for cancel(). Loop thread only.
    virtual TimerId postDelayed(std::chrono::nanoseconds delay, Callback callback) = 0;

    // Cancels a delayed call that has not run yet; unknown or spent ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // Calls `callback` each time `fd` is ready for `events` (kReadable by default) until
    // unwatch(). Loop thread only. The fd stays owned by the caller.
    virtual WatchId watchFd(int fd, Callback callback, std::uint32_t events = kReadable) = 0;

    // Stops watching; unknown ids are ignored. Safe to call from inside the fd's callback.
    virtual void unwatch(WatchId id) = 0;
};

}  // namespace garvish
