/*
 * Checks posting, timers, fd watches and stopping on EpollRunLoop in real time, and timer order on
 * ManualRunLoop, whose clock the test moves with advance(). Work is queued first and the loop
 * turned afterwards, mostly by runUntil() with a time limit, so a lost call fails there instead of
 * hanging.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "foundation/epoll_run_loop.h"
#include "foundation/manual_run_loop.h"

namespace garvish {
namespace {

using namespace std::chrono_literals;

TEST(EpollRunLoop, RunsPostedCallsInOrderAndPostsFromOtherThreads) {
    EpollRunLoop loop;
    std::vector<int> order;
    loop.post([&] { order.push_back(1); });
    loop.post([&] { order.push_back(2); });
    std::thread other([&] { loop.post([&] { order.push_back(3); }); });
    // Joining before the loop runs fixes the order: 3 is queued after 1 and 2.
    other.join();
    EXPECT_TRUE(loop.runUntil([&] { return order.size() == 3; }, 2000ms));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EpollRunLoop, DelayedCallsFireByDeadlineAndCancelledOnesNever) {
    EpollRunLoop loop;
    std::vector<std::string> fired;
    loop.postDelayed(30ms, [&] { fired.push_back("late"); });
    auto cancelled = loop.postDelayed(10ms, [&] { fired.push_back("cancelled"); });
    loop.postDelayed(5ms, [&] { fired.push_back("early"); });
    loop.cancel(cancelled);
    loop.cancel(9999);  // unknown ids are ignored
    EXPECT_TRUE(loop.runUntil([&] { return fired.size() == 2; }, 2000ms));
    // The extra 50 ms give the cancelled call time to show up if cancel() had missed it.
    loop.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(EpollRunLoop, WatchesFdUntilUnwatchedFromItsOwnCallback) {
    EpollRunLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    // Declared before the watch because the callback captures it by reference; it holds the real
    // id by the time the loop first runs the callback.
    RunLoop::WatchId id = 0;
    id = loop.watchFd(fds[0], [&] {
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        if (++calls == 2) loop.unwatch(id);
    });
    // Three bytes but two reads: the third keeps the pipe readable, so a watch still in place
    // would be called again in the second runUntil().
    ASSERT_EQ(write(fds[1], "abc", 3), 3);
    loop.runUntil([&] { return calls == 2; }, 2000ms);
    loop.runUntil([] { return false; }, 30ms);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(loop.watchCount(), 0u);
    close(fds[0]);
    close(fds[1]);
}

TEST(EpollRunLoop, StopEndsRun) {
    EpollRunLoop loop;
    loop.postDelayed(5ms, [&] { loop.stop(); });
    loop.run();  // returns only because of stop()
    SUCCEED();
}

TEST(ManualRunLoop, AdvanceRunsDueTimersInTimeOrderIncludingOnesTheyAdd) {
    ManualRunLoop loop;
    std::vector<int> fired;
    loop.postDelayed(20ms, [&] { fired.push_back(20); });
    loop.postDelayed(10ms, [&] {
        fired.push_back(10);
        loop.postDelayed(5ms, [&] { fired.push_back(15); });
    });
    loop.advance(9ms);
    EXPECT_TRUE(fired.empty());
    // 9 + 11 = 20 ms. The timer added at 10 is due at 15, ahead of the one due exactly at 20.
    loop.advance(11ms);
    EXPECT_EQ(fired, (std::vector<int>{10, 15, 20}));
}

}  // namespace
}  // namespace garvish
