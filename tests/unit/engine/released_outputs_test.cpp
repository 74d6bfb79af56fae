// A key held when its input loses its binding must be released at that moment: nothing else
// would ever release it.
#include <gtest/gtest.h>

#include "engine/gx_input_controller.h"
#include "engine_test_support.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mouse_move.h"

namespace garvish {
namespace {

using namespace enginetest;

// Each test starts with Button 1 held on a key output and Axis 1 pushed fully to a mouse mover,
// then takes the binding away in its own way and checks what was released.
class ReleasedOutputsTest : public testing::Test {
protected:
    ReleasedOutputsTest() {
        // A second mapping, reached as mappings()[1], gives the tests something to switch to or
        // edit while the mapping at index 0 is current.
        f.engine->mappingList().addMapping(std::make_shared<GXMapping>("Other"));
        f.simulate();
        pad = f.attach();
        key = f.bind(std::string(kPadUID) + "~Button 1", std::make_shared<GXOutputKeyPress>(12));
        mover = f.bind(std::string(kPadUID) + "~Axis 1~High",
                       std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kRight, 10));
        // Sent after both bindings are in place, since a press acts through the binding it finds
        // at that moment.
        f.send(pad, kButton1, 1);
        f.send(pad, kAxisX, 255);
    }
    // For events that end both outputs. The exact list shows one key down and one key up, so a
    // second release would fail as well. The clock is ticked once more because a mover still
    // registered with the engine would post its next move there.
    void expectReleased() {
        EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>(),
                  (std::vector<KeyboardEvent>{{12, true}, {12, false}}));
        EXPECT_FALSE(key->running());
        EXPECT_FALSE(mover->running());
        const auto moves = f.outputs.poster->eventsOf<MouseEvent>().size();
        f.clock->tick();
        EXPECT_EQ(f.outputs.poster->eventsOf<MouseEvent>().size(), moves)
            << "the pointer must not move on";
        EXPECT_TRUE(f.engine->continousOutputs().empty());
    }
    // Binds Button 1 of the current mapping through the list, as the output editor does.
    void editButton1(std::shared_ptr<GXOutput> output) {
        f.engine->mappingList().setOutputForUIDInMapping(
            std::move(output), std::string(kPadUID) + "~Button 1", f.engine->currentMapping());
    }
    // For edits of the button's binding alone: the key goes up, while the axis keeps its mover
    // running.
    void expectOnlyTheKeyReleased() {
        EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>(),
                  (std::vector<KeyboardEvent>{{12, true}, {12, false}}));
        EXPECT_FALSE(key->running());
        EXPECT_TRUE(mover->running()) << "another input's output stays held";
        f.send(pad, kButton1, 0);  // the button's release finds nothing more to do
        EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>().size(), 2u);
    }
    EngineFixture f;
    HIDDeviceRef pad;
    // The test shares ownership of both outputs, so their state can still be asked after the
    // binding or the engine is gone.
    std::shared_ptr<GXOutputKeyPress> key;
    std::shared_ptr<GXOutputMouseMove> mover;
};

// The observer notes the key's state at the moment of the announcement. It must read "released",
// so the outputs have to be stopped before the notification is posted.
TEST_F(ReleasedOutputsTest, WhenTheCurrentMappingChanges) {
    std::vector<std::string> seenAtAnnouncement;
    auto observation =
        f.center.addObserver(kMappingChangedNotification, nullptr, [&](const Notification&) {
            seenAtAnnouncement.push_back(key->running() ? "held" : "released");
        });
    f.engine->activateMapping(f.engine->mappingList().mappings()[1]);
    expectReleased();
    EXPECT_EQ(seenAtAnnouncement, std::vector<std::string>{"released"});
    f.send(pad, kButton1, 0);  // the release of the button finds nothing more to do
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>().size(), 2u);
}

TEST_F(ReleasedOutputsTest, WhenTheCurrentMappingIsRemoved) {
    // Index 0 is the current mapping, so its outputs lose their binding along with it.
    f.engine->mappingList().removeMappingAtIndex(0);
    expectReleased();
}

TEST_F(ReleasedOutputsTest, WhenItsDeviceGoesAway) {
    f.engine->HIDManagerDeviceRemoved(f.engine->HIDManager(), pad);
    expectReleased();
}

// Stopping the simulation stops the HID manager and also the clock, so this test checks the clock
// itself instead of ticking it through expectReleased.
TEST_F(ReleasedOutputsTest, WhenTheHIDManagerStops) {
    f.engine->setSimulatingEvents(false);
    ASSERT_FALSE(f.engine->HIDManager().running());
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>(),
              (std::vector<KeyboardEvent>{{12, true}, {12, false}}));
    EXPECT_FALSE(f.clock->isRunning());
    EXPECT_FALSE(mover->running());
    // The magnitude goes back to zero too, so the mover does not keep its old deflection.
    EXPECT_EQ(mover->magnitude(), 0.0f);
}

// Unlike the stop above, the HID manager keeps running and values still arrive, but the later
// button release posts no further key event.
TEST_F(ReleasedOutputsTest, WhenTheApplicationComesToTheFront) {
    f.activity->setActive(true);  // values are only shown from now on
    EXPECT_TRUE(f.engine->HIDManager().running());
    expectReleased();
    f.send(pad, kButton1, 0);
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>().size(), 2u);
}

TEST_F(ReleasedOutputsTest, WhenTheEngineGoesAway) {
    // expectReleased would reach through the engine, so the checks here use the poster and the
    // mover, which outlive it.
    f.engine.reset();
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>(),
              (std::vector<KeyboardEvent>{{12, true}, {12, false}}));
    EXPECT_FALSE(mover->running());
}

// An edit of the held key's own binding, replaced or removed, takes its input away from it.
TEST_F(ReleasedOutputsTest, WhenItsBindingIsReplaced) {
    // The button is still down, yet key 13 is not pressed in its place: the events stay at key 12
    // down and up, even after the button is released.
    editButton1(std::make_shared<GXOutputKeyPress>(13));
    expectOnlyTheKeyReleased();
}

TEST_F(ReleasedOutputsTest, WhenItsBindingIsRemoved) {
    editButton1(nullptr);
    expectOnlyTheKeyReleased();
}

// Three edits that leave the held key's binding as it was: another button, the same button in a
// mapping that is not current, and the same output set again. The last must not count as a
// replacement, or the key would go up under a held button. One event means that only the key down
// was posted.
TEST_F(ReleasedOutputsTest, NotWhenAnotherBindingOrAnotherMappingIsEdited) {
    GXMappingList& list = f.engine->mappingList();
    const std::string button1 = std::string(kPadUID) + "~Button 1";
    list.setOutputForUIDInMapping(std::make_shared<GXOutputKeyPress>(13),
                                  std::string(kPadUID) + "~Button 2", f.engine->currentMapping());
    list.setOutputForUIDInMapping(std::make_shared<GXOutputKeyPress>(13), button1,
                                  list.mappings()[1]);
    list.setOutputForUIDInMapping(key, button1, f.engine->currentMapping());  // the same output
    EXPECT_TRUE(key->running());
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>().size(), 1u);
}

// The second pad has no held inputs of its own, and removing it must not touch those of the first.
// Renaming keeps the mapping and its bindings, so it is no reason to release anything either.
TEST_F(ReleasedOutputsTest, NotWhenAnotherDeviceGoesAwayOrTheMappingIsRenamed) {
    const HIDDeviceRef second = f.attach();
    f.engine->HIDManagerDeviceRemoved(f.engine->HIDManager(), second);
    f.engine->mappingList().renameMappingTo(f.engine->currentMapping(), "Renamed");
    EXPECT_TRUE(key->running());
    EXPECT_EQ(f.outputs.poster->eventsOf<KeyboardEvent>().size(), 1u);
}

}  // namespace
}  // namespace garvish
