#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

#include "foundation/run_loop.h"

namespace garvish {

// The headless loop: epoll over the watched fds, an eventfd for posts from other threads
// and one timerfd armed for the earliest delayed call.
class EpollRunLoop final : public RunLoop {
public:
    EpollRunLoop();
    ~EpollRunLoop() override;
    EpollRunLoop(const EpollRunLoop&) = delete;
    EpollRunLoop& operator=(const EpollRunLoop&) = delete;

    void post(Callback callback) override;
    TimerId postDelayed(std::chrono::nanoseconds delay, Callback callback) override;
    void cancel(TimerId id) override;
    WatchId watchFd(int fd, Callback callback, std::uint32_t events = kReadable) override;
    void unwatch(WatchId id) override;

    // Runs until stop() is called (from the loop or from another thread, or a signal
    // handler through requestStop()).
    void run();
    void stop();

    // Runs until `done` answers true or `timeout` passes; answers `done()`. For tests and
    // tools that wait for one thing.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Handles everything that is ready now, waiting at most `wait`.
    void runOnce(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    // Number of fds and delayed calls being watched (an idle loop has none).
    std::size_t watchCount() const { return watches_.size(); }
    std::size_t timerCount() const { return timers_.size(); }

private:
    struct Watch {
        int fd;
        std::uint32_t events;
        Callback callback;
    };
    using Deadline = std::chrono::steady_clock::time_point;

    void drainPosted();
    void fireDueTimers();
    void armTimer();

    int epollFd_ = -1;
    int wakeFd_ = -1;
    int timerFd_ = -1;
    std::atomic<bool> stopRequested_{false};

    std::mutex postedMutex_;
    std::deque<Callback> posted_;

    TimerId nextTimerId_ = 1;
    std::multimap<Deadline, TimerId> deadlines_;
    std::unordered_map<TimerId, std::pair<Deadline, Callback>> timers_;

    WatchId nextWatchId_ = 1;
    std::unordered_map<WatchId, Watch> watches_;
};

}  // namespace garvish
