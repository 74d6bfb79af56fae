/*
 * Runs the timer clock on a real epoll loop and checks starting, stopping and the choice of rate.
 * The loop's watch count shows whether the clock is registered, and a frame counter in the
 * callback shows what was delivered. Waits for frames end as soon as the condition holds, with
 * five seconds as the limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "foundation/epoll_run_loop.h"
#include "platform/linux/system/timerfd_frame_clock.h"

namespace garvish {
namespace {

using namespace std::chrono_literals;

TEST(TimerFdFrameClock, DeliversFramesOnTheLoopOnlyWhileRunning) {
    EpollRunLoop loop;
    auto created = TimerFdFrameClock::create(loop, 240.0);
    ASSERT_TRUE(created);
    std::unique_ptr<TimerFdFrameClock> clock = std::move(*created);
    ASSERT_NE(clock, nullptr);
    int frames = 0;
    clock->setFrameCallback([&] { ++frames; });

    EXPECT_FALSE(clock->isRunning());
    EXPECT_EQ(loop.watchCount(), 0u) << "a stopped clock must not wake the loop";

    clock->start();
    clock->start();  // a second start changes nothing
    EXPECT_TRUE(clock->isRunning());
    EXPECT_EQ(loop.watchCount(), 1u);
    EXPECT_TRUE(loop.runUntil([&] { return frames >= 3; }, 5000ms));

    clock->stop();
    EXPECT_FALSE(clock->isRunning());
    EXPECT_EQ(loop.watchCount(), 0u);
    // At 240 frames per second a frame is due about every 4.2 ms, so the 20 ms wait below would
    // reveal a clock still running.
    const int stoppedAt = frames;
    loop.runOnce(20ms);
    EXPECT_EQ(frames, stoppedAt);

    clock->start();
    EXPECT_TRUE(loop.runUntil([&] { return frames > stoppedAt; }, 5000ms));
}

TEST(TimerFdFrameClock, StoppingFromInsideAFrameEndsTheFrames) {
    EpollRunLoop loop;
    auto created = TimerFdFrameClock::create(loop, 240.0);
    ASSERT_TRUE(created);
    std::unique_ptr<TimerFdFrameClock> clock = std::move(*created);
    ASSERT_NE(clock, nullptr);
    int frames = 0;
    // Stops the clock while its own callback is on the stack.
    clock->setFrameCallback([&] {
        ++frames;
        clock->stop();
    });
    clock->start();
    EXPECT_TRUE(loop.runUntil([&] { return frames == 1; }, 5000ms));
    loop.runOnce(20ms);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(loop.watchCount(), 0u);
}

TEST(TimerFdFrameClock, ImplausibleRatesFallBackToSixtyHertz) {
    EpollRunLoop loop;
    // NaN fails ordered comparisons, so a plain range check written the wrong way round would let
    // it through.
    for (double rate : {0.0, -5.0, double(NAN), double(INFINITY), 1e9}) {
        auto clock = TimerFdFrameClock::create(loop, rate);
        ASSERT_TRUE(clock);
        EXPECT_EQ((*clock)->framesPerSecond(), 60.0) << rate;
    }
    EXPECT_EQ((*TimerFdFrameClock::create(loop, 144.0))->framesPerSecond(), 144.0);
}

}  // namespace
}  // namespace garvish
