#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_test_rig.h"

namespace garvish::test {
namespace {

TEST(FrontEnd, PublishesTheVirtualGamePadWithItsDescriptorAndName) {
    DriverRig rig;
    rig.launchAndStart();
    ASSERT_TRUE(rig.gamepad->created);
    EXPECT_EQ(rig.gamepad->productString, "XBox One Controller");
    EXPECT_EQ(rig.gamepad->descriptor, rig.frontEnd->m_VHID->descriptor());
    EXPECT_EQ(rig.pad().buttonCount(), 15);
    EXPECT_EQ(rig.pad().pointerCount(), 3);
    // Published at rest, triggers released, so that a game that opens it before the
    // controller's first report does not find the triggers half pressed.
    EXPECT_EQ(rig.pad().pointerPosition(2), (VHIDPoint{-1, 1}));
    EXPECT_EQ(rig.gamepad->initialState, rig.pad().state());

    rig.packet(report({0x10}));
    ASSERT_FALSE(rig.gamepad->reports.empty());
    EXPECT_EQ(rig.gamepad->reports.back(), rig.pad().state());
}

// However many inputs a report changes, the published device gets one report (the whole
// new state) at the end of the packet, and none when nothing changed.
TEST(FrontEnd, OneReportPerPacketWithAChangeAndNoneWithout) {
    DriverRig rig;
    rig.launchAndStart();
    struct Step {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t reports;
    };
    const Step steps[] = {
        {"at rest, as the pad was published", report(), 0},
        {"the same report again", report(), 0},
        {"A, B, LB and d-pad up", report({0x30, 0x11}), 1},
        {"unchanged", report({0x30, 0x11}), 0},
        {"sticks and triggers",
         withInt16(withInt16(report({0x30, 0x11, 0xFF, 0x03}), 10, 30000), 16, -20000), 1},
        {"a system packet", {0x03, 0x20, 0x00, 0x02, 0x00, 0x00}, 0},
        {"everything released", report(), 1},
        {"an elite report with a press",
         [] {
             auto bytes = report({0x40});
             bytes.resize(33, 0);
             return bytes;
         }(),
         1},
    };
    for (const Step& step : steps) {
        const std::size_t before = rig.gamepad->reports.size();
        rig.read(step.bytes);
        ASSERT_EQ(rig.gamepad->reports.size() - before, step.reports) << step.what;
        if (step.reports > 0) {
            EXPECT_EQ(rig.gamepad->reports.back(), rig.pad().state()) << step.what;
        }
    }
}

// Outside a packet every state goes out at once; inside one, the published device gets the
// packet's last state once, at its end.
TEST(FrontEnd, StatesOutsideAPacketGoOutAtOnce) {
    DriverRig rig;
    rig.launchAndStart();
    rig.frontEnd->m_VHID->setButtonPressed(0, true);
    rig.frontEnd->m_VHID->setButtonPressed(1, true);
    ASSERT_EQ(rig.gamepad->reports.size(), 2u);

    rig.frontEnd->beginPacket();
    rig.frontEnd->m_VHID->setButtonPressed(0, false);
    rig.frontEnd->m_VHID->setButtonPressed(1, false);
    EXPECT_EQ(rig.gamepad->reports.size(), 2u);
    rig.frontEnd->endPacket();
    ASSERT_EQ(rig.gamepad->reports.size(), 3u);
    EXPECT_EQ(rig.gamepad->reports.back(), rig.pad().state());
    rig.frontEnd->endPacket();  // nothing left to send
    EXPECT_EQ(rig.gamepad->reports.size(), 3u);
}

// Nothing but the report comes before the report: its trace, written in one block, and
// the notification follow it, so that neither delays it.
class TraceSnoopingDevice final : public BrindleDevice {
public:
    TraceSnoopingDevice(CapturedStream& trace, NotificationRecorder& notifications,
                        std::vector<std::pair<std::string, std::size_t>>& seen)
        : trace_(trace), notifications_(notifications), seen_(seen) {}
    void updateHIDState(const std::vector<std::uint8_t>&) override {
        seen_.emplace_back(trace_.sinceMark(), notifications_.notifications().size());
    }

private:
    CapturedStream& trace_;
    NotificationRecorder& notifications_;
    std::vector<std::pair<std::string, std::size_t>>& seen_;
};

TEST(FrontEnd, TraceAndNotificationOfAReportFollowItsState) {
    DriverRig rig;
    std::vector<std::pair<std::string, std::size_t>> atReport;
    rig.controller = std::make_unique<XboxOneController>(
        DriverEnvironment{
            rig.bus, rig.defaults, rig.center, rig.clock, {rig.trace.file(), rig.errors.file()}},
        kDefaultVendorId, kDefaultProductId);
    rig.frontEnd = ZuzorozOderez::create(*rig.controller, rig.center, rig.defaults,
                                         [&](const std::vector<std::uint8_t>&, const std::string&,
                                             const std::vector<std::uint8_t>&) {
                                             return std::make_unique<TraceSnoopingDevice>(
                                                 rig.trace, rig.notifications, atReport);
                                         });
    rig.frontEnd->publishGamepad();
    rig.trace.mark();
    rig.notifications.clear();
    rig.packet(report({0x80}));
    ASSERT_EQ(atReport.size(), 1u);
    EXPECT_EQ(atReport[0].first, "");
    EXPECT_EQ(atReport[0].second, 0u);
    EXPECT_THAT(rig.notifications.names(), ::testing::ElementsAre("deviceConnected"));
    const std::string trace = rig.trace.sinceMark();
    EXPECT_THAT(trace, ::testing::StartsWith("INPUT 20 00 00 0e 80 "));
    EXPECT_THAT(trace, ::testing::HasSubstr("\t_BTN (8) X=0, Y=1, B=0, A=0\n"));
    EXPECT_THAT(trace, ::testing::EndsWith("\n\n"));
}

TEST(FrontEnd, RefusedPublicationLeavesTheDeviceEmptyAndDecodingWorks) {
    DriverRig rig;
    rig.controller = std::make_unique<XboxOneController>(
        DriverEnvironment{
            rig.bus, rig.defaults, rig.center, rig.clock, {rig.trace.file(), rig.errors.file()}},
        kDefaultVendorId, kDefaultProductId);
    rig.frontEnd = ZuzorozOderez::create(*rig.controller, rig.center, rig.defaults,
                                         RecordingBrindleDevice::factory(rig.gamepad, true));
    rig.frontEnd->publishGamepad();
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

// The virtual pad is published while the controller is there, like a kernel driver's
// input device: not before the controller has started, and not after it has gone.
TEST(FrontEnd, WithoutAControllerNoPadIsPublished) {
    DriverRig rig;
    rig.launch();
    EXPECT_FALSE(rig.gamepad->created);
    rig.frontEnd->start();  // nothing plugged in: the start stops early
    rig.loop.runPending();
    EXPECT_FALSE(rig.gamepad->created);
    EXPECT_EQ(rig.frontEnd->m_Brindle, nullptr);

    rig.bus.plug(FakeUsbDeviceConfig::xboxOneController());
    rig.loop.runPending();
    EXPECT_TRUE(rig.gamepad->live);
    EXPECT_EQ(rig.gamepad->creations, 1);
}

// However the controller goes (its read ends empty, its removal is announced, or both),
// the published pad goes with it and the in-process pad is left at rest; a second start
// publishes it once again.
struct GoingCase {
    const char* name;
    bool emptyRead;
    bool removal;
};

class ControllerGoingTest : public ::testing::TestWithParam<GoingCase> {};

TEST_P(ControllerGoingTest, WithdrawsThePadWithNothingHeld) {
    const GoingCase& c = GetParam();
    DriverRig rig;
    rig.launchAndStart();
    ASSERT_TRUE(rig.gamepad->live);
    // A, LB, d-pad up, left stick right, left trigger, then the guide button.
    rig.read(withInt16(report({0x10, 0x11, 0xFF, 0x03}), 10, 30000));
    rig.read({0x07, 0x20, 0x01, 0x02, 0x01, 0x5b});
    ASSERT_TRUE(rig.pad().buttonPressed(0));
    ASSERT_FALSE(rig.frontEnd->aButton.hidden);
    const std::size_t reports = rig.gamepad->reports.size();

    if (c.emptyRead) rig.read({});
    if (c.removal) rig.controller->deviceTerminated();
    rig.loop.runPending();

    EXPECT_FALSE(rig.gamepad->live);
    EXPECT_EQ(rig.frontEnd->m_Brindle, nullptr);
    // Nothing more went to the published device: it went away with its clients.
    EXPECT_EQ(rig.gamepad->reports.size(), reports);
    for (int i = 0; i < rig.pad().buttonCount(); ++i)
        EXPECT_FALSE(rig.pad().buttonPressed(i)) << "button " << i;
    EXPECT_EQ(rig.pad().pointerPosition(0), (VHIDPoint{0, 0}));
    EXPECT_EQ(rig.pad().pointerPosition(1), (VHIDPoint{0, 0}));
    EXPECT_EQ(rig.pad().pointerPosition(2), (VHIDPoint{-1, 1}));
    EXPECT_TRUE(rig.frontEnd->aButton.hidden);
    EXPECT_TRUE(rig.frontEnd->leftTriggerButton.hidden);
    EXPECT_TRUE(rig.frontEnd->dupButton.hidden);
    EXPECT_TRUE(rig.frontEnd->leftStick.hidden);
    EXPECT_TRUE(rig.frontEnd->leftScopeButton.hidden);
    EXPECT_TRUE(rig.frontEnd->xboxButton.hidden);

    // Found again: one new publication, and the first report starts from rest.
    rig.controller->reconnect();
    rig.loop.runPending();
    EXPECT_TRUE(rig.gamepad->live);
    EXPECT_EQ(rig.gamepad->creations, 2);
    rig.frontEnd->start();  // a second start keeps the one pad
    EXPECT_EQ(rig.gamepad->creations, 2);
    rig.read(report({0x20}));
    EXPECT_FALSE(rig.pad().buttonPressed(0));
    EXPECT_TRUE(rig.pad().buttonPressed(1));
    EXPECT_EQ(rig.gamepad->reports.back(), rig.pad().state());
}

INSTANTIATE_TEST_SUITE_P(Ways, ControllerGoingTest,
                         ::testing::Values(GoingCase{"EmptyRead", true, false},
                                           GoingCase{"Removal", false, true},
                                           GoingCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrontEnd, UnplugAndReplugOnTheBusWithdrawAndPublishAgain) {
    DriverRig rig;
    rig.launchAndStart();
    rig.read(report({0x10}));
    rig.bus.unplug();
    rig.loop.runPending();
    EXPECT_FALSE(rig.gamepad->live);
    EXPECT_FALSE(rig.pad().buttonPressed(0));
    EXPECT_EQ(rig.frontEnd->statusText(), "NOT CONNECTED");

    rig.bus.plug(FakeUsbDeviceConfig::xboxOneController());
    rig.loop.runPending();
    EXPECT_TRUE(rig.gamepad->live);
    EXPECT_EQ(rig.gamepad->creations, 2);
    // Published again at rest, though A was held when it went.
    EXPECT_EQ(rig.gamepad->initialState, rig.pad().state());
    EXPECT_FALSE(rig.pad().buttonPressed(0));
    EXPECT_EQ(rig.pad().pointerPosition(2), (VHIDPoint{-1, 1}));
}

}  // namespace
}  // namespace garvish::test
