// Hidraw nodes and event nodes seen as one source.
#include "platform/combined_hid_device_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/manual_run_loop.h"
#include "platform/fake/fake_hid_device_source.h"

namespace garvish {
namespace {

// Keeps what the callbacks bring in order of arrival, so a test can compare whole vectors.
// attached and names grow together: the same index in both is the same device.
class RecordingListener final : public HIDDeviceSourceListener {
public:
    void hidDeviceAttached(const HIDSourceDevice& device) override {
        attached.push_back(device.id);
        // A device without a product still adds an empty name; skipping it would shift the later
        // names against their ids.
        names.push_back(device.properties.product.value_or(""));
    }
    void hidDeviceDetached(std::uint64_t id) override { detached.push_back(id); }
    void hidInputReport(std::uint64_t id, std::span<const std::uint8_t> report) override {
        reports.emplace_back(id, std::vector<std::uint8_t>(report.begin(), report.end()));
    }
    std::vector<std::uint64_t> attached, detached;
    std::vector<std::string> names;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> reports;
};

HIDDeviceProperties named(const char* name) {
    HIDDeviceProperties properties;
    properties.product = name;
    return properties;
}

// loop is declared first because both fakes are built on it. The fakes stay reachable here, so a
// test can drive a source directly and watch what comes out of combined.
struct Sources {
    ManualRunLoop loop;
    std::shared_ptr<FakeHIDDeviceSource> hidraw = std::make_shared<FakeHIDDeviceSource>(loop);
    std::shared_ptr<FakeHIDDeviceSource> evdev = std::make_shared<FakeHIDDeviceSource>(loop);
    CombinedHIDDeviceSource combined{{hidraw, evdev}};
    RecordingListener listener;
};

TEST(CombinedHIDDeviceSource, IdsOfTheSourcesNeverMeet) {
    Sources s;
    ASSERT_TRUE(s.combined.open(s.listener));
    // Both sources number their first device 1.
    s.hidraw->attach(named("hidraw pad"), {});
    s.evdev->attach(named("event pad"), {});
    s.loop.runPending();
    ASSERT_EQ(s.listener.attached.size(), 2u);
    EXPECT_NE(s.listener.attached[0], s.listener.attached[1]);
    EXPECT_EQ(s.listener.names, (std::vector<std::string>{"hidraw pad", "event pad"}));

    // Each id leads back to its own source and device.
    const std::uint64_t hidrawPad = s.listener.attached[0], eventPad = s.listener.attached[1];
    // The call takes the combined id, yet the fakes know their device as 1. Asking both for 1
    // shows which source was reached.
    s.combined.startReports(eventPad);
    EXPECT_TRUE(s.evdev->isReading(1));
    EXPECT_FALSE(s.hidraw->isReading(1));
    EXPECT_FALSE(s.hidraw->sendReport(1, {1}));
    EXPECT_TRUE(s.evdev->sendReport(1, {2}));
    ASSERT_EQ(s.listener.reports.size(), 1u);
    EXPECT_EQ(s.listener.reports[0].first, eventPad);

    s.combined.startReports(hidrawPad);
    s.combined.release(eventPad);
    EXPECT_FALSE(s.evdev->isReading(1));
    EXPECT_TRUE(s.hidraw->isReading(1));
    // The fake detaches its own number 1; the listener has to see the id handed out at attach.
    s.hidraw->detach(1);
    EXPECT_EQ(s.listener.detached, (std::vector<std::uint64_t>{hidrawPad}));
}

TEST(CombinedHIDDeviceSource, AFailingSourceFailsTheOpenAndClosesTheOthers) {
    Sources s;
    // The failure is put on the second source of the list, so the first one must end closed as
    // well.
    s.evdev->failNextOpen(Error{"test", 1, "no udev"});
    const auto opened = s.combined.open(s.listener);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().localizedDescription, "no udev");
    EXPECT_FALSE(s.hidraw->isOpen());
    EXPECT_FALSE(s.evdev->isOpen());
}

TEST(CombinedHIDDeviceSource, CloseSilencesEverySource) {
    Sources s;
    ASSERT_TRUE(s.combined.open(s.listener));
    s.combined.close();
    s.hidraw->attach(named("late"), {});
    // Gives a posted announcement its chance to arrive; without this turn of the loop the empty
    // list would prove little.
    s.loop.runPending();
    EXPECT_TRUE(s.listener.attached.empty());
    EXPECT_FALSE(s.hidraw->isOpen());
    EXPECT_FALSE(s.evdev->isOpen());
}

}  // namespace
}  // namespace garvish
