/*
 * Drives QtRunLoop with real timers, pipes and a second thread. Most tests register callbacks that
 * change local variables, then call runUntil, which reports whether its condition came true within
 * the limit. A condition that is always false makes it a plain wait, in which a callback that
 * should be gone would show itself.
 */
#include "qt/qt_run_loop.h"

#include <unistd.h>

#include <QtTest>
#include <thread>
#include <vector>

namespace garvish {

using namespace std::chrono_literals;

class QtRunLoopTest : public QObject {
    Q_OBJECT
private slots:
    void runsPostedCallsInOrderAndPostsFromOtherThreads() {
        QtRunLoop loop;
        std::vector<int> order;
        loop.post([&] { order.push_back(1); });
        loop.post([&] { order.push_back(2); });
        std::thread other([&] { loop.post([&] { order.push_back(3); }); });
        // Joining before the loop runs puts 3 last in the queue; the vector is only changed while
        // the loop runs.
        other.join();
        QVERIFY(loop.runUntil([&] { return order.size() == 3; }, 2000ms));
        QCOMPARE(order, (std::vector<int>{1, 2, 3}));
    }

    void delayedCallsFireByDeadlineAndCancelledOnesNever() {
        QtRunLoop loop;
        std::vector<std::string> fired;
        QElapsedTimer clock;
        clock.start();
        qint64 earlyAt = -1;
        // Registered in the order 30, 10, 5 ms, so "early" before "late" proves that the deadline
        // decides.
        loop.postDelayed(30ms, [&] { fired.push_back("late"); });
        auto cancelled = loop.postDelayed(10ms, [&] { fired.push_back("cancelled"); });
        loop.postDelayed(5ms, [&] {
            earlyAt = clock.elapsed();
            fired.push_back("early");
        });
        loop.cancel(cancelled);
        loop.cancel(9999);  // unknown ids are ignored
        QVERIFY(loop.runUntil([&] { return fired.size() == 2; }, 2000ms));
        loop.runUntil([] { return false; }, 50ms);
        QCOMPARE(fired, (std::vector<std::string>{"early", "late"}));
        QVERIFY2(earlyAt >= 5, "a delayed call ran before its delay");
        QCOMPARE(loop.timerCount(), 0u);
    }

    void cancelFromAnotherDelayedCallStopsIt() {
        QtRunLoop loop;
        bool ran = false;
        RunLoop::TimerId victim = loop.postDelayed(20ms, [&] { ran = true; });
        bool cancelled = false;
        loop.postDelayed(1ms, [&] {
            loop.cancel(victim);
            cancelled = true;
        });
        // Waits well past the victim's 20 ms, so a failed cancel would set ran.
        loop.runUntil([] { return false; }, 60ms);
        QVERIFY(cancelled);
        QVERIFY(!ran);
    }

    void watchesFdUntilUnwatchedFromItsOwnCallback() {
        QtRunLoop loop;
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        int calls = 0;
        // Declared before the watch because the callback reads it by reference, after watchFd has
        // assigned it.
        RunLoop::WatchId id = 0;
        id = loop.watchFd(fds[0], [&] {
            char c;
            QCOMPARE(read(fds[0], &c, 1), 1);
            if (++calls == 2) loop.unwatch(id);
        });
        // Each call reads one byte, so "c" stays unread and the descriptor readable: a watch that
        // survived would make a third call.
        QCOMPARE(write(fds[1], "abc", 3), 3);
        loop.runUntil([&] { return calls == 2; }, 2000ms);
        loop.runUntil([] { return false; }, 30ms);
        QCOMPARE(calls, 2);
        QCOMPARE(loop.watchCount(), 0u);
        close(fds[0]);
        close(fds[1]);
    }

    void watchesForWritability() {
        QtRunLoop loop;
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        int calls = 0;
        RunLoop::WatchId id = 0;
        id = loop.watchFd(
            fds[1],
            [&] {
                ++calls;
                loop.unwatch(id);
            },
            RunLoop::kWritable);
        // The write end of an empty pipe is writable at once, so nothing has to be read first.
        QVERIFY(loop.runUntil([&] { return calls == 1; }, 2000ms));
        close(fds[0]);
        close(fds[1]);
    }

    void destroyingTheLoopDropsPendingCalls() {
        bool ran = false;
        {
            QtRunLoop loop;
            loop.post([&] { ran = true; });
            loop.postDelayed(1ms, [&] { ran = true; });
        }
        // Runs Qt's own event loop after the QtRunLoop is gone, long enough for the 1 ms call to
        // fire if it were still pending.
        QTest::qWait(20);
        QVERIFY(!ran);
    }
};

}  // namespace garvish

QTEST_GUILESS_MAIN(garvish::QtRunLoopTest)
#include "qt_run_loop_test.moc"
