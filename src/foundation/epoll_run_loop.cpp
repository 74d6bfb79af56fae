/*
 * Runs callbacks on one thread as epoll reports watched fds, an eventfd for posts and a timerfd
 * for delayed calls. runOnce() tells the three apart by tag, and run() and runUntil() repeat it.
 * post() and stop() may come from other threads, as the queue has a mutex and the stop flag is
 * atomic; timers and watches have no lock and belong to the loop's thread. A delayed call sits
 * both in deadlines_, sorted by time, and in timers_, by id, and the two must change together.
 */
#include "foundation/epoll_run_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace garvish {
namespace {

// Tags in epoll_event.data.u64 that are not watch ids (watch ids start at 1 and stay below).
constexpr std::uint64_t kWakeTag = ~std::uint64_t{0};
constexpr std::uint64_t kTimerTag = ~std::uint64_t{0} - 1;

// Reads errno, so it must directly follow the call that failed.
[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

EpollRunLoop::EpollRunLoop() {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0) fail("epoll_create1");
    // Non-blocking, so that draining it with nothing to read returns instead of hanging the loop.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) fail("eventfd");
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timerFd_ < 0) fail("timerfd_create");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeTag;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    ev.data.u64 = kTimerTag;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, timerFd_, &ev);
}

EpollRunLoop::~EpollRunLoop() {
    if (timerFd_ >= 0) close(timerFd_);
    if (wakeFd_ >= 0) close(wakeFd_);
    if (epollFd_ >= 0) close(epollFd_);
}

void EpollRunLoop::post(Callback callback) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(callback));
    }
    // Written after the callback is queued, so the woken loop finds it. The eventfd adds up its
    // writes: three posts before the loop wakes cause one wake-up and one batch.
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
}

RunLoop::TimerId EpollRunLoop::postDelayed(std::chrono::nanoseconds delay, Callback callback) {
    if (delay < std::chrono::nanoseconds(0)) delay = std::chrono::nanoseconds(0);
    const TimerId id = nextTimerId_++;
    const Deadline at = std::chrono::steady_clock::now() + delay;
    // A multimap, since calls may share a deadline; equal keys keep their order of insertion, so
    // such calls run in the order they were set.
    deadlines_.emplace(at, id);
    timers_.emplace(id, std::make_pair(at, std::move(callback)));
    armTimer();
    return id;
}

void EpollRunLoop::cancel(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Several calls may share this deadline, so the entry is picked by its id. An id that has
    // fired or was cancelled has already left the function above.
    auto range = deadlines_.equal_range(it->second.first);
    for (auto d = range.first; d != range.second; ++d) {
        if (d->second == id) {
            deadlines_.erase(d);
            break;
        }
    }
    timers_.erase(it);
    armTimer();
}

RunLoop::WatchId EpollRunLoop::watchFd(int fd, Callback callback, std::uint32_t events) {
    const WatchId id = nextWatchId_++;
    epoll_event ev{};
    // Level-triggered: a callback that leaves its fd ready is called again on the next turn.
    ev.events = ((events & kReadable) ? EPOLLIN : 0u) | ((events & kWritable) ? EPOLLOUT : 0u);
    ev.data.u64 = id;
    // epoll refuses an fd it already holds, so an fd can have one watch at a time; nothing is
    // stored when this throws.
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) fail("epoll_ctl(ADD)");
    watches_.emplace(id, Watch{fd, events, std::move(callback)});
    return id;
}

// Call it before closing the fd, because epoll needs the open descriptor to remove it.
void EpollRunLoop::unwatch(WatchId id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    watches_.erase(it);
}

void EpollRunLoop::armTimer() {
    // An all-zero time disarms the timerfd, which is what an empty list of deadlines needs.
    itimerspec spec{};
    if (!deadlines_.empty()) {
        auto delta = deadlines_.begin()->first - std::chrono::steady_clock::now();
        // Zero would disarm the timer, so a deadline already past becomes 1 ns and fires at once.
        if (delta <= std::chrono::nanoseconds(0)) delta = std::chrono::nanoseconds(1);
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(delta).count();
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    timerfd_settime(timerFd_, 0, &spec, nullptr);
}

void EpollRunLoop::drainPosted() {
    std::uint64_t count;
    // The counter is reset before the queue is taken: a post arriving in between writes again and
    // causes another turn, so it cannot be left waiting.
    [[maybe_unused]] auto n = read(wakeFd_, &count, sizeof count);
    std::deque<Callback> batch;
    {
        std::lock_guard lock(postedMutex_);
        // Swapped out so the callbacks run without the mutex and may call post() themselves; what
        // they post waits for a later turn.
        batch.swap(posted_);
    }
    for (auto& callback : batch) callback();
}

void EpollRunLoop::fireDueTimers() {
    std::uint64_t expirations;
    [[maybe_unused]] auto n = read(timerFd_, &expirations, sizeof expirations);
    const auto now = std::chrono::steady_clock::now();
    // The due ids are gathered first, so a callback that sets a call with no delay does not
    // prolong this round. Ids rather than iterators, because callbacks may erase entries.
    std::vector<TimerId> due;
    for (auto it = deadlines_.begin(); it != deadlines_.end() && it->first <= now; ++it) {
        due.push_back(it->second);
    }
    for (TimerId id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;  // cancelled by an earlier callback
        // Moved out because cancel() erases the entry that holds it. The id is gone before the
        // callback runs, so cancelling itself there does nothing.
        Callback callback = std::move(it->second.second);
        cancel(id);
        callback();
    }
    armTimer();
}

void EpollRunLoop::runOnce(std::chrono::milliseconds wait) {
    epoll_event events[32];
    // Takes at most 32 events; others still ready are reported on the next turn. A wait of -1 has
    // no time limit.
    int n = epoll_wait(epollFd_, events, 32, static_cast<int>(wait.count()));
    if (n < 0) {
        // A signal ends the turn early, which lets run() look at its stop flag again.
        if (errno == EINTR) return;
        fail("epoll_wait");
    }
    for (int i = 0; i < n; ++i) {
        const std::uint64_t tag = events[i].data.u64;
        if (tag == kWakeTag) {
            drainPosted();
        } else if (tag == kTimerTag) {
            fireDueTimers();
        } else {
            auto it = watches_.find(tag);
            if (it == watches_.end()) continue;  // unwatched by an earlier callback
            Callback callback = it->second.callback;  // the callback may unwatch itself
            callback();
        }
    }
}

void EpollRunLoop::run() {
    // A stop() made before run() therefore does not count.
    stopRequested_ = false;
    while (!stopRequested_) runOnce(std::chrono::milliseconds(-1));
}

void EpollRunLoop::stop() {
    // Set before the write, so the loop that the write wakes sees it.
    stopRequested_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
}

bool EpollRunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0)) return done();
        // Waits at most 10 ms at a time, so `done` is asked again even when no event arrives. With
        // 25 ms and a quiet loop, the waits are about 10, 10 and 5.
        runOnce(std::min(left, std::chrono::milliseconds(10)));
    }
    return true;
}

}  // namespace garvish
