#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <memory>

#include "foundation/log.h"
#include "platform/fake/fake_pointer_screen.h"
#include "platform/linux/linux_key_codes.h"
#include "platform/linux/uinput_device.h"
#include "platform/linux/uinput_device_description.h"
#include "platform/linux/uinput_event_translator.h"

namespace garvish {
namespace {

constexpr auto kKeyboard = UinputTarget::KeyboardAndMouse;
constexpr auto kPointer = UinputTarget::Pointer;

bool contains(const std::vector<std::uint16_t>& list, std::uint16_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(UinputDescriptions, DescribeAKeyboardAndMouseWithEveryKeyButtonAndWheel) {
    const auto description = keyboardAndMouseDescription();
    EXPECT_EQ(description.name, "Garvish Virtual Keyboard and Mouse");
    EXPECT_EQ(description.busType, BUS_VIRTUAL);
    for (const auto type : {EV_SYN, EV_KEY, EV_REL})
        EXPECT_TRUE(contains(description.eventTypes, type));
    for (const auto& entry : virtualKeyCodeTable())
        EXPECT_TRUE(contains(description.keys, entry.linuxKeyCode)) << entry.virtualKeyCode;
    for (const auto button :
         {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA, BTN_FORWARD, BTN_BACK})
        EXPECT_TRUE(contains(description.keys, button)) << button;
    for (const auto axis :
         {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
        EXPECT_TRUE(contains(description.relativeAxes, axis)) << axis;
    EXPECT_TRUE(description.absoluteAxes.empty());
}

TEST(UinputDescriptions, DescribeAnAbsolutePointerOnePixelPerUnitOverTheDesktop) {
    const auto description = absolutePointerDescription(3840, 1080);
    EXPECT_EQ(description.name, "Garvish Virtual Pointer");
    EXPECT_TRUE(contains(description.eventTypes, EV_ABS));
    ASSERT_EQ(description.absoluteAxes.size(), 2u);
    EXPECT_EQ(description.absoluteAxes[0].code, ABS_X);
    EXPECT_EQ(description.absoluteAxes[0].minimum, 0);
    EXPECT_EQ(description.absoluteAxes[0].maximum, 3839);
    EXPECT_EQ(description.absoluteAxes[1].code, ABS_Y);
    EXPECT_EQ(description.absoluteAxes[1].maximum, 1079);
    // Buttons make the desktop take it for a pointer, not a touch screen.
    EXPECT_TRUE(contains(description.keys, BTN_LEFT));
}

TEST(UinputDevice, ThatCannotBeOpenedSaysWhyAndNamesTheFixInOneLine) {
    auto result = UinputDevice::create(keyboardAndMouseDescription(), "/nonexistent/uinput");
    const Error* error = result ? nullptr : &result.error();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, ENOENT);
    EXPECT_NE(error->localizedDescription.find("/nonexistent/uinput"), std::string::npos);
    EXPECT_NE(error->localizedDescription.find("No such file or directory"), std::string::npos);
    EXPECT_NE(error->localizedDescription.find("modprobe uinput"), std::string::npos);
    EXPECT_EQ(error->localizedDescription.find('\n'), std::string::npos);
}

struct TranslatorTest : ::testing::Test {
    FakePointerScreen screen;
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink installed{log};
    UinputEventTranslator translator{screen, 1920, 1080};
};

TEST_F(TranslatorTest, SendsKeysByTheirLinuxCodes) {
    EXPECT_EQ(translator.keyboard({0, true}),
              (std::vector<UinputEvent>{{kKeyboard, EV_KEY, KEY_A, 1},
                                        {kKeyboard, EV_SYN, SYN_REPORT, 0}}));
    EXPECT_EQ(translator.keyboard({49, false}),
              (std::vector<UinputEvent>{{kKeyboard, EV_KEY, KEY_SPACE, 0},
                                        {kKeyboard, EV_SYN, SYN_REPORT, 0}}));
}

TEST_F(TranslatorTest, SkipsKeyCodesWithoutALinuxKeyWithALogLine) {
    EXPECT_TRUE(translator.keyboard({10, true}).empty());
    EXPECT_TRUE(log->contains("0xa"));
}

TEST_F(TranslatorTest, SendsMouseButtonsZeroToSixAndTracksWhichAreHeld) {
    const std::vector<std::uint16_t> expected = {BTN_LEFT,  BTN_RIGHT,   BTN_MIDDLE, BTN_SIDE,
                                                 BTN_EXTRA, BTN_FORWARD, BTN_BACK};
    for (std::uint32_t button = 0; button < expected.size(); ++button) {
        const auto type = button == 0   ? MouseEventType::LeftMouseDown
                          : button == 1 ? MouseEventType::RightMouseDown
                                        : MouseEventType::OtherMouseDown;
        EXPECT_EQ(translator.mouse({type, {5, 5}, button, 2}),
                  (std::vector<UinputEvent>{{kKeyboard, EV_KEY, expected[button], 1},
                                            {kKeyboard, EV_SYN, SYN_REPORT, 0}}))
            << button;
        EXPECT_TRUE(translator.buttonState(button)) << button;
    }
    translator.mouse({MouseEventType::OtherMouseUp, {5, 5}, 2, 1});
    EXPECT_FALSE(translator.buttonState(2));
    EXPECT_TRUE(translator.buttonState(1));
}

TEST_F(TranslatorTest, SkipsButtonNumbersWithoutALinuxButtonWithALogLine) {
    EXPECT_TRUE(translator.mouse({MouseEventType::OtherMouseDown, {0, 0}, 7, 1}).empty());
    EXPECT_TRUE(translator.mouse({MouseEventType::OtherMouseDown, {0, 0}, 4000000000u, 1}).empty());
    EXPECT_FALSE(translator.buttonState(7));
    EXPECT_TRUE(log->contains("Mouse button 7"));
}

TEST_F(TranslatorTest, PlacesThePointerExactlyThroughTheAbsoluteDevice) {
    // The main screen sits right of a 1280-pixel screen: the desktop begins left of it.
    screen.setDesktop({{-1280, 0}, {3200, 1080}});
    UinputEventTranslator wide(screen, 3200, 1080);
    EXPECT_EQ(wide.mouse({MouseEventType::MouseMoved, {100, 50}, 0, 0, 10, 0}),
              (std::vector<UinputEvent>{{kPointer, EV_ABS, ABS_X, 1380},
                                        {kPointer, EV_ABS, ABS_Y, 50},
                                        {kPointer, EV_SYN, SYN_REPORT, 0}}));
    EXPECT_EQ(wide.lastPostedLocation(), (Point{100, 50}));
}

TEST_F(TranslatorTest, ScalesTheRangeToADesktopThatChangedSizeAndClampsToIt) {
    screen.setDesktop({{0, 0}, {960, 540}});  // half the size the range was made for
    EXPECT_EQ(translator.mouse({MouseEventType::MouseMoved, {959, 539}}),
              (std::vector<UinputEvent>{{kPointer, EV_ABS, ABS_X, 1919},
                                        {kPointer, EV_ABS, ABS_Y, 1079},
                                        {kPointer, EV_SYN, SYN_REPORT, 0}}));
    EXPECT_EQ(translator.mouse({MouseEventType::MouseMoved, {-50, 5000}}),
              (std::vector<UinputEvent>{{kPointer, EV_ABS, ABS_X, 0},
                                        {kPointer, EV_ABS, ABS_Y, 1079},
                                        {kPointer, EV_SYN, SYN_REPORT, 0}}));
}

TEST_F(TranslatorTest, StepsAsideToPlaceThePointerAgainWhereItWasMovedAwayFrom) {
    screen.setMainScreen({1920, 1080});
    translator.mouse({MouseEventType::MouseMoved, {300, 400}});
    screen.setLocation({300, 1080 - 400});  // still there
    EXPECT_TRUE(translator.mouse({MouseEventType::MouseMoved, {300, 400}}).empty());

    screen.setLocation({10, 10});  // the user's mouse moved it away
    EXPECT_EQ(translator.mouse({MouseEventType::MouseMoved, {300, 400}}),
              (std::vector<UinputEvent>{{kPointer, EV_ABS, ABS_X, 299},
                                        {kPointer, EV_SYN, SYN_REPORT, 0},
                                        {kPointer, EV_ABS, ABS_X, 300},
                                        {kPointer, EV_ABS, ABS_Y, 400},
                                        {kPointer, EV_SYN, SYN_REPORT, 0}}));
}

TEST_F(TranslatorTest, WithoutADesktopMovesByTheDeltasOfMovedEventsOnly) {
    screen.setConnected(false);
    EXPECT_EQ(translator.mouse({MouseEventType::MouseMoved, {10, 10}, 0, 0, 7, -3}),
              (std::vector<UinputEvent>{{kKeyboard, EV_REL, REL_X, 7},
                                        {kKeyboard, EV_REL, REL_Y, -3},
                                        {kKeyboard, EV_SYN, SYN_REPORT, 0}}));
    EXPECT_TRUE(
        translator.mouse({MouseEventType::LeftMouseDragged, {10, 10}, 0, 0, 7, -3}).empty());
    EXPECT_TRUE(translator.mouse({MouseEventType::MouseMoved, {10, 10}, 0, 0, 0, 0}).empty());
    EXPECT_EQ(translator.mouse({MouseEventType::MouseMoved, {0, 0}, 0, 0, 1LL << 40, 0})[0].value,
              std::numeric_limits<std::int32_t>::max());
}

TEST_F(TranslatorTest, ScrollsLinesAsWheelClicksWithLinuxSigns) {
    struct Case {
        ScrollWheelEvent event;
        std::vector<UinputEvent> expected;
    };
    const std::vector<Case> cases = {
        {{ScrollUnit::Line, 1, 0},
         {{kKeyboard, EV_REL, REL_WHEEL, 1}, {kKeyboard, EV_REL, REL_WHEEL_HI_RES, 120}}},
        {{ScrollUnit::Line, -1, 0},
         {{kKeyboard, EV_REL, REL_WHEEL, -1}, {kKeyboard, EV_REL, REL_WHEEL_HI_RES, -120}}},
        // Wheel 2 positive scrolls left; Linux's horizontal wheel is positive to the right.
        {{ScrollUnit::Line, 0, 1},
         {{kKeyboard, EV_REL, REL_HWHEEL, -1}, {kKeyboard, EV_REL, REL_HWHEEL_HI_RES, -120}}},
        {{ScrollUnit::Line, 0, -1},
         {{kKeyboard, EV_REL, REL_HWHEEL, 1}, {kKeyboard, EV_REL, REL_HWHEEL_HI_RES, 120}}},
        {{ScrollUnit::Line, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        auto expected = c.expected;
        if (!expected.empty()) expected.push_back({kKeyboard, EV_SYN, SYN_REPORT, 0});
        EXPECT_EQ(translator.scroll(c.event), expected) << c.event.wheel1 << "," << c.event.wheel2;
    }
}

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
    EXPECT_EQ(back, (std::vector<UinputEvent>{{kKeyboard, EV_REL, REL_WHEEL_HI_RES, -84},
                                              {kKeyboard, EV_SYN, SYN_REPORT, 0}}));
}

}  // namespace
}  // namespace garvish
