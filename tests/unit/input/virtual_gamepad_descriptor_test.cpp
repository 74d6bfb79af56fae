// The project's own virtual game pad, as the mapper sees it when it reads it back.
#include <gtest/gtest.h>

#include "driver/vhid_device.h"
#include "hid/hid_report_cutter.h"
#include "input/gx_device.h"
#include "input/hid_classifier.h"
#include "input/hid_device.h"
#include "input/input_tree_text.h"
#include "test_support.h"

namespace garvish {
namespace {

class VirtualGamepadAsInput : public ::testing::Test {
protected:
    // As the driver makes it: 14 buttons of the input report and the guide button.
    VHIDDevice pad{VHIDDevice::kGamepadType, 3, 15, false};
    HIDDeviceRef hid;
    std::shared_ptr<GXDevice> tree;

    void SetUp() override {
        HIDDeviceProperties properties;
        properties.product = "XBox One Controller";
        auto built = makeHIDDevice(properties, pad.descriptor());
        ASSERT_TRUE(built) << built.error().localizedDescription;
        hid = *built;
        tree = GXDevice::create(hid);
    }

    // Delivers the pad's current state report through the cutter and the tree.
    void deliverState(HIDReportCutter& cutter) {
        std::vector<HIDElementChange> changes;
        ASSERT_EQ(cutter.cut(pad.state(), changes), HIDReportCutter::Outcome::Cut);
        for (const auto& change : changes) {
            const HIDValue value{hid, &hid->elements()[change.elementIndex], change.value};
            if (auto input = tree->inputForEvent(value)) input->notifyEvent(value);
        }
    }
};

TEST_F(VirtualGamepadAsInput, HasElevenButtonsSixAxesAndOneHat) {
    int buttons = 0, axes = 0, hats = 0, others = 0;
    for (const auto& child : *tree->children()) {
        const std::string eid = *child->eid();
        if (eid.starts_with("Button ")) {
            ++buttons;
        } else if (eid.starts_with("Axis ")) {
            ++axes;
        } else if (eid.starts_with("Hat Switch ")) {
            ++hats;
        } else {
            ++others;
        }
    }
    EXPECT_EQ(buttons, 11);
    EXPECT_EQ(axes, 6);
    EXPECT_EQ(hats, 1);
    EXPECT_EQ(others, 0);
    EXPECT_TRUE(isGameControllerDescriptor(pad.descriptor()));
}

// The guide button comes last, so that the buttons before it keep their numbers in the
// mappings made before it existed.
TEST_F(VirtualGamepadAsInput, GuideButtonIsTheLastButton) {
    HIDReportCutter cutter(hid->elements(), hid->usesReportIds());
    pad.setButtonPressed(14, true);
    deliverState(cutter);
    for (int n = 1; n <= 11; ++n) {
        auto button = std::dynamic_pointer_cast<GXInput>(
            tree->elementForUID(tree->uid() + "~Button " + std::to_string(n)));
        ASSERT_TRUE(button) << describeInputTree(*tree);
        EXPECT_EQ(button->active(), n == 11) << "Button " << n;
    }
}

TEST_F(VirtualGamepadAsInput, StateReportsReachTheTree) {
    HIDReportCutter cutter(hid->elements(), hid->usesReportIds());
    pad.setButtonPressed(0, true);
    pad.setPointerPosition(0, {1.0, -1.0});  // right stick right and down
    deliverState(cutter);
    auto button1 =
        std::dynamic_pointer_cast<GXInput>(tree->elementForUID(tree->uid() + "~Button 1"));
    auto axis1High =
        std::dynamic_pointer_cast<GXInput>(tree->elementForUID(tree->uid() + "~Axis 1~High"));
    auto axis2High =
        std::dynamic_pointer_cast<GXInput>(tree->elementForUID(tree->uid() + "~Axis 2~High"));
    ASSERT_TRUE(button1 && axis1High && axis2High) << describeInputTree(*tree);
    EXPECT_TRUE(button1->active());
    EXPECT_TRUE(axis1High->active());
    EXPECT_NEAR(axis1High->magnitude(), 1.0f, 1e-4f);
    EXPECT_TRUE(axis2High->active());

    pad.setButtonPressed(0, false);
    pad.setPointerPosition(0, {0.0, 0.0});
    deliverState(cutter);
    EXPECT_FALSE(button1->active());
    EXPECT_FALSE(axis1High->active());
    EXPECT_FALSE(axis2High->active());
}

// The d-pad reaches the mapper as the hat's directions, and the buttons after it in the
// report (Menu, the shoulders) as the buttons they are.
TEST_F(VirtualGamepadAsInput, DPadIsTheHatAndLaterButtonsKeepTheirPlace) {
    HIDReportCutter cutter(hid->elements(), hid->usesReportIds());
    auto input = [this](const std::string& path) {
        return std::dynamic_pointer_cast<GXInput>(tree->elementForUID(tree->uid() + "~" + path));
    };
    struct Case {
        int index;
        const char* path;
    };
    const Case cases[] = {
        {VHIDDevice::kPadUp, "Hat Switch 1~Up"},
        {VHIDDevice::kPadDown, "Hat Switch 1~Down"},
        {VHIDDevice::kPadLeft, "Hat Switch 1~Left"},
        {VHIDDevice::kPadRight, "Hat Switch 1~Right"},
        {3, "Button 4"},    // Y
        {8, "Button 5"},    // Menu
        {13, "Button 10"},  // RB
    };
    for (const Case& c : cases) {
        auto touched = input(c.path);
        ASSERT_TRUE(touched) << c.path << "\n" << describeInputTree(*tree);
        pad.setButtonPressed(c.index, true);
        deliverState(cutter);
        EXPECT_TRUE(touched->active()) << c.path;
        for (const Case& other : cases) {
            if (other.index != c.index) {
                EXPECT_FALSE(input(other.path)->active()) << other.path;
            }
        }
        pad.setButtonPressed(c.index, false);
        deliverState(cutter);
        EXPECT_FALSE(touched->active()) << c.path << " released";
    }
}

// Every layout the virtual pad can take keeps the descriptor it has always had, byte for
// byte: hid-input, SDL and the mappings made so far read it.
TEST(VirtualGamepadDescriptor, EachLayoutKeepsItsBytes) {
    struct Case {
        const char* fixture;
        int type, pointers, buttons;
        bool relative;
    };
    const Case cases[] = {
        {"virtual_game_pad", VHIDDevice::kGamepadType, 3, 15, false},
        {"virtual_joystick", 2, 3, 14, false},
        {"virtual_game_pad_relative", VHIDDevice::kGamepadType, 1, 8, true},
        {"virtual_game_pad_without_hat", VHIDDevice::kGamepadType, 0, 6, false},
        {"virtual_game_pad_32_buttons", VHIDDevice::kGamepadType, 2, 32, false},
        {"virtual_joystick_without_controls", 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto expected = testing::fixtureDescriptor(c.fixture);
        ASSERT_FALSE(expected.empty());
        const VHIDDevice pad(c.type, c.pointers, c.buttons, c.relative);
        EXPECT_EQ(pad.descriptor(), expected);
    }
}

}  // namespace
}  // namespace garvish
