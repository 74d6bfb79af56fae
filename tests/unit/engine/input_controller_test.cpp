/*
 * Drives the engine with values from a fake pad and checks which outputs run, what is posted and
 * what the delegate hears. While simulating in the background, a value goes from its element to
 * the bound output, which posts at once or joins a list served by the frame clock. In front or
 * without simulation, values are reported to the delegate instead. The remaining tests cover pad
 * numbering, unknown devices, the conditions that keep the HID manager running, and a missing
 * clock.
 */
#include <gtest/gtest.h>

#include "engine/gx_input_controller.h"
#include "engine_test_support.h"
#include "foundation/log.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mouse_move.h"

namespace garvish {
namespace {

using namespace enginetest;

// Remembers what the engine told it.
class RecordingDelegate final : public GXInputControllerDelegate {
public:
    void inputControllerDidAddDevice(GXInputController&,
                                     const std::shared_ptr<GXDevice>& d) override {
        added.push_back(d);
    }
    void inputControllerDidRemoveDeviceAtIndex(GXInputController&, std::int64_t index) override {
        // The position in the engine's device list, not the number that tells identical pads
        // apart.
        removed.push_back(index);
    }
    void inputControllerDidInput(GXInputController&,
                                 const std::shared_ptr<GXInput>& node) override {
        inputs.push_back(node->uid());
    }
    void inputControllerDidStartHID(GXInputController&) override { ++starts; }
    void inputControllerDidStopHID(GXInputController&) override { ++stops; }
    void inputControllerDidError(GXInputController&, const Error& error) override {
        errors.push_back(error);
    }

    std::vector<std::shared_ptr<GXDevice>> added;
    std::vector<std::int64_t> removed;
    std::vector<std::string> inputs;
    int starts = 0, stops = 0;
    std::vector<Error> errors;
};

class InputControllerTest : public testing::Test {
protected:
    // The members declared below are already built when this body runs, so the delegate is ready
    // here.
    InputControllerTest() { f.engine->setDelegate(delegate); }
    EngineFixture f;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // "1118:721:1~Button 1" is vendor, product and pad index, then the input. It therefore names
    // the first pad of this product, and a second one would need another prefix.
    const std::string button1 = std::string(kPadUID) + "~Button 1";
    const std::string xLow = std::string(kPadUID) + "~Axis 1~Low";
    const std::string xHigh = std::string(kPadUID) + "~Axis 1~High";
};

TEST_F(InputControllerTest, ABoundButtonTriggersOncePerPressWhileSimulatingInTheBackground) {
    f.simulate();
    const HIDDeviceRef pad = f.attach();
    f.bind(button1, std::make_shared<GXOutputKeyPress>(12));

    f.send(pad, kButton1, 1);
    f.send(pad, kButton1, 1);  // a repeated value leaves `active` as it was
    f.send(pad, kButton1, 0);
    f.send(pad, kButton1, 0);
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>(), (std::vector<KeyboardEvent>{{12, true}, {12, false}}));
    // A value that drives outputs is not also shown to the delegate.
    EXPECT_TRUE(delegate->inputs.empty());
}

TEST_F(InputControllerTest, WhileInFrontOrNotSimulatingValuesAreOnlyShown) {
    const HIDDeviceRef pad = f.attach();
    f.bind(button1, std::make_shared<GXOutputKeyPress>(12));

    f.send(pad, kButton1, 1);  // simulation off
    f.simulate();
    // Simulation stays on, so being in front is by itself enough to hold outputs back.
    f.activity->setActive(true);
    f.send(pad, kButton1, 1);  // in front
    f.send(pad, kAxisX, 128);  // the centre selects nothing
    f.send(pad, kAxisX, 0);

    EXPECT_TRUE(f.outputs.poster->events().empty());
    // Four values give three reports, as the centred axis names no half. The button shows up twice
    // because the values bypass the state that would filter a repeat.
    EXPECT_EQ(delegate->inputs, (std::vector<std::string>{button1, button1, xLow}));
    // Showing changes no input state.
    auto input = std::dynamic_pointer_cast<GXInput>(f.engine->elementForUID(button1));
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->active());
}

TEST_F(InputControllerTest, AnAxisValueRefreshesBothHalvesInOneStep) {
    f.simulate();
    const HIDDeviceRef pad = f.attach();
    auto low = f.bind(xLow, std::make_shared<GXOutputKeyPress>(1));
    auto high = f.bind(xHigh, std::make_shared<GXOutputKeyPress>(2));

    // Zero is full deflection of the low half, hence magnitude 1.
    f.send(pad, kAxisX, 0);
    EXPECT_TRUE(low->running());
    EXPECT_FLOAT_EQ(low->magnitude(), 1.0f);
    f.send(pad, kAxisX, 255);  // straight across: the low half is released in the same step
    EXPECT_FALSE(low->running());
    EXPECT_EQ(low->magnitude(), 0.0f);
    EXPECT_TRUE(high->running());
    // The order matters: key 1 goes up before key 2 goes down, so the two are not held together.
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>(),
              (std::vector<KeyboardEvent>{{1, true}, {1, false}, {2, true}}));
}

TEST_F(InputControllerTest, AStickOnAMouseMoveEntersAndLeavesTheFrameListAndTheClockStops) {
    f.simulate();
    const HIDDeviceRef pad = f.attach();
    auto mover = f.bind(xHigh, std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kRight, 10));

    f.send(pad, kAxisX, 255);
    ASSERT_EQ(f.engine->continousOutputs().size(), 1u);
    EXPECT_TRUE(f.clock->isRunning());
    EXPECT_TRUE(f.clock->tick());
    EXPECT_EQ(f.outputs.poster->eventsOf<MouseEvent>().size(), 1u);

    // The range 0 to 255 has no whole number at its middle, 127.5. The value 128 lies just beside
    // it, so the magnitude is checked against a small bound and not against zero.
    f.send(pad, kAxisX, 128);  // back to the centre
    EXPECT_FALSE(mover->running());
    EXPECT_LT(mover->magnitude(), 0.05f);
    EXPECT_EQ(f.engine->continousOutputs().size(), 1u) << "it leaves at the next frame";
    // This frame removes the stopped output, finds the list empty and stops the clock. It posts no
    // motion, so the event count below stays at 1.
    EXPECT_TRUE(f.clock->tick());
    EXPECT_TRUE(f.engine->continousOutputs().empty());
    EXPECT_FALSE(f.clock->isRunning());
    EXPECT_EQ(f.outputs.poster->eventsOf<MouseEvent>().size(), 1u);
    EXPECT_FALSE(f.clock->tick()) << "an idle mapper gets no frames";
}

TEST_F(InputControllerTest, AStickOnBothAxesMovesDiagonallyOncePerFrameWhereverThePointerIs) {
    f.simulate();
    const HIDDeviceRef pad = f.attach();
    f.bind(xHigh, std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kRight, 10));
    f.bind(std::string(kPadUID) + "~Axis 2~High",
           std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kDown, 10));
    // The pointer as the desktop reports it never changes (a stale place, or the edge of
    // the screen): the motion goes on all the same.
    f.outputs.screen->pointer = {1919, 0};
    // Two separate outputs are now in the list, one for each direction.
    f.send(pad, kAxisX, 255);
    f.send(pad, kAxisY, 255);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(f.clock->tick());
    const auto events = f.outputs.poster->eventsOf<MouseEvent>();
    // Four frames with two moving outputs would give eight events if each posted its own. Their
    // shares are joined into one event of 10 by 10.
    ASSERT_EQ(events.size(), 4u) << "one motion per frame";
    for (const auto& e : events) {
        EXPECT_EQ(e.type, MouseEventType::MouseMoved);
        EXPECT_EQ(e.deltaX, 10);
        EXPECT_EQ(e.deltaY, 10);
    }
}

TEST_F(InputControllerTest, EqualContinuousOutputsAreListedOnce) {
    f.simulate();
    const HIDDeviceRef pad = f.attach();
    f.bind(xHigh, std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kRight, 10));
    f.bind(std::string(kPadUID) + "~Axis 2~High",
           std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kRight, 10));
    // Both axes drive separate objects with the same direction and speed. The list compares them
    // by value, so the second is not added and the pointer does not move at double speed.
    f.send(pad, kAxisX, 255);
    f.send(pad, kAxisY, 255);
    EXPECT_EQ(f.engine->continousOutputs().size(), 1u);
}

TEST_F(InputControllerTest, IdenticalPadsGetTheLowestFreeIndex) {
    const HIDDeviceRef first = f.attach();
    const HIDDeviceRef second = f.attach();
    ASSERT_EQ(f.engine->devices().size(), 2u);
    EXPECT_EQ(f.engine->devices()[0]->index(), 1);
    EXPECT_EQ(f.engine->devices()[1]->index(), 2);
    EXPECT_NE(f.engine->devices()[0]->uid(), f.engine->devices()[1]->uid());

    // Frees number 1 while the second pad keeps number 2, as its uid is what bindings refer to.
    f.engine->HIDManagerDeviceRemoved(f.engine->HIDManager(), first);
    EXPECT_EQ(delegate->removed, std::vector<std::int64_t>{0});
    f.attach();
    ASSERT_EQ(f.engine->devices().size(), 2u);
    // The new pad takes the free number 1 but is appended to the list, so list position and pad
    // number no longer run in step.
    EXPECT_EQ(f.engine->devices()[1]->index(), 1);
    EXPECT_EQ(delegate->added.size(), 3u);

    // Another product starts again at 1.
    f.attach("Other Pad");
    EXPECT_EQ(f.engine->devices()[2]->index(), 1);
}

TEST_F(InputControllerTest, ValuesOfUnknownDevicesOrElementsAreIgnored) {
    f.simulate();
    const HIDDeviceRef listed = f.attach();
    // Has the same properties as the listed pad but was never announced, so devices must be told
    // apart by identity and not by vendor and product.
    const HIDDeviceRef stranger = makePad();
    f.bind(button1, std::make_shared<GXOutputKeyPress>(12));
    f.send(stranger, kButton1, 1);
    // A collection carries no value of its own and this one is not among the pad's elements. The
    // value refers to it by address, so it must live until the call returns.
    HIDElement collection;
    collection.cookie = 99;
    collection.type = HIDElementType::Collection;
    f.engine->HIDManagerValueChanged(f.engine->HIDManager(), HIDValue{listed, &collection, 1});
    // Removing a pad that was not listed must not reach the delegate, which would otherwise get an
    // index for nothing.
    f.engine->HIDManagerDeviceRemoved(f.engine->HIDManager(), stranger);
    EXPECT_TRUE(f.outputs.poster->events().empty());
    EXPECT_TRUE(delegate->removed.empty());
}

// The steps walk through the rule that the manager runs while simulation is on or the application
// is in front, and stops when neither holds.
TEST_F(InputControllerTest, SimulationDecidesWhetherTheHIDManagerRuns) {
    NotificationRecorder recorder(f.center);
    f.engine->setSimulatingEvents(false);  // unchanged: nothing happens
    EXPECT_TRUE(recorder.names().empty());
    EXPECT_EQ(f.source->opens, 0);

    f.simulate();
    EXPECT_EQ(recorder.names(), std::vector<std::string>{kEventSimulationStartedNotification});
    EXPECT_TRUE(f.engine->HIDManager().running());
    EXPECT_EQ(delegate->starts, 1);

    f.engine->setSimulatingEvents(false);  // in the background: stops
    EXPECT_FALSE(f.engine->HIDManager().running());
    EXPECT_EQ(delegate->stops, 1);

    f.activity->setActive(true);  // coming to the front starts it
    EXPECT_TRUE(f.engine->HIDManager().running());
    // Turning simulation on while in front finds the manager already running, so the next line
    // tests that the front alone keeps it so.
    f.simulate();
    f.engine->setSimulatingEvents(false);  // in front: keeps running
    EXPECT_TRUE(f.engine->HIDManager().running());
    f.activity->setActive(false);  // leaving the front with simulation off stops it
    EXPECT_FALSE(f.engine->HIDManager().running());
}

TEST_F(InputControllerTest, AnHIDErrorWhileSimulatingSwitchesSimulationOff) {
    // Set before simulation starts, because the source reports it when it is opened.
    f.source->failure = Error::errorWithDomainCodeDescription("NSMachErrorDomain", 5, "denied");
    NotificationRecorder recorder(f.center);
    f.simulate();
    EXPECT_FALSE(f.engine->simulatingEvents());
    // The start is announced before the failed opening turns simulation off again, so observers
    // see a matched pair.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{kEventSimulationStartedNotification,
                                                          kEventSimulationStoppedNotification}));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].code, 5);
    EXPECT_FALSE(f.engine->HIDManager().running());
}

TEST_F(InputControllerTest, StoppingTheHIDManagerDropsDevicesWithoutRemovalsAndStopsTheClock) {
    f.simulate();
    const HIDDeviceRef pad = f.attach();
    f.bind(xHigh, std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kRight, 10));
    f.send(pad, kAxisX, 255);
    ASSERT_TRUE(f.clock->isRunning());
    // Devices go with the manager as a whole: the delegate hears one stop and no removal for the
    // pad.
    f.engine->stopHid();
    EXPECT_TRUE(f.engine->devices().empty());
    EXPECT_TRUE(delegate->removed.empty());
    EXPECT_EQ(delegate->stops, 1);
    // No tick is needed here, unlike with a centred stick, where the output leaves at the next
    // frame.
    EXPECT_FALSE(f.clock->isRunning());
}

TEST(InputControllerWithoutClock, ReportsTheMissingClockAndStillTriggers) {
    auto log = std::make_shared<RecordingLogSink>();
    // Has to be in place before the fixture, since the message is logged while the engine is being
    // created.
    ScopedLogSink scope(log);
    EngineFixture f(/*withClock=*/false);
    EXPECT_TRUE(log->contains("DisplayLink failed creation with error: no timer"));
    f.simulate();
    const HIDDeviceRef pad = f.attach();
    f.bind(std::string(kPadUID) + "~Button 1", std::make_shared<GXOutputKeyPress>(3));
    f.bind(std::string(kPadUID) + "~Axis 1~High",
           std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kRight, 10));
    f.send(pad, kButton1, 1);
    f.send(pad, kAxisX, 255);
    // Key presses do not depend on frames, so the button still posts its event.
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>().size(), 1u);
    // The mouse output is listed although no frame will come to serve it. The fixture's clock
    // pointer is null in this test and must not be used.
    EXPECT_EQ(f.engine->continousOutputs().size(), 1u);
}

}  // namespace
}  // namespace garvish
