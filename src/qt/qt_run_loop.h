#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

#include "foundation/run_loop.h"

class QSocketNotifier;
class QTimer;

namespace garvish {

// The project's run loop on Qt's event loop, so that every backend that runs headless on
// the epoll loop runs unchanged under the windows: a QSocketNotifier per watched fd, a
// single-shot QTimer per delayed call, and a queued call for posts from other threads.
// Create it on the thread that runs the Qt event loop.
class QtRunLoop final : public RunLoop {
public:
    QtRunLoop();
    ~QtRunLoop() override;
    QtRunLoop(const QtRunLoop&) = delete;
    QtRunLoop& operator=(const QtRunLoop&) = delete;

    void post(Callback callback) override;
    TimerId postDelayed(std::chrono::nanoseconds delay, Callback callback) override;
    void cancel(TimerId id) override;
    WatchId watchFd(int fd, Callback callback, std::uint32_t events = kReadable) override;
    void unwatch(WatchId id) override;

    // Runs Qt's event loop until `done` answers true or `timeout` passes; answers `done()`.
    // For tests and for waiting on one thing.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    std::size_t watchCount() const { return watches_.size(); }
    std::size_t timerCount() const { return timers_.size(); }

private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
        std::shared_ptr<Callback> callback;
    };
    void retire(std::unique_ptr<QSocketNotifier> notifier);

    // Receives the queued calls; deleting it drops the calls not yet run.
    std::unique_ptr<QObject> context_;
    TimerId nextTimerId_ = 1;
    std::unordered_map<TimerId, QTimer*> timers_;
    WatchId nextWatchId_ = 1;
    std::unordered_map<WatchId, Watch> watches_;
};

}  // namespace garvish
