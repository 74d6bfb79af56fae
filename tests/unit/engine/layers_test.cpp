// Layers ("mapping while held") and tap-or-hold in the engine, on a manual loop: what the
// timeline tests of garvish-tool play cannot reach (a list edited while a layer is held,
// what is and is not saved, a tap-or-hold lost before its hold began) and the forms.
#include <gtest/gtest.h>

#include "engine/gx_input_controller.h"
#include "engine_test_support.h"
#include "foundation/manual_run_loop.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_tap_or_hold.h"

namespace garvish {
namespace {

using namespace enginetest;
using namespace std::chrono_literals;

// Outputs are bound under the device's uid, a tilde and the input's name, so a test can bind a
// button directly on a mapping and then press it through its cookie.
const std::string kB1 = std::string(kPadUID) + "~Button 1";
const std::string kB2 = std::string(kPadUID) + "~Button 2";

// An engine with a loop for its timers, the mappings "Base" (current) and "Fn", simulating.
class LayersTest : public testing::Test {
protected:
    // Adding a mapping does not make it current, so base is activated explicitly. Simulation is on
    // and the pad attached before a test sends its first value, so presses reach the bound
    // outputs.
    LayersTest() {
        GXInputControllerServices services;
        services.hidSource = std::make_shared<CountingHIDSource>();
        auto clock = std::make_unique<ManualFrameClock>();
        services.frameClock = std::unique_ptr<FrameClock>(std::move(clock));
        services.center = &center;
        services.defaults = defaults;
        services.loop = &loop;
        services.activity = activity;
        engine = GXInputController::create(std::move(services));
        GXMappingList& list = engine->mappingList();
        list.addMapping(base);
        list.addMapping(fn);
        list.activateMapping(base);
        engine->setSimulatingEvents(true);
        pad = makePad();
        engine->HIDManagerDeviceAdded(engine->HIDManager(), pad);
    }
    // The services were given plain pointers to center and loop, so the engine is let go first,
    // while every other member still exists.
    ~LayersTest() override { engine.reset(); }

    // Feeds one raw value in the way the HID manager reports it: 1 presses a button and 0 releases
    // it.
    void send(std::uint32_t cookie, std::int64_t value) {
        engine->HIDManagerValueChanged(engine->HIDManager(), valueOf(pad, cookie, value));
    }
    // Sets the target as an object, so no lookup by name is needed. The result does nothing until
    // the caller binds it to a button.
    std::shared_ptr<GXOutputMappingWhileHeld> layerTo(const std::shared_ptr<GXMapping>& target) {
        auto layer = std::make_shared<GXOutputMappingWhileHeld>();
        layer->setMapping(target);
        return layer;
    }
    // Returns the key events posted so far, each as key code and down flag. Nothing clears them
    // between steps, so later expectations repeat the earlier events.
    std::vector<KeyboardEvent> keys() const { return outputs.poster->eventsOf<KeyboardEvent>(); }

    NotificationCenter center;
    // Takes center in its constructor and so must be declared after it, because members are
    // initialised in declaration order.
    std::shared_ptr<FakeApplicationActivity> activity =
        std::make_shared<FakeApplicationActivity>(center);
    OutputServices outputs;
    ManualRunLoop loop;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<GXInputController> engine;
    std::shared_ptr<GXMapping> base = std::make_shared<GXMapping>("Base");
    std::shared_ptr<GXMapping> fn = std::make_shared<GXMapping>("Fn");
    HIDDeviceRef pad;
};

TEST_F(LayersTest, ALayerIsNeverTheUsersChoice) {
    base->setOutputForUID(layerTo(fn), kB2);
    // Taken before the press, so the comparison below shows that holding the layer left the stored
    // selection alone.
    const auto selected = defaults->objectForKey(kSelectedDefaultsKey);
    send(kButton2, 1);
    EXPECT_EQ(engine->currentMapping(), fn);
    // Only the mapping in effect moves to the layer. The base and the manual mapping both stay
    // where the user put them.
    EXPECT_EQ(engine->mappingList().baseMapping(), base);
    EXPECT_EQ(engine->mappingList().manualMapping(), base);
    EXPECT_EQ(defaults->objectForKey(kSelectedDefaultsKey), selected);
    send(kButton2, 0);
    EXPECT_EQ(engine->currentMapping(), base);
    EXPECT_EQ(engine->mappingList().layerCount(), 0u);
}

TEST_F(LayersTest, ALayerWhoseMappingIsRemovedWhileHeldEndsAndItsButtonDoesNothing) {
    base->setOutputForUID(layerTo(fn), kB2);
    fn->setOutputForUID(std::make_shared<GXOutputKeyPress>(7), kB1);
    send(kButton2, 1);
    send(kButton1, 1);  // X down in the layer
    ASSERT_EQ(engine->currentMapping(), fn);
    // Removing the layer's mapping has to do two things at once: fall back to base, and post the
    // up event for key 7, which was pressed through the mapping now gone. Without that release the
    // key would stay down.
    engine->mappingList().removeMappingAtIndex(engine->mappingList().indexOfMapping(fn.get()));
    EXPECT_EQ(engine->currentMapping(), base);
    EXPECT_EQ(keys(), (std::vector<KeyboardEvent>{{7, true}, {7, false}}));
    // The physical releases come after their outputs have ended. They must neither post a second
    // up event for key 7 nor disturb the mapping in effect.
    send(kButton1, 0);
    send(kButton2, 0);
    EXPECT_EQ(engine->currentMapping(), base);
    EXPECT_EQ(keys().size(), 2u);
}

TEST_F(LayersTest, StoppingEndsEveryLayerAndReleasesWhatIsHeld) {
    base->setOutputForUID(layerTo(fn), kB2);
    fn->setOutputForUID(std::make_shared<GXOutputKeyPress>(7), kB1);
    send(kButton2, 1);
    send(kButton1, 1);
    // Both buttons are still down here, so the up event for key 7 and the return to base come from
    // the stop itself, not from a release.
    engine->setSimulatingEvents(false);
    EXPECT_EQ(engine->currentMapping(), base);
    EXPECT_EQ(keys(), (std::vector<KeyboardEvent>{{7, true}, {7, false}}));
}

// The window comes to the front with a layer and a key held: both are let go, and buttons
// released while values are only shown work again as soon as the window goes.
TEST_F(LayersTest, ComingToTheFrontLetsGoOfLayersAndLosesNoLaterPress) {
    // Button 1 is bound in both mappings, to key 0 in base and key 7 in the layer, so the key code
    // in each event tells which mapping handled the press.
    base->setOutputForUID(layerTo(fn), kB2);
    base->setOutputForUID(std::make_shared<GXOutputKeyPress>(0), kB1);
    fn->setOutputForUID(std::make_shared<GXOutputKeyPress>(7), kB1);
    send(kButton2, 1);
    send(kButton1, 1);
    activity->setActive(true);
    EXPECT_EQ(engine->currentMapping(), base);
    EXPECT_EQ(keys(), (std::vector<KeyboardEvent>{{7, true}, {7, false}}));
    // Released while the application is active: no key event follows, but the engine must still
    // notice that the buttons are up, or the next press would not count as new.
    send(kButton1, 0);
    send(kButton2, 0);
    activity->setActive(false);
    send(kButton1, 1);
    EXPECT_EQ(keys(), (std::vector<KeyboardEvent>{{7, true}, {7, false}, {0, true}}));
}

// A tap-or-hold lost before its hold began (the mapping in effect changed) sends no tap;
// one lost while holding releases the hold.
TEST_F(LayersTest, ATapOrHoldLostBeforeItsHoldSendsNothing) {
    // Key 11 is the tap, key 56 the hold, and the hold begins after 200 ms.
    auto tapOrHold = std::make_shared<GXOutputTapOrHold>(
        std::make_shared<GXOutputKeyPress>(11), std::make_shared<GXOutputKeyPress>(56), 200);
    base->setOutputForUID(tapOrHold, kB1);
    send(kButton1, 1);
    // 100 of the 200 ms have passed, so neither side has been chosen when the mapping changes. The
    // 500 ms that follow would start the hold if its timer survived, and the release would send
    // the tap if the press were still remembered.
    loop.advance(100ms);
    engine->mappingList().activateMapping(fn);
    loop.advance(500ms);
    send(kButton1, 0);
    EXPECT_TRUE(keys().empty());

    engine->mappingList().activateMapping(base);
    send(kButton1, 1);
    // Exactly 200 ms is enough to begin the hold, so key 56 is down when the mapping changes and
    // has to be released by that change.
    loop.advance(200ms);
    engine->mappingList().activateMapping(fn);
    EXPECT_EQ(keys(), (std::vector<KeyboardEvent>{{56, true}, {56, false}}));
    // A timer left on the loop could still fire for a press that no longer exists.
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(TapOrHoldForm, RoundTripsAndRefusesWithAReason) {
    const auto form = nlohmann::json::parse(
        R"({"type": "tap or hold", "tap": {"type": "key press", "key": 11},
            "hold": {"type": "mapping while held", "name": "Fn"}, "ms": 350})");
    // The hold side names a mapping that has not been looked up, and the name still has to survive
    // being written back.
    const auto output = GXOutput::outputWithSerialization(form);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->serialize(), form);
    // Either side may be missing; the time defaults to 200 ms.
    const auto bare =
        GXOutput::outputWithSerialization(nlohmann::json::parse(R"({"type": "tap or hold"})"));
    ASSERT_NE(bare, nullptr);
    // A missing side is left out of the written form, while the default time is written
    // explicitly.
    EXPECT_EQ(*bare->serialize(), nlohmann::json::parse(R"({"type": "tap or hold", "ms": 200})"));

    struct Refused {
        const char* form;
        const char* reason;
    };
    for (const Refused& refused : {
             // 49 and 2001 lie one step outside the range and 200.5 is not a whole number; all
             // three get the same reason. A bad side is reported by its name, so the user can tell
             // which half to correct.
             Refused{R"({"type": "tap or hold", "ms": 49})", "from 50 to 2000"},
             Refused{R"({"type": "tap or hold", "ms": 2001})", "from 50 to 2000"},
             Refused{R"({"type": "tap or hold", "ms": 200.5})", "from 50 to 2000"},
             Refused{R"({"type": "tap or hold", "tap": {"type": "mouse move", "axis": 1}})",
                     "cannot be continuous"},
             Refused{R"({"type": "tap or hold", "hold": {"type": "teleport"}})", "\"hold\" side"},
             Refused{R"({"type": "tap or hold", "tap": 7})", "\"tap\" side"},
         }) {
        const auto bad = nlohmann::json::parse(refused.form);
        EXPECT_EQ(GXOutput::outputWithSerialization(bad), nullptr) << refused.form;
        // Looks for a fragment only, so the rest of the message can be reworded without breaking
        // the test.
        EXPECT_NE(GXOutput::refusalOfSerialization(bad).find(refused.reason), std::string::npos)
            << refused.form << ": " << GXOutput::refusalOfSerialization(bad);
    }
}

TEST(MappingWhileHeldForm, NamesItsTargetAsTheSwitchDoes) {
    const auto form = nlohmann::json::parse(R"({"type": "mapping while held", "name": "Fn"})");
    const auto output = std::dynamic_pointer_cast<GXOutputMappingWhileHeld>(
        GXOutput::outputWithSerialization(form));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->mappingName(), "Fn");
    auto target = std::make_shared<GXMapping>("Fn");
    // Links the name to an object once the mappings exist. The target stands second, so taking the
    // first entry would fail.
    output->postLoadProcess({std::make_shared<GXMapping>("Other"), target});
    EXPECT_EQ(output->mapping(), target);
    // Once linked, the written name comes from the mapping itself, so a rename is followed without
    // touching the output.
    target->setName("Function");
    EXPECT_EQ(output->serialize(),
              nlohmann::json::parse(R"({"type": "mapping while held", "name": "Function"})"));
    EXPECT_EQ(GXOutput::outputWithSerialization(
                  nlohmann::json::parse(R"({"type": "mapping while held", "name": 3})")),
              nullptr);
}

}  // namespace
}  // namespace garvish
