/*
 * Maps the run loop's calls onto Qt objects and keeps them in two tables by id. An id is in its
 * table only while its timer is pending or its fd is watched, so cancel and unwatch ignore ids
 * that are finished or unknown. Callbacks run with context_ as the receiver, on its thread. The
 * tables have no lock: except for post, the calls belong on that thread.
 */
#include "qt/qt_run_loop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

namespace garvish {

QtRunLoop::QtRunLoop() : context_(std::make_unique<QObject>()) {}

QtRunLoop::~QtRunLoop() {
    // The timers are children of context_, which is destroyed after this body; deleting them here
    // first takes them off their parent, so none is deleted twice.
    for (auto& [id, timer] : timers_) delete timer;
    timers_.clear();
    watches_.clear();
}

void QtRunLoop::post(Callback callback) {
    // Queued to the context's thread; posts from one thread keep their order.
    QMetaObject::invokeMethod(
        context_.get(), [callback = std::move(callback)] { callback(); }, Qt::QueuedConnection);
}

RunLoop::TimerId QtRunLoop::postDelayed(std::chrono::nanoseconds delay, Callback callback) {
    const TimerId id = nextTimerId_++;
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Round up: a delayed call never runs before its delay has passed.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, {}));
    // By now 1.2 ms has become 2 and a negative delay 0. The interval is an int, hence the cap.
    timer->setInterval(static_cast<int>(std::min<long long>(ms.count(), INT32_MAX)));
    QObject::connect(timer, &QTimer::timeout, context_.get(),
                     [this, id, callback = std::move(callback)] {
                         auto it = timers_.find(id);
                         if (it == timers_.end()) return;
                         // The timer is still emitting its signal, so it is deleted later. Its id
                         // goes before the callback runs, so the callback may cancel that id
                         // without effect.
                         it->second->deleteLater();
                         timers_.erase(it);
                         callback();
                     });
    timers_.emplace(id, timer);
    timer->start();
    return id;
}

void QtRunLoop::cancel(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

RunLoop::WatchId QtRunLoop::watchFd(int fd, Callback callback, std::uint32_t events) {
    const WatchId id = nextWatchId_++;
    Watch watch;
    // Both notifiers share this one callback, which is not told whether the fd became readable or
    // writable. The table holds the only lasting reference, so erasing the watch ends the calls.
    watch.callback = std::make_shared<Callback>(std::move(callback));
    auto make = [&](QSocketNotifier::Type type) {
        auto notifier = std::make_unique<QSocketNotifier>(fd, type);
        std::weak_ptr<Callback> weak = watch.callback;
        QObject::connect(notifier.get(), &QSocketNotifier::activated, context_.get(), [weak] {
            // The callback may unwatch (and so drop) itself: keep it alive while it runs.
            if (auto cb = weak.lock()) (*cb)();
        });
        return notifier;
    };
    if (events & kReadable) watch.read = make(QSocketNotifier::Read);
    if (events & kWritable) watch.write = make(QSocketNotifier::Write);
    watches_.emplace(id, std::move(watch));
    return id;
}

// A direction that was not watched arrives here as null.
void QtRunLoop::retire(std::unique_ptr<QSocketNotifier> notifier) {
    if (!notifier) return;
    // The notifier may be the one whose signal is being delivered: delete it later.
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

void QtRunLoop::unwatch(WatchId id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    retire(std::move(it->second.read));
    retire(std::move(it->second.write));
    watches_.erase(it);
}

// `done` is asked before any event runs and once more at the end, so a condition met in the last
// round still counts. Other callbacks run during the wait too.
bool QtRunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

}  // namespace garvish
