/*
 * Checks how uploaded rumble effects become timed packets for the motors. The fixture gives the
 * effects a hand-driven run loop and a sender that records each packet with the loop's time, so a
 * test uploads an effect, plays it by the returned id, advances the loop and compares the whole
 * list sent. Time stands still between calls to advance(), which makes the expected times exact.
 * The four values of an upload are strong magnitude, weak magnitude, length and delay, both times
 * in milliseconds.
 */
#include "driver/rumble_effects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "foundation/manual_run_loop.h"

namespace garvish::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using std::chrono::milliseconds;

// What the controller was sent: the motors' bytes of each rumble packet, at the loop's time.
struct Sent {
    long long at;  // ms
    int strong;
    int weak;
    // Comparing whole entries lets ElementsAre check time and both motors at once; the stream
    // operator below makes a mismatch readable.
    friend bool operator==(const Sent&, const Sent&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Sent& s) {
        return out << "{" << s.at << " ms: " << s.strong << ", " << s.weak << "}";
    }
};

class RumbleEffectsTest : public ::testing::Test {
protected:
    ManualRunLoop loop;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<Sent> sent;
    // Declared last because the sender captures this and uses loop, packets and sent: they are
    // built before the effects and destroyed after them.
    RumbleEffects effects{loop, [this](std::span<const std::uint8_t> bytes) {
                              packets.emplace_back(bytes.begin(), bytes.end());
                              sent.push_back(
                                  {std::chrono::duration_cast<milliseconds>(loop.elapsed()).count(),
                                   bytes[8], bytes[9]});
                          }};
};

// The packet xpad builds for the Xbox One pad: the magnitudes divided by 512.
TEST(RumblePacket, CarriesBothMotorsLikeTheKernelDriver) {
    // The sequence number 0x2A lands in byte 2; 0x8000 / 512 = 64 (0x40) and 0x4000 / 512 = 32
    // (0x20) land in bytes 8 and 9.
    EXPECT_THAT(rumblePacket(0x2A, 0x8000, 0x4000),
                ElementsAre(0x09, 0x00, 0x2A, 0x09, 0x00, 0x0F, 0x00, 0x00, 0x40, 0x20, 0xFF,
                            0x00, 0xFF));
    struct Case {
        std::uint16_t magnitude;
        std::uint8_t motor;
    };
    // The division drops the remainder, so 511 still gives 0 and 512 is the first magnitude to
    // give 1. The largest, 0xFFFF, gives 127.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{511, 0}, Case{512, 1}, Case{0x7FFF, 63},
                          Case{0x8000, 64}, Case{0xFFFF, 127}}) {
        const auto packet = rumblePacket(0, c.magnitude, c.magnitude);
        EXPECT_EQ(packet[8], c.motor) << c.magnitude;
        EXPECT_EQ(packet[9], c.motor) << c.magnitude;
    }
}

TEST_F(RumbleEffectsTest, AnEffectRumblesForItsLengthThenTheStopPacket) {
    const int id = effects.upload({0x8000, 0x4000, 500, 0});
    ASSERT_GE(id, 0);
    EXPECT_THAT(packets, IsEmpty());  // uploading alone plays nothing
    effects.play(id, 1);
    EXPECT_TRUE(effects.playing(id));
    loop.advance(milliseconds(1000));
    EXPECT_THAT(sent, ElementsAre(Sent{0, 64, 32}, Sent{500, 0, 0}));
    EXPECT_FALSE(effects.playing(id));
    // Each packet has its own sequence number.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_NE(packets[0][2], packets[1][2]);
    // Rebuilt with the sequence number the second packet really carried, so the comparison covers
    // all the other bytes without fixing how numbers are handed out.
    const auto stop = rumblePacket(packets[1][2], 0, 0);
    EXPECT_EQ(packets[1], std::vector<std::uint8_t>(stop.begin(), stop.end()));
}

struct MagnitudeCase {
    std::uint16_t strong, weak;
    int strongMotor, weakMotor;
};

class RumbleMagnitudeTest : public RumbleEffectsTest,
                            public ::testing::WithParamInterface<MagnitudeCase> {};

TEST_P(RumbleMagnitudeTest, MagnitudesReachTheMotors) {
    const MagnitudeCase& c = GetParam();
    effects.play(effects.upload({c.strong, c.weak, 100, 0}), 1);
    loop.advance(milliseconds(200));
    EXPECT_THAT(sent, ElementsAre(Sent{0, c.strongMotor, c.weakMotor}, Sent{100, 0, 0}));
}

// Magnitudes too small to move a motor, such as 1 / 512 = 0, still send a start packet at 0 ms and
// a stop packet at 100 ms.
INSTANTIATE_TEST_SUITE_P(Magnitudes, RumbleMagnitudeTest,
                         ::testing::Values(MagnitudeCase{0, 0, 0, 0}, MagnitudeCase{1, 1, 0, 0},
                                           MagnitudeCase{0x7FFF, 0, 63, 0},
                                           MagnitudeCase{0, 0x7FFF, 0, 63},
                                           MagnitudeCase{0xFFFF, 0xFFFF, 127, 127},
                                           MagnitudeCase{0xFFFF, 1, 127, 0}));

// Replay: each play waits its delay, lasts its length, and stops before the next one.
TEST_F(RumbleEffectsTest, ReplayCountRepeatsWithTheDelayBeforeEachPlay) {
    // One round takes 100 ms of delay and 300 ms of rumble, so plays start at 100, 500 and 900 ms
    // and stop at 400, 800 and 1200 ms.
    const int id = effects.upload({0xFFFF, 0x8000, 300, 100});
    effects.play(id, 3);
    loop.advance(milliseconds(50));
    EXPECT_THAT(sent, IsEmpty());  // still in its delay
    loop.advance(milliseconds(2000));
    EXPECT_THAT(sent, ElementsAre(Sent{100, 127, 64}, Sent{400, 0, 0}, Sent{500, 127, 64},
                                  Sent{800, 0, 0}, Sent{900, 127, 64}, Sent{1200, 0, 0}));
    EXPECT_FALSE(effects.playing(id));
}

TEST_F(RumbleEffectsTest, WithoutALengthItRumblesUntilStopped) {
    // A length of 0 means no end, not an effect that is over at once: a full minute later it still
    // plays.
    const int id = effects.upload({0x4000, 0x4000, 0, 0});
    effects.play(id, 1);
    loop.advance(milliseconds(60000));
    EXPECT_TRUE(effects.playing(id));
    // A play count of 0 is the stop request.
    effects.play(id, 0);
    effects.play(id, 0);  // stopping what does not play sends nothing
    EXPECT_THAT(sent, ElementsAre(Sent{0, 32, 32}, Sent{60000, 0, 0}));
}

TEST_F(RumbleEffectsTest, StopBeforeTheDelayEndsSendsNothing) {
    const int id = effects.upload({0x4000, 0x4000, 500, 200});
    effects.play(id, 2);
    loop.advance(milliseconds(100));
    // At 100 ms the effect is still in its 200 ms delay. The motors never started, so no stop
    // packet is due, and the long advance afterwards shows that neither of the two plays comes
    // later.
    effects.play(id, 0);
    loop.advance(milliseconds(2000));
    EXPECT_THAT(sent, IsEmpty());
}

TEST_F(RumbleEffectsTest, EraseWhilePlayingStopsTheMotorsAndFreesTheSlot) {
    const int id = effects.upload({0x8000, 0x4000, 500, 0});
    effects.play(id, 1);
    loop.advance(milliseconds(100));
    // Erasing sends the stop packet itself, at 100 ms. A timer left running would add another at
    // 500 ms.
    EXPECT_EQ(effects.erase(id), 0);
    loop.advance(milliseconds(1000));  // its stop timer is gone with it
    EXPECT_THAT(sent, ElementsAre(Sent{0, 64, 32}, Sent{100, 0, 0}));
    EXPECT_EQ(effects.uploadedCount(), 0);
    EXPECT_EQ(effects.play(id, 1), -EINVAL);
    EXPECT_EQ(effects.erase(id), -EINVAL);
}

// Effects that play together add up (held at the motors' maximum); when one ends the
// other's rumble goes out alone.
TEST_F(RumbleEffectsTest, EffectsPlayingTogetherAddUp) {
    // The strong magnitudes sum to 0x18000, above the 16-bit maximum, so the motor gets 127. The
    // weak ones sum to 0x3000, and 12288 / 512 = 24. After 300 ms only b is left: 96 and 16.
    const int a = effects.upload({0xC000, 0x1000, 300, 0});
    const int b = effects.upload({0xC000, 0x2000, 600, 0});
    effects.play(a, 1);
    effects.play(b, 1);
    loop.advance(milliseconds(1000));
    EXPECT_THAT(sent, ElementsAre(Sent{0, 96, 8}, Sent{0, 127, 24}, Sent{300, 96, 16},
                                  Sent{600, 0, 0}));
}

TEST_F(RumbleEffectsTest, GainScalesWhatPlaysAtOnceAndLaterEffects) {
    const int id = effects.upload({0xFFFF, 0x8000, 0, 0});
    // The gain is kept for effects played later. With 0x8000 out of 0xFFFF, the strong 0xFFFF
    // becomes 0x8000 (64) and the weak 0x8000 about 0x4000 (32).
    effects.setGain(0x8000);  // nothing plays: nothing to send
    EXPECT_THAT(sent, IsEmpty());
    effects.play(id, 1);
    // While an effect plays, each gain change sends a packet at once; a gain of 0 silences the
    // motors.
    effects.setGain(0xFFFF);
    effects.setGain(0);
    EXPECT_THAT(sent, ElementsAre(Sent{0, 64, 32}, Sent{0, 127, 64}, Sent{0, 0, 0}));
}

TEST_F(RumbleEffectsTest, ReplacingAPlayingEffectStartsItAgainWithTheNewValues) {
    const int id = effects.upload({0x4000, 0x4000, 500, 0});
    effects.play(id, 1);
    loop.advance(milliseconds(400));
    // Passing an id replaces that effect and keeps the id. The length counts afresh from the
    // replacement: the stop comes at 400 + 500 = 900 ms, and the old one due at 500 ms is dropped.
    EXPECT_EQ(effects.upload({0x8000, 0, 500, 0}, id), id);
    loop.advance(milliseconds(1000));
    EXPECT_THAT(sent, ElementsAre(Sent{0, 32, 32}, Sent{400, 64, 0}, Sent{900, 0, 0}));
    // Only an id already in use can be replaced; the next one was never uploaded.
    EXPECT_EQ(effects.upload({}, id + 1), -EINVAL);
}

TEST_F(RumbleEffectsTest, StopAllEndsEverythingWithOneStopPacket) {
    effects.play(effects.upload({0x8000, 0, 0, 0}), 1);
    effects.play(effects.upload({0, 0x8000, 1000, 500}), 1);
    // Starting the delayed one sends again what plays now, as the kernel does.
    EXPECT_THAT(sent, ElementsAre(Sent{0, 64, 0}, Sent{0, 64, 0}));
    // The second effect is still waiting for its 500 ms delay. Stopping everything must cancel
    // that start too, and it also frees the slots, as the count of 0 below shows.
    effects.stopAll();
    loop.advance(milliseconds(5000));
    EXPECT_THAT(sent, ElementsAre(Sent{0, 64, 0}, Sent{0, 64, 0}, Sent{0, 0, 0}));
    EXPECT_EQ(effects.uploadedCount(), 0);
    effects.stopAll();  // nothing plays: nothing more
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(RumbleEffectsTest, SlotsRunOutAndUnknownIdsAreRefused) {
    // Slots are handed out from 0 upwards, so valid ids run from 0 to kMaxEffects - 1, and
    // kMaxEffects itself is refused below.
    for (int i = 0; i < RumbleEffects::kMaxEffects; ++i) EXPECT_EQ(effects.upload({}), i);
    EXPECT_EQ(effects.upload({}), -ENOSPC);
    EXPECT_EQ(effects.play(-1, 1), -EINVAL);
    EXPECT_EQ(effects.play(RumbleEffects::kMaxEffects, 1), -EINVAL);
    EXPECT_EQ(effects.erase(3), 0);
    EXPECT_EQ(effects.upload({}), 3);  // the freed slot is used again
}

}  // namespace
}  // namespace garvish::test
