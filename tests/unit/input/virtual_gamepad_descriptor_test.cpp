// The project's own virtual game pad, as the mapper sees it when it reads it back.
#include <gtest/gtest.h>

#include "driver/vhid_device.h"
#include "input/gx_device.h"
#include "input/hid_classifier.h"
#include "input/hid_descriptor_parser.h"
#include "input/hid_report_cutter.h"
#include "input/input_tree_text.h"

namespace garvish {
namespace {

class VirtualGamepadAsInput : public ::testing::Test {
protected:
    VHIDDevice pad{VHIDDevice::kGamepadType, 3, 14, false};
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

TEST_F(VirtualGamepadAsInput, HasFourteenButtonsAndSixAxes) {
    int buttons = 0, axes = 0, others = 0;
    for (const auto& child : *tree->children()) {
        const std::string eid = *child->eid();
        if (eid.starts_with("Button ")) {
            ++buttons;
        } else if (eid.starts_with("Axis ")) {
            ++axes;
        } else {
            ++others;
        }
    }
    EXPECT_EQ(buttons, 14);
    EXPECT_EQ(axes, 6);
    EXPECT_EQ(others, 0);
    EXPECT_TRUE(isGameControllerDescriptor(pad.descriptor()));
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

}  // namespace
}  // namespace garvish
