/*
 * Checks the Linux side of event posting without needing a real device: what the virtual device
 * declares, how a failed open is reported, and how events become input codes. The translator
 * returns the list of codes for each event, so the tests compare whole reports, including the
 * SYN_REPORT that closes them. An event with nothing to send gives an empty list, without even
 * that sync. The translator also keeps state between calls, namely held buttons, the last place
 * and gathered scrolling, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <memory>

#include "foundation/log.h"
#include "keys/key_table.h"
#include "platform/linux/uinput/uinput_device.h"
#include "platform/linux/uinput/uinput_device_description.h"
#include "platform/linux/uinput/uinput_event_translator.h"

namespace garvish {
namespace {

bool contains(const std::vector<std::uint16_t>& list, std::uint16_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(UinputDescriptions, DescribeAKeyboardAndMouseWithEveryKeyButtonAndWheel) {
    const auto description = keyboardAndMouseDescription();
    EXPECT_EQ(description.name, "Garvish Virtual Keyboard and Mouse");
    EXPECT_EQ(description.busType, BUS_VIRTUAL);
    for (const auto type : {EV_SYN, EV_KEY, EV_REL})
        EXPECT_TRUE(contains(description.eventTypes, type));
    // The kernel drops events whose codes a device did not declare, so a key that the table can
    // produce but the description lacks would be lost silently.
    for (const auto& entry : virtualKeyCodeTable())
        EXPECT_TRUE(contains(description.keys, entry.linuxKeyCode)) << entry.virtualKeyCode;
    for (const auto button :
         {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA, BTN_FORWARD, BTN_BACK})
        EXPECT_TRUE(contains(description.keys, button)) << button;
    for (const auto axis :
         {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
        EXPECT_TRUE(contains(description.relativeAxes, axis)) << axis;
    // The pointer is moved by relative steps only, so no absolute axis is declared.
    EXPECT_TRUE(description.absoluteAxes.empty());
}

TEST(UinputDevice, ThatCannotBeOpenedSaysWhyAndNamesTheFixInOneLine) {
    // A path that does not exist makes the open fail with ENOENT on any machine, whether or not
    // uinput is available there.
    auto result = UinputDevice::create(keyboardAndMouseDescription(), "/nonexistent/uinput");
    // An error can be taken only from a failed result. If creation succeeds, the pointer stays
    // null and the assertion stops the test before it is followed.
    const Error* error = result ? nullptr : &result.error();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, ENOENT);
    EXPECT_NE(error->localizedDescription.find("/nonexistent/uinput"), std::string::npos);
    EXPECT_NE(error->localizedDescription.find("No such file or directory"), std::string::npos);
    EXPECT_NE(error->localizedDescription.find("modprobe uinput"), std::string::npos);
    EXPECT_EQ(error->localizedDescription.find('\n'), std::string::npos);
}

// Members are built in the order written, so the sink exists before it is installed. Each test
// gets a new fixture and so starts with no button held and no scrolling gathered.
struct TranslatorTest : ::testing::Test {
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink installed{log};
    UinputEventTranslator translator;
};

// The numbers passed in are virtual key codes, not Linux ones: 0 becomes KEY_A and 49 becomes
// KEY_SPACE. The last value of a key event is 1 for down and 0 for up.
TEST_F(TranslatorTest, SendsKeysByTheirLinuxCodes) {
    EXPECT_EQ(translator.keyboard({0, true}),
              (std::vector<UinputEvent>{{EV_KEY, KEY_A, 1}, {EV_SYN, SYN_REPORT, 0}}));
    EXPECT_EQ(translator.keyboard({49, false}),
              (std::vector<UinputEvent>{{EV_KEY, KEY_SPACE, 0}, {EV_SYN, SYN_REPORT, 0}}));
}

TEST_F(TranslatorTest, SkipsKeyCodesWithoutALinuxKeyWithALogLine) {
    EXPECT_TRUE(translator.keyboard({10, true}).empty());
    // The log names the key code in hexadecimal, so 10 is looked for as 0xa.
    EXPECT_TRUE(log->contains("0xa"));
}

TEST_F(TranslatorTest, SendsMouseButtonsZeroToSixAndTracksWhichAreHeld) {
    const std::vector<std::uint16_t> expected = {BTN_LEFT,  BTN_RIGHT,   BTN_MIDDLE, BTN_SIDE,
                                                 BTN_EXTRA, BTN_FORWARD, BTN_BACK};
    for (std::uint32_t button = 0; button < expected.size(); ++button) {
        // Only the first two buttons have down types of their own. From 2 on the type is shared
        // and the translator has to go by the button number.
        const auto type = button == 0   ? MouseEventType::LeftMouseDown
                          : button == 1 ? MouseEventType::RightMouseDown
                                        : MouseEventType::OtherMouseDown;
        EXPECT_EQ(
            translator.mouse({type, {5, 5}, button, 2}),
            (std::vector<UinputEvent>{{EV_KEY, expected[button], 1}, {EV_SYN, SYN_REPORT, 0}}))
            << button;
        EXPECT_TRUE(translator.buttonState(button)) << button;
    }
    // Releases one button while the other six are still down, to show that the held states are
    // separate.
    translator.mouse({MouseEventType::OtherMouseUp, {5, 5}, 2, 1});
    EXPECT_FALSE(translator.buttonState(2));
    EXPECT_TRUE(translator.buttonState(1));
}

TEST_F(TranslatorTest, SkipsButtonNumbersWithoutALinuxButtonWithALogLine) {
    EXPECT_TRUE(translator.mouse({MouseEventType::OtherMouseDown, {0, 0}, 7, 1}).empty());
    // A number far beyond the known buttons must be turned down in the same way, not used as an
    // index or a shift.
    EXPECT_TRUE(translator.mouse({MouseEventType::OtherMouseDown, {0, 0}, 4000000000u, 1}).empty());
    // A skipped press is not remembered as held either.
    EXPECT_FALSE(translator.buttonState(7));
    EXPECT_TRUE(log->contains("Mouse button 7"));
}

TEST_F(TranslatorTest, MovesThePointerRelativelyByTheDeltasInOneReport) {
    struct Case {
        MouseEvent event;
        std::vector<UinputEvent> expected;
    };
    // Fills in button and click state with 0, so the cases differ only in their deltas.
    const auto moved = [](std::int64_t dx, std::int64_t dy) {
        // The location plays no part: it may be a stale guess of the pointer's place.
        return MouseEvent{MouseEventType::MouseMoved, {-5000, 1e9}, 0, 0, dx, dy};
    };
    // A motion of zero gives no report at all, and an axis that does not move is left out of its
    // report. Deltas too large for 32 bits are held at the limits: keeping only the low 32 bits of
    // 1 << 40 would give 0, and the pointer would not move.
    const std::vector<Case> cases = {
        {moved(10, 0), {{EV_REL, REL_X, 10}, {EV_SYN, SYN_REPORT, 0}}},
        {moved(-1, 0), {{EV_REL, REL_X, -1}, {EV_SYN, SYN_REPORT, 0}}},
        {moved(0, -10), {{EV_REL, REL_Y, -10}, {EV_SYN, SYN_REPORT, 0}}},
        // A diagonal is one motion, not a step along x and then one along y.
        {moved(7, -3), {{EV_REL, REL_X, 7}, {EV_REL, REL_Y, -3}, {EV_SYN, SYN_REPORT, 0}}},
        {moved(0, 0), {}},
        {moved(1LL << 40, -(1LL << 40)),
         {{EV_REL, REL_X, std::numeric_limits<std::int32_t>::max()},
          {EV_REL, REL_Y, std::numeric_limits<std::int32_t>::min()},
          {EV_SYN, SYN_REPORT, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translator.mouse(c.event), c.expected) << c.event.deltaX << "," << c.event.deltaY;
    // The place is still remembered as the last posted one, although none of the reports contained
    // it.
    EXPECT_EQ(translator.lastPostedLocation(), (Point{-5000, 1e9}));
}

TEST_F(TranslatorTest, ADragIsAHeldButtonPlusMotionWithNothingMoreSent) {
    // The press, the motion and the release go to the same translator in this order, since the
    // held state checked near the end comes from the first call.
    EXPECT_EQ(translator.mouse({MouseEventType::LeftMouseDown, {0, 0}, 0, 1}),
              (std::vector<UinputEvent>{{EV_KEY, BTN_LEFT, 1}, {EV_SYN, SYN_REPORT, 0}}));
    EXPECT_EQ(translator.mouse({MouseEventType::MouseMoved, {0, 0}, 0, 0, 5, 0}),
              (std::vector<UinputEvent>{{EV_REL, REL_X, 5}, {EV_SYN, SYN_REPORT, 0}}));
    // The dragged events after a moved event repeat its motion: sending it again would move
    // the pointer twice as far.
    for (const auto type : {MouseEventType::LeftMouseDragged, MouseEventType::RightMouseDragged,
                            MouseEventType::OtherMouseDragged})
        EXPECT_TRUE(translator.mouse({type, {0, 0}, 0, 0, 5, 0}).empty());
    // The dragged events neither sent anything nor let go of the button.
    EXPECT_TRUE(translator.buttonState(0));
    EXPECT_EQ(translator.mouse({MouseEventType::LeftMouseUp, {0, 0}, 0, 1}),
              (std::vector<UinputEvent>{{EV_KEY, BTN_LEFT, 0}, {EV_SYN, SYN_REPORT, 0}}));
}

// One line is one notch and goes out twice, as a step of 1 on the plain wheel and as 120 on the
// fine one. The vertical sign is kept, while the horizontal sign is turned round.
TEST_F(TranslatorTest, ScrollsLinesAsWheelClicksWithLinuxSigns) {
    struct Case {
        ScrollWheelEvent event;
        std::vector<UinputEvent> expected;
    };
    const std::vector<Case> cases = {
        {{ScrollUnit::Line, 1, 0}, {{EV_REL, REL_WHEEL, 1}, {EV_REL, REL_WHEEL_HI_RES, 120}}},
        {{ScrollUnit::Line, -1, 0}, {{EV_REL, REL_WHEEL, -1}, {EV_REL, REL_WHEEL_HI_RES, -120}}},
        // Wheel 2 positive scrolls left; Linux's horizontal wheel is positive to the right.
        {{ScrollUnit::Line, 0, 1}, {{EV_REL, REL_HWHEEL, -1}, {EV_REL, REL_HWHEEL_HI_RES, -120}}},
        {{ScrollUnit::Line, 0, -1}, {{EV_REL, REL_HWHEEL, 1}, {EV_REL, REL_HWHEEL_HI_RES, 120}}},
        {{ScrollUnit::Line, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        auto expected = c.expected;
        // The cases leave out the closing sync to stay short. It is added here, except where
        // nothing at all should be sent.
        if (!expected.empty()) expected.push_back({EV_SYN, SYN_REPORT, 0});
        EXPECT_EQ(translator.scroll(c.event), expected) << c.event.wheel1 << "," << c.event.wheel2;
    }
}

// A pixel is worth 12 fine units, so 7 pixels send 84 at once. The running totals are 84, 168, 252
// and 336: the second frame passes 120 and the third passes 240, and each of them adds one notch.
// The fourth falls short of 360 and sends only the fine step.
TEST_F(TranslatorTest, ScrollsPixelsFinelyAndClicksOnceAWholeNotchHasGathered) {
    std::vector<std::int32_t> notches, fine;
    for (int frame = 0; frame < 4; ++frame) {
        for (const auto& event : translator.scroll({ScrollUnit::Pixel, 7, 0})) {
            if (event.code == REL_WHEEL) notches.push_back(event.value);
            if (event.code == REL_WHEEL_HI_RES) fine.push_back(event.value);
        }
    }
    EXPECT_EQ(fine, (std::vector<std::int32_t>{84, 84, 84, 84}));
    EXPECT_EQ(notches, (std::vector<std::int32_t>{1, 1}));  // once 120, then 240 have gathered

    // Turning back starts a new notch instead of paying off the old one.
    const auto back = translator.scroll({ScrollUnit::Pixel, -7, 0});
    // The single step of -84 does not reach a full notch of -120, so no plain wheel event goes
    // with it.
    EXPECT_EQ(back,
              (std::vector<UinputEvent>{{EV_REL, REL_WHEEL_HI_RES, -84}, {EV_SYN, SYN_REPORT, 0}}));
}

}  // namespace
}  // namespace garvish
