#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_test_rig.h"

namespace garvish::test {
namespace {

TEST(FrontEnd, PublishesTheVirtualGamePadWithItsDescriptorAndName) {
    DriverRig rig;
    rig.launch();
    ASSERT_TRUE(rig.gamepad->created);
    EXPECT_EQ(rig.gamepad->productString, "XBox One Controller");
    EXPECT_EQ(rig.gamepad->descriptor, rig.frontEnd->m_VHID->descriptor());
    EXPECT_EQ(rig.pad().buttonCount(), 14);
    EXPECT_EQ(rig.pad().pointerCount(), 3);

    rig.packet(report({0x10}));
    ASSERT_FALSE(rig.gamepad->reports.empty());
    EXPECT_EQ(rig.gamepad->reports.back(), rig.pad().state());
}

TEST(FrontEnd, RefusedPublicationLeavesTheDeviceEmptyAndDecodingWorks) {
    DriverRig rig;
    rig.controller = std::make_unique<XboxOneController>(
        DriverEnvironment{
            rig.bus, rig.defaults, rig.center, rig.clock, {rig.trace.file(), rig.errors.file()}},
        kDefaultVendorId, kDefaultProductId);
    rig.frontEnd = ZuzorozOderez::create(*rig.controller, rig.center, rig.defaults,
                                         RecordingBrindleDevice::factory(rig.gamepad, true));
    EXPECT_EQ(rig.frontEnd->m_Brindle, nullptr);
    rig.packet(report({0x10}));
    EXPECT_TRUE(rig.pad().buttonPressed(0));
    EXPECT_FALSE(rig.frontEnd->aButton.hidden);
}

TEST(FrontEnd, InversionComesFromTheSettings) {
    DriverRig rig;
    rig.defaults.setObjectForKey("invertLeftY", true);
    rig.defaults.setObjectForKey("invertRightX", true);
    rig.launch();
    EXPECT_EQ(rig.frontEnd->leftX, 1);
    EXPECT_EQ(rig.frontEnd->leftY, -1);
    EXPECT_EQ(rig.frontEnd->rightX, -1);
    EXPECT_EQ(rig.frontEnd->rightY, 1);
}

TEST(FrontEnd, StatusFollowsTheDriversNotifications) {
    DriverRig rig;
    rig.launch();
    EXPECT_EQ(rig.frontEnd->statusText(), "NOT CONNECTED");
    struct Step {
        const char* notification;
        const char* status;
    };
    for (const Step& s : {Step{"connecting", "CONNECTING"}, Step{"deviceConnected", "CONNECTED"},
                          Step{"deviceRemoved", "NOT CONNECTED"}}) {
        rig.center.post(s.notification);
        EXPECT_EQ(rig.frontEnd->statusText(), s.status) << s.notification;
    }
}

TEST(FrontEnd, IsTheSharedOneAndLetsGoOfTheController) {
    DriverRig rig;
    rig.launch();
    EXPECT_EQ(rig.controller->frontEnd(), rig.frontEnd.get());
    EXPECT_EQ(sharedZuzorozOderez(), rig.frontEnd);
    rig.frontEnd.reset();
    EXPECT_EQ(rig.controller->frontEnd(), nullptr);
    EXPECT_EQ(sharedZuzorozOderez(), nullptr);
}

}  // namespace
}  // namespace garvish::test
