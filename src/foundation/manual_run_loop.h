#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>

#include "foundation/run_loop.h"

namespace garvish {

// A deterministic loop for tests: posted calls run on runPending(), delayed calls when
// advance() moves virtual time past them, and fd callbacks when a test says the fd is ready.
class ManualRunLoop final : public RunLoop {
public:
    void post(Callback callback) override { posted_.push_back(std::move(callback)); }

    TimerId postDelayed(std::chrono::nanoseconds delay, Callback callback) override {
        const TimerId id = nextId_++;
        timers_.emplace(id, Timer{now_ + delay, std::move(callback)});
        return id;
    }

    void cancel(TimerId id) override { timers_.erase(id); }

    WatchId watchFd(int fd, Callback callback, std::uint32_t events = kReadable) override {
        const WatchId id = nextId_++;
        watches_.emplace(id, Watch{fd, events, std::move(callback)});
        return id;
    }

    void unwatch(WatchId id) override { watches_.erase(id); }

    // Runs posted calls (including those they post) until none is left; answers how many ran.
    int runPending() {
        int ran = 0;
        while (!posted_.empty()) {
            Callback callback = std::move(posted_.front());
            posted_.pop_front();
            callback();
            ++ran;
        }
        return ran;
    }

    // Moves virtual time forward, running every delayed call that falls due, in time order.
    void advance(std::chrono::nanoseconds by) {
        const auto end = now_ + by;
        for (;;) {
            runPending();
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                if (it->second.at <= end &&
                    (next == timers_.end() || it->second.at < next->second.at)) {
                    next = it;
                }
            }
            if (next == timers_.end()) break;
            now_ = next->second.at;
            Callback callback = std::move(next->second.callback);
            timers_.erase(next);
            callback();
        }
        now_ = end;
        runPending();
    }

    // Calls the callback of every watch on `fd`; answers whether there was one.
    bool fireFd(int fd) {
        bool any = false;
        for (auto& [id, watch] : std::map<WatchId, Watch>(watches_.begin(), watches_.end())) {
            if (watch.fd == fd && watches_.count(id)) {
                watch.callback();
                any = true;
            }
        }
        return any;
    }

    std::size_t pendingCount() const { return posted_.size(); }
    std::size_t timerCount() const { return timers_.size(); }
    std::size_t watchCount() const { return watches_.size(); }
    bool isWatching(int fd) const {
        for (auto& [id, watch] : watches_)
            if (watch.fd == fd) return true;
        return false;
    }
    std::chrono::nanoseconds elapsed() const { return now_; }

private:
    struct Timer {
        std::chrono::nanoseconds at;
        Callback callback;
    };
    struct Watch {
        int fd;
        std::uint32_t events;
        Callback callback;
    };

    std::uint64_t nextId_ = 1;
    std::chrono::nanoseconds now_{0};
    std::deque<Callback> posted_;
    // By id: calls due at the same time run in the order they were posted, as on the real loops.
    std::map<TimerId, Timer> timers_;
    std::unordered_map<WatchId, Watch> watches_;
};

}  // namespace garvish
