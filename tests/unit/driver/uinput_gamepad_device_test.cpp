#include "platform/linux/uinput/uinput_gamepad_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "driver/vhid_device.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/log.h"
#include "foundation/manual_run_loop.h"
#include "platform/linux/uinput/fake_gamepad_uinput_node.h"

namespace garvish::test {
namespace {

using ::testing::ElementsAre;

// Records what the device asks of the force feedback, answering `answer` (or the id).
class RecordingForceFeedback final : public GamepadForceFeedback {
public:
    std::vector<std::string> calls;
    int answer = 0;
    int uploadEffect(int id, const RumbleEffect& e) override {
        calls.push_back("upload " + std::to_string(id) + " " + std::to_string(e.strong) + " " +
                        std::to_string(e.weak) + " " + std::to_string(e.length) + " " +
                        std::to_string(e.delay));
        return answer < 0 ? answer : id;
    }
    int eraseEffect(int id) override {
        calls.push_back("erase " + std::to_string(id));
        return answer;
    }
    int playEffect(int id, int count) override {
        calls.push_back("play " + std::to_string(id) + " " + std::to_string(count));
        return answer;
    }
    void setEffectGain(std::uint16_t gain) override {
        calls.push_back("gain " + std::to_string(gain));
    }
};

class UinputGamepadDeviceTest : public ::testing::Test {
protected:
    ManualRunLoop loop;
    VHIDDevice pad{VHIDDevice::kGamepadType, 3, ZuzorozOderez::kGamepadButtons, false};
    std::shared_ptr<FakeGamepadUinput> node = std::make_shared<FakeGamepadUinput>();
    RecordingForceFeedback handler;
    UinputGamepadDevice device{loop, *GamepadEventEncoder::fromDescriptor(pad.descriptor()),
                               std::make_unique<FakeGamepadUinputNode>(node)};
};

// The pad as games see it: xpad's name for the front end's product string, the virtual
// pad's bus and identifiers, the encoder's codes and ranges, and rumble with gain.
TEST_F(UinputGamepadDeviceTest, DescribesThePadWithRumble) {
    const auto encoder = *GamepadEventEncoder::fromDescriptor(pad.descriptor());
    const auto d =
        UinputGamepadDevice::description(encoder, ZuzorozOderez::kProductString, pad.state());
    EXPECT_EQ(d.name, "XBox One Controller");
    EXPECT_EQ(d.busType, kVirtualGamepadBus);
    EXPECT_EQ(d.vendor, kVirtualGamepadVendorId);
    EXPECT_EQ(d.product, kVirtualGamepadProductId);
    EXPECT_EQ(d.version, kVirtualGamepadVersion);
    EXPECT_THAT(d.eventTypes, ElementsAre(EV_KEY, EV_ABS, EV_FF));
    EXPECT_EQ(d.keys, encoder.keys());
    ASSERT_EQ(d.absoluteAxes.size(), encoder.axes().size());
    for (std::size_t i = 0; i < d.absoluteAxes.size(); ++i) {
        EXPECT_EQ(d.absoluteAxes[i].code, encoder.axes()[i].code);
        EXPECT_EQ(d.absoluteAxes[i].minimum, encoder.axes()[i].minimum);
        EXPECT_EQ(d.absoluteAxes[i].maximum, encoder.axes()[i].maximum);
        EXPECT_EQ(d.absoluteAxes[i].fuzz, encoder.axes()[i].fuzz);
        EXPECT_EQ(d.absoluteAxes[i].flat, encoder.axes()[i].flat);
    }
    EXPECT_THAT(d.forceFeedback, ElementsAre(FF_RUMBLE, FF_GAIN));
    EXPECT_EQ(d.effectsMax, static_cast<std::uint32_t>(kVirtualGamepadEffects));
}

// The axes start where the state the pad is published in puts them: a released trigger at
// its minimum (not half way, where the kernel would otherwise start it), a stick where it is.
TEST_F(UinputGamepadDeviceTest, AxesStartWhereThePublishedStatePutsThem) {
    const auto encoder = *GamepadEventEncoder::fromDescriptor(pad.descriptor());
    auto startOf = [&](const std::vector<std::uint8_t>& state, std::uint16_t code) {
        const auto d = UinputGamepadDevice::description(encoder, "pad", state);
        for (const auto& axis : d.absoluteAxes)
            if (axis.code == code) return std::pair{axis.value, axis.minimum};
        ADD_FAILURE() << "no axis " << code;
        return std::pair{0, 0};
    };
    pad.setPointerPosition(2, {-1, 1});  // both triggers released
    pad.setPointerPosition(1, {1, 0});   // left stick right
    const auto state = pad.state();
    for (std::uint16_t trigger : {ABS_Z, ABS_RZ}) {
        const auto [value, minimum] = startOf(state, trigger);
        EXPECT_EQ(value, minimum) << "trigger " << trigger;
    }
    EXPECT_EQ(startOf(state, ABS_X).first, 32767);
    EXPECT_EQ(startOf(state, ABS_Y).first, 0);
    EXPECT_EQ(startOf(state, ABS_HAT0X).first, 0);
    // No state at all reads as a report of zeros.
    EXPECT_EQ(startOf({}, ABS_Z).first, 0);
}

TEST_F(UinputGamepadDeviceTest, EachReportIsOneWriteOfItsFrame) {
    pad.setButtonPressed(14, true);
    device.updateHIDState(pad.state());
    device.updateHIDState(pad.state());
    ASSERT_EQ(node->frames.size(), 2u);
    EXPECT_EQ(node->frames[0].back().type, EV_SYN);
    EXPECT_EQ(node->frames[0].size(), 20u);

    // A refused write is logged once, not once per report.
    auto log = std::make_shared<RecordingLogSink>();
    ScopedLogSink scope(log);
    node->refuseWrites = true;
    device.updateHIDState(pad.state());
    device.updateHIDState(pad.state());
    EXPECT_EQ(log->messages().size(), 1u);
}

// Uploads and erases are answered with the handler's answer; plays, stops and the gain
// reach it; every queued request is answered in one pass.
TEST_F(UinputGamepadDeviceTest, AnswersUploadsAndErasesAndPassesPlaysAndGain) {
    device.setForceFeedback(&handler);
    const auto up = node->requestUpload(3, 0x8000, 0x4000, 500, 20);
    node->queue(EV_FF, 3, 2);
    node->queue(EV_FF, FF_GAIN, 0x7000);
    node->queue(EV_FF, FF_AUTOCENTER, 0x100);  // not offered: ignored
    const auto erase = node->requestErase(3);
    device.readRequests();
    EXPECT_THAT(handler.calls, ElementsAre("upload 3 32768 16384 500 20", "play 3 2", "gain 28672",
                                           "play 3 0", "erase 3"));
    EXPECT_EQ(node->answer(up), 0);
    EXPECT_EQ(node->answer(erase), 0);
    EXPECT_TRUE(node->queued.empty());
}

TEST_F(UinputGamepadDeviceTest, RefusesWhatItCannotPlay) {
    struct Case {
        const char* what;
        bool withHandler;
        int handlerAnswer;
        std::uint16_t type;
        int expected;
    };
    const Case cases[] = {
        {"no handler", false, 0, FF_RUMBLE, -ENODEV},
        {"not a rumble", true, 0, FF_PERIODIC, -EINVAL},
        {"the handler's refusal", true, -ENOSPC, FF_RUMBLE, -ENOSPC},
    };
    for (const Case& c : cases) {
        handler.calls.clear();
        handler.answer = c.handlerAnswer;
        device.setForceFeedback(c.withHandler ? &handler : nullptr);
        const auto up = node->requestUpload(0, 0x100, 0x100, 10, 0, c.type);
        device.readRequests();
        EXPECT_EQ(node->answer(up), c.expected) << c.what;
    }
    // An erase the handler refuses comes back refused; one without a handler succeeds.
    handler.answer = -EINVAL;
    device.setForceFeedback(&handler);
    const auto refused = node->requestErase(5);
    device.setForceFeedback(nullptr);
    device.readRequests();
    EXPECT_EQ(node->answer(refused), 0);
    device.setForceFeedback(&handler);
    const auto unknown = node->requestErase(5);
    device.readRequests();
    EXPECT_EQ(node->answer(unknown), -EINVAL);
    // A request the kernel no longer knows (the game gave up) is left alone.
    node->queue(EV_UINPUT, UI_FF_UPLOAD, 999);
    device.readRequests();
    EXPECT_FALSE(node->answer(999));
}

}  // namespace
}  // namespace garvish::test
