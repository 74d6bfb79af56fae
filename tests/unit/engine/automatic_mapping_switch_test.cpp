/*
 * Runs the mapping switch over a fake workspace and checks that the current mapping follows the
 * front application while simulation is on and stays put while it is off. The switch observes the
 * workspace only between the two changes of simulation.
 */
#include "engine/automatic_mapping_switch.h"

#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace garvish {
namespace {

using namespace enginetest;

TEST(GXAutomaticMappingSwitch, FollowsTheFrontApplicationOnlyWhileSimulating) {
    EngineFixture f;
    f.engine->mappingList().addMapping(std::make_shared<GXMapping>("Game"));
    const auto fallback = f.engine->mappingList().mappings()[0];
    const RunningApplication game{42, std::nullopt, "Game", std::nullopt, std::nullopt};
    const RunningApplication editor{43, std::nullopt, "Editor", std::nullopt, std::nullopt};
    GXAutomaticMappingSwitch follower(f.engine, f.workspace, f.center);

    EXPECT_FALSE(f.workspace->isObserving());
    f.workspace->activate(game);
    EXPECT_EQ(f.engine->currentMapping(), fallback);

    f.simulate();
    EXPECT_TRUE(f.workspace->isObserving());
    // The game came to the front before observing began, so no activation reports it and it must
    // be asked for.
    follower.chooseForFrontmostApplication();
    EXPECT_EQ(f.engine->currentMapping()->name(), "Game");
    f.workspace->activate(editor);
    EXPECT_EQ(f.engine->currentMapping(), fallback);
    f.workspace->activate(game);
    EXPECT_EQ(f.engine->currentMapping()->name(), "Game");

    f.engine->setSimulatingEvents(false);
    EXPECT_FALSE(f.workspace->isObserving());
    // Following this activation would select the fallback, so "Game" shows it went unheard.
    f.workspace->activate(editor);
    EXPECT_EQ(f.engine->currentMapping()->name(), "Game");
}

}  // namespace
}  // namespace garvish
