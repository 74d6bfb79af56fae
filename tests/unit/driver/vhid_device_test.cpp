#include "driver/vhid_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

TEST_F(VHIDDeviceTest, DescriptorDescribesAGamePadWith14ButtonsAndThreeAbsolutePointers) {
    const Bytes expected = {
        0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,              // Generic Desktop, Game Pad, Application
        0x05, 0x09, 0x19, 0x01, 0x29, 0x0E,              // Buttons 1..14
        0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x0E,  // 0..1, 14 x 1 bit
        0x81, 0x02,                                      // Input (Data, Var, Abs)
        0x75, 0x02, 0x95, 0x01, 0x81, 0x03,              // 2 bits of padding
        0x05, 0x01, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F,  // -32767..32767
        0x75, 0x10, 0x95, 0x02,                          // 2 x 16 bits per pointer
        0x09, 0x01, 0xA1, 0x00, 0x09, 0x33, 0x09, 0x34, 0x81, 0x02, 0xC0,  // Rx, Ry
        0x09, 0x01, 0xA1, 0x00, 0x09, 0x30, 0x09, 0x31, 0x81, 0x02, 0xC0,  // X, Y
        0x09, 0x01, 0xA1, 0x00, 0x09, 0x32, 0x09, 0x35, 0x81, 0x02, 0xC0,  // Z, Rz
        0xC0,
    };
    EXPECT_EQ(pad.descriptor(), expected);
    EXPECT_EQ(pad.reportSize(), 14u);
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
    pad.setPointerPosition(0, {1.0, -1.0});
    pad.setPointerPosition(1, {0.5, 0.0});
    pad.setPointerPosition(2, {-1.0, 1.0});
    // y goes out with its sign changed: up is the logical minimum.
    EXPECT_EQ(pad.state(), (Bytes{0x01, 0x22,              // buttons 0, 9, 13
                                  0xFF, 0x7F, 0xFF, 0x7F,  // x +32767, y -1 -> +32767
                                  0x00, 0x40, 0x00, 0x00,  // 16384 (rounded), 0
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
    EXPECT_EQ(delegate->states[0][0], 0x08);
    EXPECT_EQ(delegate->states[1], pad.state());
}

TEST_F(VHIDDeviceTest, IndicesOutsideTheDeviceAreIgnored) {
    for (int index : {-1, 14, 15, 1000}) pad.setButtonPressed(index, true);
    for (int index : {-1, 3, 99}) pad.setPointerPosition(index, {1, 1});
    EXPECT_TRUE(delegate->states.empty());
    EXPECT_EQ(pad.state(), Bytes(14, 0));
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
