#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "driver/pad_fleet.h"
#include "driver_test_rig.h"
#include "recording_panel.h"

namespace garvish::test {
namespace {

// A virtual pad of one driver: what it was given, and the games' rumble going to it.
struct PublishedPad {
    std::vector<std::vector<std::uint8_t>> reports;
    GamepadForceFeedback* rumble = nullptr;
    bool live = true;
};

class RecordingPad final : public BrindleDevice {
public:
    explicit RecordingPad(std::shared_ptr<PublishedPad> record) : record_(std::move(record)) {}
    ~RecordingPad() override { record_->live = false; }
    void updateHIDState(const std::vector<std::uint8_t>& report) override {
        record_->reports.push_back(report);
    }
    void setForceFeedback(GamepadForceFeedback* handler) override { record_->rumble = handler; }

private:
    std::shared_ptr<PublishedPad> record_;
};

FakeUsbDeviceConfig padAt(const std::string& location, std::uint16_t productId = 0x02EA) {
    FakeUsbDeviceConfig config = FakeUsbDeviceConfig::xboxOneController();
    config.productId = productId;
    config.location = location;
    return config;
}

// Several pads on one fake bus, each published pad recorded in the order they were made.
struct FleetRig {
    DriverRig base;
    std::vector<std::shared_ptr<PublishedPad>> published;
    std::unique_ptr<PadFleet> fleet;

    void launch(ControllerPanelServices services = {}) {
        auto factory = [this](const std::vector<std::uint8_t>&, const std::string&,
                              const std::vector<std::uint8_t>&) -> std::unique_ptr<BrindleDevice> {
            published.push_back(std::make_shared<PublishedPad>());
            return std::make_unique<RecordingPad>(published.back());
        };
        fleet = std::make_unique<PadFleet>(
            DriverEnvironment{base.bus, base.defaults, base.center, base.clock,
                              {base.trace.file(), base.errors.file()}},
            base.loop, factory, std::move(services));
        fleet->start();
        base.loop.runPending();
    }
    void read(const std::string& location, const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(base.bus.completeRead(bytes, success(), location)) << location;
        base.loop.runPending();
    }
    // The packets written to the pad at `location`.
    std::vector<std::vector<std::uint8_t>> writtenTo(const std::string& location) const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& packet : base.bus.written())
            if (packet.location == location) out.push_back(packet.bytes);
        return out;
    }
    // Pad number -> where its pad is plugged in, for the pads that have one.
    std::map<int, std::string> numbers() const {
        std::map<int, std::string> out;
        for (const auto& pad : fleet->pads())
            if (pad->controller->holdsPad()) out[pad->number] = pad->controller->location();
        return out;
    }
};

const std::vector<std::uint8_t> kButtonA = report({0x10});

TEST(PadFleet, EveryPadHereAtStartGetsItsOwnDriverAndVirtualPad) {
    FleetRig rig;
    rig.base.bus.attach(padAt("1-1"));
    rig.base.bus.attach(padAt("1-2", 0x0B12));
    rig.launch();

    EXPECT_EQ(rig.numbers(), (std::map<int, std::string>{{0, "1-1"}, {1, "1-2"}}));
    EXPECT_EQ(rig.fleet->connectedCount(), 2u);
    ASSERT_EQ(rig.published.size(), 2u);
    EXPECT_EQ(rig.fleet->pads()[1]->controller->pad().productId, 0x0B12);
    // Each pad got its start-up and keeps one read going.
    EXPECT_FALSE(rig.writtenTo("1-1").empty());
    EXPECT_FALSE(rig.writtenTo("1-2").empty());
    EXPECT_EQ(rig.base.bus.outstandingReads(), 2u);

    // A press on the second pad reaches its virtual pad, not the first's.
    rig.read("1-2", kButtonA);
    EXPECT_THAT(rig.published[0]->reports, ::testing::IsEmpty());
    ASSERT_EQ(rig.published[1]->reports.size(), 1u);
    EXPECT_EQ(rig.published[1]->reports.back(), rig.fleet->pads()[1]->frontEnd->m_VHID->state());
    EXPECT_FALSE(rig.fleet->pads()[0]->frontEnd->m_VHID->buttonPressed(0));
    EXPECT_TRUE(rig.fleet->pads()[1]->frontEnd->m_VHID->buttonPressed(0));
}

TEST(PadFleet, ASecondPadArrivingLeavesTheFirstRunning) {
    FleetRig rig;
    rig.base.bus.attach(padAt("1-1"));
    rig.launch();
    rig.read("1-1", kButtonA);
    const std::size_t firstStartup = rig.writtenTo("1-1").size();

    rig.base.bus.plug(padAt("1-2"));
    rig.base.loop.runPending();

    EXPECT_EQ(rig.numbers(), (std::map<int, std::string>{{0, "1-1"}, {1, "1-2"}}));
    // No second start-up for the first pad, its virtual pad the same one, still pressed.
    EXPECT_EQ(rig.writtenTo("1-1").size(), firstStartup);
    ASSERT_EQ(rig.published.size(), 2u);
    EXPECT_TRUE(rig.published[0]->live);
    EXPECT_TRUE(rig.fleet->pads()[0]->frontEnd->m_VHID->buttonPressed(0));
    EXPECT_FALSE(rig.writtenTo("1-2").empty());
    EXPECT_EQ(rig.base.bus.outstandingReads(), 2u);
}

TEST(PadFleet, UnpluggingOnePadLeavesTheOthersAndItsNumberIsTakenAgain) {
    struct Case {
        const char* what;
        std::string leaving, staying;
        int stayingNumber;
    };
    for (const Case& c : {Case{"the first", "1-1", "1-2", 1}, Case{"the second", "1-2", "1-1", 0}}) {
        FleetRig rig;
        rig.base.bus.attach(padAt("1-1"));
        rig.base.bus.attach(padAt("1-2"));
        rig.launch();
        const std::size_t staying = static_cast<std::size_t>(c.stayingNumber);
        const std::size_t leaving = 1 - staying;

        rig.read(c.leaving, kButtonA);
        rig.base.bus.unplug(c.leaving);
        rig.base.loop.runPending();

        EXPECT_EQ(rig.numbers(), (std::map<int, std::string>{{c.stayingNumber, c.staying}}))
            << c.what;
        EXPECT_FALSE(rig.published[leaving]->live) << c.what;
        EXPECT_TRUE(rig.published[staying]->live) << c.what;
        EXPECT_EQ(rig.fleet->connectedCount(), 1u) << c.what;
        // The pad that stays still reads and reports, and its front end still says so.
        rig.read(c.staying, kButtonA);
        EXPECT_EQ(rig.published[staying]->reports.size(), 1u) << c.what;
        EXPECT_EQ(rig.fleet->first().status(), c.stayingNumber == 0
                                                   ? ZuzorozOderez::Status::Connected
                                                   : ZuzorozOderez::Status::NotConnected)
            << c.what;

        // The next pad takes the lowest free number.
        rig.base.bus.plug(padAt("1-3"));
        rig.base.loop.runPending();
        std::map<int, std::string> expected{{c.stayingNumber, c.staying}, {1 - c.stayingNumber, "1-3"}};
        EXPECT_EQ(rig.numbers(), expected) << c.what;
        EXPECT_EQ(rig.fleet->pads().size(), 2u) << c.what;
    }
}

TEST(PadFleet, EachVirtualPadsRumblePlaysOnItsOwnPad) {
    FleetRig rig;
    rig.base.bus.attach(padAt("1-1"));
    rig.base.bus.attach(padAt("1-2"));
    rig.launch();
    ASSERT_EQ(rig.published.size(), 2u);
    for (std::size_t player : {0u, 1u}) {
        const std::string self = player == 0 ? "1-1" : "1-2";
        const std::string other = player == 0 ? "1-2" : "1-1";
        const std::size_t selfBefore = rig.writtenTo(self).size();
        const std::size_t otherBefore = rig.writtenTo(other).size();
        GamepadForceFeedback* rumble = rig.published[player]->rumble;
        ASSERT_NE(rumble, nullptr);
        ASSERT_EQ(rumble->uploadEffect(0, RumbleEffect{0x8000, 0x4000, 0, 0}), 0);
        ASSERT_EQ(rumble->playEffect(0, 1), 0);
        rig.base.loop.runPending();
        EXPECT_GT(rig.writtenTo(self).size(), selfBefore) << player;
        EXPECT_EQ(rig.writtenTo(other).size(), otherBefore) << player;
        rumble->playEffect(0, 0);
        rig.base.loop.runPending();
    }
}

// The window and the tray show the first pad; the tray also tells how many there are, and
// another pad's coming and going leaves the window's status alone.
TEST(PadFleet, TheTrayCountsThePadsAndTheWindowFollowsTheFirst) {
    FleetRig rig;
    RecordingPanelServices panel;
    rig.base.bus.attach(padAt("1-1"));
    rig.base.bus.attach(padAt("1-2"));
    rig.launch(panel.services(rig.base.loop));
    rig.base.loop.advance(std::chrono::milliseconds(0));
    ASSERT_EQ(panel.statusBar.created.size(), 1u);
    const auto& item = *panel.statusBar.created[0];
    EXPECT_EQ(item.toolTip, "XBox One Controller CONNECTED (2 pads)");
    EXPECT_EQ(panel.view.statusText, "CONNECTED");

    rig.base.bus.unplug("1-2");
    rig.base.loop.runPending();
    rig.base.loop.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(item.toolTip, "XBox One Controller CONNECTED");
    EXPECT_EQ(panel.view.statusText, "CONNECTED");

    rig.base.bus.plug(padAt("1-2"));
    rig.base.loop.runPending();
    rig.base.bus.unplug("1-1");
    rig.base.loop.runPending();
    rig.base.loop.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(item.toolTip, "XBox One Controller NOT CONNECTED");
    EXPECT_EQ(panel.view.statusText, "NOT CONNECTED");
}

// A pad whose device this user may not open gets no driver and stops nobody; the next
// pad that comes is still taken.
TEST(PadFleet, APadThatCannotBeOpenedIsSkipped) {
    FleetRig rig;
    rig.base.bus.attach(padAt("1-1"));
    rig.launch();
    FakeUsbDeviceConfig locked = padAt("1-2");
    locked.createDeviceInterfaceErrno = EACCES;
    rig.base.bus.plug(locked);
    rig.base.loop.runPending();
    EXPECT_EQ(rig.numbers(), (std::map<int, std::string>{{0, "1-1"}}));
    EXPECT_THAT(rig.base.errors.text(), ::testing::HasSubstr("no permission"));
    rig.read("1-1", kButtonA);
    EXPECT_EQ(rig.published[0]->reports.size(), 1u);
}

}  // namespace
}  // namespace garvish::test
