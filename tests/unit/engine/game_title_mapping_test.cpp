#include <gtest/gtest.h>

#include "engine/automatic_mapping_switch.h"
#include "engine_test_support.h"
#include "platform/fake/fake_game_library.h"
#include "platform/game_title_workspace.h"

namespace garvish {
namespace {

using namespace enginetest;
using Names = std::vector<std::string>;

// A Steam game run through Proton: its window class names the app id, its program is
// Proton's loader, which every such game shares.
RunningApplication hollowKnight() {
    RunningApplication app;
    app.processIdentifier = 42;
    app.bundleIdentifier = "steam_app_367520";
    app.executablePath = "/steam/steamapps/common/Proton 8.0/files/bin/wine64-preloader";
    return app;
}

RunningApplication editor() {
    return RunningApplication{7, "org.kde.kate", "Kate", std::nullopt, "/usr/bin/kate"};
}

// The engine following the front application through a workspace that names Steam games.
class GameTitleMappingTest : public testing::Test {
protected:
    GameTitleMappingTest() {
        games->titles["steam_app_367520"] = "Hollow Knight";
        f.simulate();
    }
    void load(const Names& names, long long selected = 0) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& name : names)
            list.push_back({{"name", name}, {"entries", nlohmann::json::object()}});
        f.defaults->setObjectForKey(kMappingsDefaultsKey, list);
        f.defaults->setObjectForKey(kSelectedDefaultsKey, selected);
        f.engine->mappingList().load();
    }
    std::string current() const { return f.engine->currentMapping()->name(); }

    EngineFixture f;
    std::shared_ptr<FakeGameLibrary> games = std::make_shared<FakeGameLibrary>();
    std::shared_ptr<GameTitleWorkspace> titled =
        std::make_shared<GameTitleWorkspace>(f.workspace, games);
    GXAutomaticMappingSwitch follower{f.engine, titled, f.center};
};

TEST_F(GameTitleMappingTest, AMappingNamedByTheTitleFollowsTheGame) {
    load({"Desktop", "steam_app_367520", "Hollow Knight", "Kate"});
    f.workspace->activate(hollowKnight());
    EXPECT_EQ(current(), "Hollow Knight") << "the title is chosen before the window class";
    f.workspace->activate(editor());
    EXPECT_EQ(current(), "Kate");
    f.workspace->activate(hollowKnight());
    EXPECT_EQ(current(), "Hollow Knight");

    // The game in front when following begins.
    f.engine->setSimulatingEvents(false);
    f.engine->activateMapping(f.engine->mappingList().mappings()[0]);
    f.simulate();
    follower.chooseForFrontmostApplication();
    EXPECT_EQ(current(), "Hollow Knight");

    // Without a title (a game the library does not know) the class still names it.
    games->titles.clear();
    f.workspace->activate(editor());
    f.workspace->activate(hollowKnight());
    EXPECT_EQ(current(), "steam_app_367520");
}

TEST_F(GameTitleMappingTest, ThePlaceholderTakesTheTitle) {
    load({"Desktop", "@Application"}, 1);
    f.workspace->activate(hollowKnight());
    EXPECT_EQ(current(), "Hollow Knight");
    const nlohmann::json stored = f.defaults->all()[kMappingsDefaultsKey];
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["name"], "Hollow Knight");

    // From then on the game has its mapping, and the editor falls back to it under that name.
    f.workspace->activate(editor());
    EXPECT_EQ(current(), "Hollow Knight");
    EXPECT_EQ(f.engine->mappingList().mappings()[1]->name(), "Hollow Knight");
}

}  // namespace
}  // namespace garvish
