// Rumble through the whole driver: a game's requests on the published pad's uinput node
// (a fake) reach the controller as rumble packets on its OUT pipe (a fake bus).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_test_rig.h"
#include "platform/linux/uinput/fake_gamepad_uinput_node.h"
#include "platform/linux/uinput/uinput_gamepad_device.h"

namespace garvish::test {
namespace {

using std::chrono::milliseconds;

// The motors' bytes of a rumble packet, or {-1, -1} for any other packet.
struct Motors {
    int strong, weak;
    friend bool operator==(const Motors&, const Motors&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Motors& m) {
        return out << "{" << m.strong << ", " << m.weak << "}";
    }
};
constexpr Motors kStop{0, 0};

struct WiredRumbleRig : DriverRig {
    std::shared_ptr<FakeGamepadUinput> node = std::make_shared<FakeGamepadUinput>();
    UinputGamepadDevice* device = nullptr;

    // Rumble enabled before the start-up publishes the pad, as the application does, or
    // after it.
    explicit WiredRumbleRig(bool rumbleFirst = true) {
        bus.attach(FakeUsbDeviceConfig::xboxOneController());
        makeController();
        frontEnd = ZuzorozOderez::create(
            *controller, center, defaults,
            [this](const std::vector<std::uint8_t>& descriptor, const std::string&,
                   const std::vector<std::uint8_t>&) -> std::unique_ptr<BrindleDevice> {
                auto made = std::make_unique<UinputGamepadDevice>(
                    loop, *GamepadEventEncoder::fromDescriptor(descriptor),
                    std::make_unique<FakeGamepadUinputNode>(node));
                device = made.get();
                return made;
            });
        if (rumbleFirst) frontEnd->enableRumble(loop);
        frontEnd->start();
        loop.runPending();
        if (!rumbleFirst) {
            // Not yet: the pad refuses effects.
            const auto refused = node->requestUpload(0, 0x8000, 0, 100);
            device->readRequests();
            EXPECT_EQ(node->answer(refused), -ENODEV);
            frontEnd->enableRumble(loop);
        }
        bus.clearRecords();
    }

    // Hands the queued requests to the pad, as the loop does when its node is readable.
    void deliver() {
        device->readRequests();
        loop.runPending();
    }
    int upload(int id, std::uint16_t strong, std::uint16_t weak, std::uint16_t length,
               std::uint16_t delay = 0) {
        const auto request = node->requestUpload(id, strong, weak, length, delay);
        deliver();
        return node->answer(request).value_or(1);
    }
    void play(int id, int count) {
        node->queue(EV_FF, static_cast<std::uint16_t>(id), count);
        deliver();
    }
    // The rumble packets written to the controller so far, and forgets them.
    std::vector<Motors> sent() {
        std::vector<Motors> out;
        for (const auto& p : bus.written()) {
            EXPECT_EQ(p.interface, 0);
            if (p.bytes.size() == 13 && p.bytes[0] == 0x09 && p.bytes[3] == 0x09)
                out.push_back({p.bytes[8], p.bytes[9]});
            else
                out.push_back({-1, -1});
        }
        bus.clearRecords();
        return out;
    }
};

// The packets xpad sends for the same effect: the magnitudes divided by 512 while it
// plays, the stop packet when its length has passed.
TEST(WiredRumble, EachMagnitudeReachesTheControllerAndStopsAtTheEnd) {
    struct Case {
        std::uint16_t strong, weak;
        Motors motors;
    };
    for (const Case& c : {Case{0, 0, {0, 0}}, Case{1, 1, {0, 0}}, Case{0x7FFF, 1, {63, 0}},
                          Case{0xFFFF, 0x7FFF, {127, 63}}, Case{0x8000, 0x4000, {64, 32}}}) {
        WiredRumbleRig rig;
        ASSERT_EQ(rig.upload(0, c.strong, c.weak, 500), 0);
        rig.play(0, 1);
        EXPECT_THAT(rig.sent(), ::testing::ElementsAre(c.motors)) << c.strong;
        rig.loop.advance(milliseconds(499));
        EXPECT_TRUE(rig.sent().empty());
        rig.loop.advance(milliseconds(1));
        EXPECT_THAT(rig.sent(), ::testing::ElementsAre(kStop)) << c.strong;
    }
}

TEST(WiredRumble, EnabledAfterThePadIsPublishedItReachesThePad) {
    WiredRumbleRig rig(false);
    ASSERT_EQ(rig.upload(0, 0x8000, 0x4000, 100), 0);
    rig.play(0, 1);
    rig.loop.advance(milliseconds(100));
    EXPECT_THAT(rig.sent(), ::testing::ElementsAre(Motors{64, 32}, kStop));
}

// Played three times with a delay: three rumbles, each followed by the stop packet.
TEST(WiredRumble, ReplaysAsOftenAsAsked) {
    WiredRumbleRig rig;
    ASSERT_EQ(rig.upload(2, 0xFFFF, 0xFFFF, 100, 50), 0);
    rig.play(2, 3);
    rig.loop.advance(milliseconds(1000));
    EXPECT_THAT(rig.sent(), ::testing::ElementsAre(Motors{127, 127}, kStop, Motors{127, 127}, kStop,
                                                   Motors{127, 127}, kStop));
}

// Stopped, erased while playing, or erased by the kernel when the game closes its node:
// the stop packet at once and nothing after.
TEST(WiredRumble, StopAndEraseWhilePlayingSendTheStopPacket) {
    WiredRumbleRig rig;
    ASSERT_EQ(rig.upload(0, 0x8000, 0x4000, 0), 0);
    rig.play(0, 1);
    rig.play(0, 0);
    EXPECT_THAT(rig.sent(), ::testing::ElementsAre(Motors{64, 32}, kStop));

    rig.play(0, 1);
    ASSERT_EQ(rig.upload(1, 0x2000, 0, 0), 0);
    rig.play(1, 1);
    EXPECT_THAT(rig.sent(), ::testing::ElementsAre(Motors{64, 32}, Motors{80, 32}));
    // The game closes the node: the kernel stops and erases each of its effects.
    const auto first = rig.node->requestErase(0);
    rig.deliver();
    EXPECT_THAT(rig.sent(), ::testing::ElementsAre(Motors{16, 0}));
    const auto second = rig.node->requestErase(1);
    rig.deliver();
    EXPECT_THAT(rig.sent(), ::testing::ElementsAre(kStop));
    EXPECT_EQ(rig.node->answer(first), 0);
    EXPECT_EQ(rig.node->answer(second), 0);
    rig.loop.advance(milliseconds(5000));
    EXPECT_TRUE(rig.sent().empty());
}

// The gain scales what plays, as the kernel's memory-less effects do.
TEST(WiredRumble, TheGainScalesThePlayingEffect) {
    WiredRumbleRig rig;
    ASSERT_EQ(rig.upload(0, 0xFFFF, 0x8000, 0), 0);
    rig.play(0, 1);
    rig.node->queue(EV_FF, FF_GAIN, 0x8000);
    rig.deliver();
    EXPECT_THAT(rig.sent(), ::testing::ElementsAre(Motors{127, 64}, Motors{64, 32}));
}

// The pad unplugged or the driver quitting while an effect plays: the stop packet, and no
// timer left to send anything later.
TEST(WiredRumble, UnplugAndQuitStopTheRumble) {
    {
        WiredRumbleRig rig;
        ASSERT_EQ(rig.upload(0, 0x8000, 0x4000, 1000), 0);
        rig.play(0, 1);
        rig.controller->deviceTerminated();
        EXPECT_THAT(rig.sent(), ::testing::ElementsAre(Motors{64, 32}, kStop));
        EXPECT_EQ(rig.frontEnd->m_Brindle, nullptr);
        rig.loop.advance(milliseconds(2000));
        EXPECT_TRUE(rig.sent().empty());
    }
    {
        WiredRumbleRig rig;
        ASSERT_EQ(rig.upload(0, 0x8000, 0x4000, 1000), 0);
        rig.play(0, 1);
        rig.frontEnd.reset();
        EXPECT_THAT(rig.sent(), ::testing::ElementsAre(Motors{64, 32}, kStop));
        rig.loop.advance(milliseconds(2000));
        EXPECT_TRUE(rig.sent().empty());
    }
    {
        // Nothing playing: unplugging sends nothing.
        WiredRumbleRig rig;
        ASSERT_EQ(rig.upload(0, 0x8000, 0x4000, 1000), 0);
        rig.controller->deviceTerminated();
        EXPECT_TRUE(rig.sent().empty());
    }
}

}  // namespace
}  // namespace garvish::test
