/*
 * Drives a GXHIDManager with a fake device source, a run loop turned by hand and a captured log,
 * so the order of events is decided by the test alone. Devices attached to or detached from the
 * source become delegate calls, which are recorded as text lines and compared with an exact list.
 * A device present before the start is announced only once the loop runs, whereas one attached
 * while running is announced at once; this decides where a test needs runPending. Emptying the
 * record between phases makes each comparison cover only what came after the last one.
 */
#include "input/gx_hid_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/log.h"
#include "foundation/manual_run_loop.h"
#include "platform/fake/fake_hid_device_source.h"
#include "test_support.h"

namespace garvish {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records every delegate call as one line, in order.
class RecordingDelegate final : public GXHIDManagerDelegate {
public:
    std::vector<std::string> calls;
    // Runs after the value line is recorded, so that whatever it sets off, such as a stop, is
    // listed behind that line. It is empty unless a test sets it.
    std::function<void()> onValue;

    void HIDManagerDidStart(GXHIDManager&) override { calls.push_back("start"); }
    void HIDManagerDidStop(GXHIDManager&) override { calls.push_back("stop"); }
    // The product name stands for the device in the expected lists, so the devices in one test
    // need different names to be told apart.
    void HIDManagerDeviceAdded(GXHIDManager&, const HIDDeviceRef& device) override {
        calls.push_back("added " + device->stringProperty("Product").value_or(""));
    }
    void HIDManagerDeviceRemoved(GXHIDManager&, const HIDDeviceRef& device) override {
        calls.push_back("removed " + device->stringProperty("Product").value_or(""));
    }
    // Writes the product, the usage in decimal and the integer value: usage 0x30 with value 16 on
    // the pad gives "value pad 48=16".
    void HIDManagerValueChanged(GXHIDManager&, const HIDValue& value) override {
        calls.push_back("value " + value.device->stringProperty("Product").value_or("") + " " +
                        std::to_string(value.element->usage) + "=" +
                        std::to_string(value.integerValue));
        if (onValue) onValue();
    }
    // Keeps only the domain and the code; the description is checked through the log.
    void HIDManagerDidError(GXHIDManager&, const Error& error) override {
        calls.push_back("error " + error.domain + " " + std::to_string(error.code));
    }
};

// A game pad with one 8-bit X axis; a joystick with one button; a keyboard.
const Bytes kPad = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x09, 0x30, 0x26,
                    0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0};
const Bytes kStick = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x05, 0x09, 0x09, 0x01, 0x25, 0x01,
                      0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0x75, 0x07, 0x81, 0x03, 0xC0};
const Bytes kKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29,
                         0xE7, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0};

// The location is derived from the product, so devices with different names also differ in
// location. All other properties keep their defaults.
HIDDeviceProperties named(const char* product) {
    HIDDeviceProperties p;
    p.product = product;
    p.location = std::string("/dev/hidraw-") + product;
    return p;
}

// Each inner list is one alternative. Its keys must all match, but one matching alternative is
// enough for a device to be accepted.
const HIDMatchingCriteria kControllers = {{{"DeviceUsagePage", 1}, {"DeviceUsage", 4}},
                                          {{"DeviceUsagePage", 1}, {"DeviceUsage", 5}},
                                          {{"DeviceUsagePage", 1}, {"DeviceUsage", 8}}};

// Members are built in this order and destroyed in reverse. The loop must exist before the source
// that is given it, and the log sink is in place before the manager is built. The manager goes
// first at teardown, while the delegate, source and log that it may still use are alive.
class GXHIDManagerTest : public ::testing::Test {
protected:
    ManualRunLoop loop;
    std::shared_ptr<FakeHIDDeviceSource> source = std::make_shared<FakeHIDDeviceSource>(loop);
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink scopedLog{log};
    GXHIDManager manager{source, kControllers, delegate};

    // Hands over the lines so far and leaves an empty list behind, so two comparisons in a row do
    // not overlap.
    std::vector<std::string> takeCalls() { return std::exchange(delegate->calls, {}); }
};

TEST_F(GXHIDManagerTest, StartTwiceStartsOnce) {
    EXPECT_FALSE(manager.running());
    manager.start();
    // The second start must be silent both ways: the exact lists below allow one delegate call and
    // one log message in total.
    manager.start();
    EXPECT_TRUE(manager.running());
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"start"});
    EXPECT_EQ(log->messages(), std::vector<std::string>{"Started HID manager."});
}

TEST_F(GXHIDManagerTest, StopWhileStoppedDoesNothing) {
    manager.stop();
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(log->messages().empty());
    // From here setRunning is checked to have the same effect as start and stop, down to closing
    // the source.
    manager.setRunning(true);
    manager.setRunning(false);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"start", "stop"}));
    EXPECT_TRUE(log->contains("Stopped HID manager."));
    EXPECT_FALSE(source->isOpen());
}

TEST_F(GXHIDManagerTest, AttachedDevicesAreAnnouncedAfterStartAndOnlyWhenMatching) {
    source->attach(named("pad"), kPad);
    source->attach(named("keyboard"), kKeyboard);
    manager.start();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"start"});  // announced from the loop
    loop.runPending();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"added pad"});
    // With the manager running, attach announces the stick before it returns, so no turn of the
    // loop is needed here.
    source->attach(named("stick"), kStick);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"added stick"});
}

TEST_F(GXHIDManagerTest, ValuesArriveAfterTheirDeviceAndOnlyChanges) {
    manager.start();
    const auto pad = source->attach(named("pad"), kPad);
    EXPECT_TRUE(source->isReading(pad));
    EXPECT_TRUE(source->sendReport(pad, {0x10}));
    // The same byte again: the report is accepted, as the true result shows, but the value has not
    // changed and no line follows. Three reports thus give two value lines, 0x10 as 16 and 0x11 as
    // 17.
    EXPECT_TRUE(source->sendReport(pad, {0x10}));
    EXPECT_TRUE(source->sendReport(pad, {0x11}));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"start", "added pad", "value pad 48=16",
                                                     "value pad 48=17"}));
}

TEST_F(GXHIDManagerTest, ShortAndUnknownReportsAreLoggedAndIgnored) {
    const Bytes withIds = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x30, 0x09,
                           0x31, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xC0};
    manager.start();
    const auto pad = source->attach(named("pad"), withIds);
    // Throws away the "start" and "added pad" lines, so the check for emptiness below concerns the
    // two reports alone.
    takeCalls();
    // The first byte is the report ID. ID 1 is known, but one data byte is too few, and the 5 it
    // carries must not be delivered as a partial result. The next report has enough bytes but
    // starts with ID 2, which this descriptor does not have.
    source->sendReport(pad, {0x01, 0x05});
    source->sendReport(pad, {0x02, 0x05, 0x06});
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(log->contains("too short"));
    EXPECT_TRUE(log->contains("unknown ID 2"));
}

TEST_F(GXHIDManagerTest, RemovalIsReportedForMatchedDevicesOnly) {
    manager.start();
    const auto pad = source->attach(named("pad"), kPad);
    const auto keyboard = source->attach(named("keyboard"), kKeyboard);
    // The keyboard fits none of the criteria, so it is not read from, and its removal below leaves
    // no line.
    EXPECT_FALSE(source->isReading(keyboard));
    source->detach(keyboard);
    source->detach(pad);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"start", "added pad", "removed pad"}));
}

TEST_F(GXHIDManagerTest, EqualCriteriaWhileRunningChangeNothing) {
    manager.start();
    takeCalls();
    manager.setCriteria(kControllers);
    EXPECT_TRUE(takeCalls().empty());
    // A count of one shows that the source was not closed and opened again unnoticed by the
    // delegate.
    EXPECT_EQ(source->openCount(), 1);
}

TEST_F(GXHIDManagerTest, NewCriteriaWhileRunningRestartAndAnnounceAgain) {
    source->attach(named("pad"), kPad);
    source->attach(named("stick"), kStick);
    manager.start();
    loop.runPending();
    takeCalls();
    // New criteria while running take effect through a full stop and start. The stop forgets the
    // pad without a "removed" line, and the loop must run again before the devices still attached
    // are matched and announced.
    manager.setCriteria(HIDMatchingCriteria{{{"DeviceUsagePage", 1}, {"DeviceUsage", 4}}});
    loop.runPending();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"stop", "start", "added stick"}));
    EXPECT_TRUE(manager.running());
}

TEST_F(GXHIDManagerTest, NoneCriteriaAreStoredAsEmptyAndMatchNothing) {
    manager.setCriteria(std::nullopt);
    // No criteria and an empty list are the same state. The manager still starts with it, but
    // announces no device.
    EXPECT_TRUE(manager.criteria().empty());
    source->attach(named("pad"), kPad);
    manager.start();
    loop.runPending();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"start"});
}

TEST_F(GXHIDManagerTest, OpenFailureIsReportedOnceAndLeavesTheManagerStopped) {
    // The code 24 is expected at the delegate and the description in the log. No "start" line may
    // precede the error.
    source->failNextOpen(
        Error::errorWithDomainCodeDescription(kPosixErrorDomain, 24, "udev: too many files"));
    manager.start();
    EXPECT_FALSE(manager.running());
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"error NSPOSIXErrorDomain 24"});
    EXPECT_TRUE(log->contains("Error starting HID manager: udev: too many files."));
    // The failed start left the manager stopped, so this has nothing to undo and must not produce
    // a "stop" line.
    manager.stop();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(GXHIDManagerTest, StoppingDropsDevicesWithoutRemovalAndCancelsPendingAnnouncements) {
    source->attach(named("pad"), kPad);
    manager.start();
    manager.stop();  // before the loop announced the pad
    loop.runPending();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"start", "stop"}));
    // The pad is still attached to the source and is announced exactly once: the announcement
    // dropped by the stop must not come back beside the new one.
    manager.start();
    loop.runPending();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"start", "added pad"}));
}

TEST_F(GXHIDManagerTest, DeviceThatCannotBeOpenedIsLoggedWithTheFix) {
    manager.start();
    const auto pad = source->attach(
        named("pad"), kPad,
        Error::errorWithDomainCodeDescription(kPosixErrorDomain, 13, "Permission denied"));
    // Fails with the same error as the pad, but must not be logged, so the criteria are applied
    // even to a device that could not be opened.
    source->attach(
        named("keyboard"), kKeyboard,
        Error::errorWithDomainCodeDescription(kPosixErrorDomain, 13, "Permission denied"));
    // Attached after two failures to show that one unreadable device does not stop the manager
    // from taking the next.
    const auto stick = source->attach(named("stick"), kStick);
    EXPECT_FALSE(source->isReading(pad));
    EXPECT_TRUE(source->isReading(stick));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"start", "added stick"}));
    EXPECT_TRUE(log->contains("Permission denied"));
    EXPECT_TRUE(log->contains("71-garvish-hidraw.rules"));
    EXPECT_FALSE(log->contains("keyboard"));  // other kinds of devices are none of our business
}

TEST_F(GXHIDManagerTest, InvalidDescriptorIsLoggedAndSkipped) {
    manager.start();
    const auto broken = source->attach(named("broken"), {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01});
    EXPECT_FALSE(source->isReading(broken));
    // The parser's complaint goes to the log only. The delegate gets no error line, because the
    // manager itself keeps running.
    EXPECT_TRUE(log->contains("not closed"));
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"start"});
}

TEST_F(GXHIDManagerTest, DelegateStoppingInsideAValueEndsTheReport) {
    const Bytes two = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x09, 0x30, 0x09, 0x31,
                       0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xC0};
    manager.start();
    const auto pad = source->attach(named("pad"), two);
    // The report carries two values, 1 and 2. Stopping during the first must keep the second from
    // being delivered, so "stop" directly follows "value pad 48=1" in the list.
    delegate->onValue = [this] { manager.stop(); };
    source->sendReport(pad, {0x01, 0x02});
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"start", "added pad", "value pad 48=1", "stop"}));
}

TEST_F(GXHIDManagerTest, DestructionStops) {
    {
        // A second manager on the same source and delegate. The fixture's own manager is not
        // started here, so both recorded lines come from this one; the delegate outlives the block
        // and can record the stop made by the destructor.
        GXHIDManager scoped(source, kControllers, delegate);
        scoped.start();
    }
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(source->isOpen());
}

TEST(GXHIDManagerMatching, KeysMustAllMatchAndUsagesMatchAnyApplicationCollection) {
    const Bytes twoApps = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0,   // mouse
                           0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0xC0};  // game pad
    HIDDeviceProperties p;
    p.vendorId = 0x45E;
    auto device = *makeHIDDevice(p, twoApps);
    ASSERT_TRUE(device);
    // The second collection, the game pad, satisfies the criteria although the primary usage is
    // that of the mouse.
    EXPECT_TRUE(GXHIDManager::deviceMatchesCriteria(*device, kControllers));
    EXPECT_TRUE(GXHIDManager::deviceMatchesCriteria(*device, {{{"VendorID", 0x45E}}}));
    // The vendor and the usage page fit, but neither collection has usage 4, and one failing key
    // rejects the whole alternative.
    EXPECT_FALSE(GXHIDManager::deviceMatchesCriteria(
        *device, {{{"VendorID", 0x45E}, {"DeviceUsagePage", 1}, {"DeviceUsage", 4}}}));
    // One alternative without keys has nothing that could fail, so it matches. A list without
    // alternatives, on the next line, matches nothing.
    EXPECT_TRUE(GXHIDManager::deviceMatchesCriteria(*device, {{}}));
    EXPECT_FALSE(GXHIDManager::deviceMatchesCriteria(*device, {}));
    EXPECT_EQ(device->integerProperty("DeviceUsage"), 2);  // the first collection is primary
}

}  // namespace
}  // namespace garvish
