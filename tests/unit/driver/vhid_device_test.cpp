#include "driver/vhid_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace garvish {
namespace {

using Bytes = std::vector<std::uint8_t>;

class RecordingDelegate final : public VHIDDeviceDelegate {
public:
    void VHIDDeviceStateChanged(VHIDDevice&, const Bytes& state) override {
        states.push_back(state);
    }
    std::vector<Bytes> states;
};

class VHIDDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { pad.setDelegate(delegate); }
    VHIDDevice pad{VHIDDevice::kGamepadType, 3, 14, false};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(VHIDDeviceTest, DescriptorDescribesAGamePadWithTenButtonsAHatAndThreePointers) {
    const Bytes expected = {
        0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,  // Generic Desktop, Game Pad, Application
        0x05, 0x09,                          // Buttons, one usage per bit in index order:
        0x09, 0x01, 0x09, 0x02, 0x09, 0x04, 0x09, 0x05,        // A, B, X, Y
        0x09, 0x0C, 0x09, 0x0B, 0x09, 0x0E, 0x09, 0x0F,        // Menu, View, stick presses
        0x09, 0x07, 0x09, 0x08,                                // LB, RB
        0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x0A,        // 0..1, 10 x 1 bit
        0x81, 0x02,                                            // Input (Data, Var, Abs)
        0x05, 0x01, 0x09, 0x39,                                // Hat switch
        0x15, 0x00, 0x25, 0x07, 0x35, 0x00, 0x46, 0x3B, 0x01,  // 0..7, 0..315
        0x65, 0x14, 0x75, 0x04, 0x95, 0x01, 0x81, 0x42,        // degrees, 4 bits, null state
        0x65, 0x00, 0x45, 0x00,                                // no unit, physical = logical
        0x75, 0x02, 0x95, 0x01, 0x81, 0x03,                    // 2 bits of padding
        0x05, 0x01, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F,        // -32767..32767
        0x75, 0x10, 0x95, 0x02,                                // 2 x 16 bits per pointer
        0x09, 0x01, 0xA1, 0x00, 0x09, 0x33, 0x09, 0x34, 0x81, 0x02, 0xC0,  // Rx, Ry
        0x09, 0x01, 0xA1, 0x00, 0x09, 0x30, 0x09, 0x31, 0x81, 0x02, 0xC0,  // X, Y
        0x09, 0x01, 0xA1, 0x00, 0x09, 0x32, 0x09, 0x35, 0x81, 0x02, 0xC0,  // Z, Rz
        0xC0,
    };
    EXPECT_EQ(pad.descriptor(), expected);
    EXPECT_TRUE(pad.hasHat());
    EXPECT_EQ(pad.reportSize(), 14u);
}

// hid-input names Button usage u of a Game Pad BTN_GAMEPAD + u - 1 (0x130 is BTN_A): each
// button index must land on the Linux game pad code of the same input.
TEST_F(VHIDDeviceTest, ButtonUsagesGiveTheLinuxGamePadCodes) {
    struct Case {
        int index;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {0, 0x130, "BTN_A"},       {1, 0x131, "BTN_B"},       {2, 0x133, "BTN_X"},
        {3, 0x134, "BTN_Y"},       {8, 0x13B, "BTN_START"},   {9, 0x13A, "BTN_SELECT"},
        {10, 0x13D, "BTN_THUMBL"}, {11, 0x13E, "BTN_THUMBR"}, {12, 0x136, "BTN_TL"},
        {13, 0x137, "BTN_TR"},
    };
    // The usages follow the Button usage page item, one 2-byte Usage item per bit.
    const Bytes& d = pad.descriptor();
    std::vector<int> usages;
    for (std::size_t at = 8; at + 1 < d.size() && d[at] == 0x09; at += 2)
        usages.push_back(d[at + 1]);
    ASSERT_EQ(usages.size(), 10u);
    int bit = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(0x130 + usages[static_cast<std::size_t>(bit)] - 1, c.code) << c.name;
        // ...and the report carries the button in that bit.
        VHIDDevice one(VHIDDevice::kGamepadType, 3, 14, false);
        one.setButtonPressed(c.index, true);
        const Bytes state = one.state();
        const int mask = bit < 8 ? 0xFF : 0x03;  // byte 1 also holds the hat
        EXPECT_EQ(state[static_cast<std::size_t>(bit / 8)] & mask, 1 << (bit % 8)) << c.name;
        EXPECT_EQ(state[1] & ~0x03, 0x20) << c.name << ": hat centred";
        ++bit;
    }
}

// The controller's pad has a fifteenth button, the guide button: usage 13, which hid-input
// names BTN_MODE, in the bit after RB; the hat moves one bit up and the report keeps its
// size.
TEST_F(VHIDDeviceTest, FifteenthButtonIsTheGuideButton) {
    VHIDDevice guide(VHIDDevice::kGamepadType, 3, 15, false);
    const Bytes& d = guide.descriptor();
    std::vector<int> usages;
    for (std::size_t at = 8; at + 1 < d.size() && d[at] == 0x09; at += 2)
        usages.push_back(d[at + 1]);
    ASSERT_EQ(usages.size(), 11u);
    EXPECT_EQ(0x130 + usages.back() - 1, 0x13C) << "BTN_MODE";
    const Bytes padding = {0x75, 0x01, 0x95, 0x01, 0x81, 0x03};  // 1 bit of padding
    EXPECT_NE(std::search(d.begin(), d.end(), padding.begin(), padding.end()), d.end());
    EXPECT_EQ(guide.reportSize(), 14u);

    guide.setButtonPressed(14, true);
    guide.setButtonPressed(4, true);  // d-pad up: hat 0
    Bytes state = guide.state();
    EXPECT_EQ(state[0], 0x00);
    EXPECT_EQ(state[1], 0x04);  // guide in bit 10, hat 0 in bits 11..14
    guide.setButtonPressed(4, false);
    state = guide.state();
    EXPECT_EQ(state[1], 0x44);  // hat centred (8)
}

TEST_F(VHIDDeviceTest, DPadGoesOutAsAnEightWayHat) {
    struct Case {
        std::vector<int> held;  // button indices 4 up, 5 down, 6 left, 7 right
        int hat;
    };
    const Case cases[] = {
        {{}, 8},     {{4}, 0},       {{4, 7}, 1},       {{7}, 2},    {{5, 7}, 3}, {{5}, 4},
        {{5, 6}, 5}, {{6}, 6},       {{4, 6}, 7},       {{4, 5}, 8},  // opposite directions cancel
        {{6, 7}, 8}, {{4, 5, 7}, 2}, {{4, 5, 6, 7}, 8},
    };
    for (const Case& c : cases) {
        VHIDDevice one(VHIDDevice::kGamepadType, 3, 14, false);
        for (int index : c.held) one.setButtonPressed(index, true);
        const Bytes state = one.state();
        EXPECT_EQ(state[0], 0) << "d-pad is no button bit";
        // Buttons are bits 0..9, the hat bits 10..13.
        EXPECT_EQ((state[1] >> 2) & 0x0F, c.hat) << ::testing::PrintToString(c.held);
        for (int index : c.held) EXPECT_TRUE(one.buttonPressed(index));
    }
}

TEST_F(VHIDDeviceTest, OtherLayouts) {
    // A joystick numbers its buttons 1..n and has no hat.
    VHIDDevice joystick(2, 0, 14, false);
    const Bytes joystickPrefix = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01,
                                  0x05, 0x09, 0x19, 0x01, 0x29, 0x0E};
    EXPECT_TRUE(
        std::equal(joystickPrefix.begin(), joystickPrefix.end(), joystick.descriptor().begin()));
    EXPECT_FALSE(joystick.hasHat());
    joystick.setButtonPressed(4, true);
    EXPECT_EQ(joystick.state(), (Bytes{0x10, 0x00}));

    // A game pad too small for a whole d-pad keeps its d-pad buttons as buttons.
    VHIDDevice small(VHIDDevice::kGamepadType, 0, 6, false);
    EXPECT_FALSE(small.hasHat());
    small.setButtonPressed(5, true);
    EXPECT_EQ(small.state(), (Bytes{0x20}));

    // Button 14 is the guide button (usage 13); buttons past it follow as extra buttons
    // (usages 17 and on).
    VHIDDevice big(VHIDDevice::kGamepadType, 0, 16, false);
    EXPECT_EQ(big.reportSize(), 2u);
    big.setButtonPressed(15, true);
    EXPECT_EQ(big.state(), (Bytes{0x00, 0x88}));  // button 15 in bit 11, hat centred
    const Bytes& d = big.descriptor();
    const Bytes extra = {0x09, 0x08, 0x09, 0x0D, 0x09, 0x11, 0x15};
    EXPECT_NE(std::search(d.begin(), d.end(), extra.begin(), extra.end()), d.end());
}

TEST_F(VHIDDeviceTest, RelativePointersAreMarkedRelative) {
    VHIDDevice relative(VHIDDevice::kGamepadType, 1, 8, true);
    const Bytes& d = relative.descriptor();
    // The pointer's input item is the one after its two usages.
    const Bytes pointerInput = {0x09, 0x30 + 3, 0x09, 0x34, 0x81, 0x06};
    EXPECT_NE(std::search(d.begin(), d.end(), pointerInput.begin(), pointerInput.end()), d.end());
}

TEST_F(VHIDDeviceTest, ReportPutsButtonsInBitsAndPointersInSigned16BitValues) {
    pad.setButtonPressed(0, true);
    pad.setButtonPressed(9, true);
    pad.setButtonPressed(13, true);
    pad.setButtonPressed(4, true);
    pad.setPointerPosition(0, {1.0, -1.0});
    pad.setPointerPosition(1, {0.5, 0.0});
    pad.setPointerPosition(2, {-1.0, 1.0});
    // y goes out with its sign changed: up is the logical minimum.
    EXPECT_EQ(pad.state(), (Bytes{0x21, 0x02,  // A (bit 0), View (bit 5), RB (bit 9), hat up (0)
                                  0xFF, 0x7F, 0xFF, 0x7F,     // x +32767, y -1 -> +32767
                                  0x00, 0x40, 0x00, 0x00,     // 16384 (rounded), 0
                                  0x01, 0x80, 0x01, 0x80}));  // triggers at rest: both minimum
}

TEST_F(VHIDDeviceTest, ReportsOnlyCallsThatChangeTheState) {
    pad.setButtonPressed(3, false);
    pad.setPointerPosition(1, {0, 0});
    EXPECT_TRUE(delegate->states.empty());

    pad.setButtonPressed(3, true);
    pad.setButtonPressed(3, true);
    pad.setPointerPosition(1, {0.25, -0.25});
    pad.setPointerPosition(1, {0.25, -0.25});
    ASSERT_EQ(delegate->states.size(), 2u);
    EXPECT_EQ(delegate->states[0][0], 0x08);  // Y
    EXPECT_EQ(delegate->states[1], pad.state());
}

// A whole report's buttons at once: only those it names change, one report when any did,
// and bits beyond the device are ignored.
TEST_F(VHIDDeviceTest, ButtonsSetTogetherKeepTheOnesNotNamed) {
    VHIDDevice guide(VHIDDevice::kGamepadType, 3, 15, false);
    guide.setDelegate(delegate);
    const std::uint32_t reportButtons = 0xFFFFu & ~(1u << 14);
    guide.setButtonPressed(14, true);  // the guide button, from another packet
    delegate->states.clear();

    guide.setButtonsPressed(reportButtons, (1u << 0) | (1u << 15));  // A and a bit past 14
    ASSERT_EQ(delegate->states.size(), 1u);
    EXPECT_TRUE(guide.buttonPressed(0));
    EXPECT_TRUE(guide.buttonPressed(14));
    EXPECT_FALSE(guide.buttonPressed(15));

    guide.setButtonsPressed(reportButtons, 1u << 0);  // the same state again
    EXPECT_EQ(delegate->states.size(), 1u);
    guide.setButtonsPressed(reportButtons, 0);
    ASSERT_EQ(delegate->states.size(), 2u);
    EXPECT_FALSE(guide.buttonPressed(0));
    EXPECT_TRUE(guide.buttonPressed(14));
    EXPECT_EQ(delegate->states.back(), guide.state());
}

TEST_F(VHIDDeviceTest, IndicesOutsideTheDeviceAreIgnored) {
    for (int index : {-1, 14, 15, 1000}) pad.setButtonPressed(index, true);
    for (int index : {-1, 3, 99}) pad.setPointerPosition(index, {1, 1});
    EXPECT_TRUE(delegate->states.empty());
    Bytes rest(14, 0);
    rest[1] = 0x20;  // the hat's null state
    EXPECT_EQ(pad.state(), rest);
    EXPECT_FALSE(pad.buttonPressed(14));
}

TEST_F(VHIDDeviceTest, CoordinatesAreHeldWithinTheRange) {
    struct Case {
        double in, stored;
    };
    for (const Case& c : {Case{2.0, 1.0}, Case{-7.5, -1.0}, Case{std::nan(""), 0.0},
                          Case{1e300, 1.0}, Case{-0.75, -0.75}}) {
        pad.setPointerPosition(2, {c.in, 0.1});
        EXPECT_EQ(pad.pointerPosition(2).x, c.stored) << c.in;
    }
}

TEST_F(VHIDDeviceTest, GoneDelegateIsNotCalled) {
    delegate.reset();
    pad.setButtonPressed(0, true);
    EXPECT_TRUE(pad.buttonPressed(0));
}

}  // namespace
}  // namespace garvish
