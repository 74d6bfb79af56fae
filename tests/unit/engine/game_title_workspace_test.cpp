/*
 * Checks the workspace that adds game titles to the applications reported by another workspace.
 * The first test uses a fake desktop and a fake library, and follows an application through the
 * front query and the activation handler. The second builds a small Steam folder under a temporary
 * HOME and lets the title come from a manifest on disk.
 */
#include "platform/game_title_workspace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "linux_app/mapper_workspace.h"
#include "platform/fake/fake_game_library.h"
#include "platform/fake/fake_workspace.h"
#include "temp_dir.h"

namespace garvish {
namespace {

RunningApplication steamGame() {
    RunningApplication app;
    app.processIdentifier = 42;
    app.bundleIdentifier = "steam_app_367520";
    app.executablePath = "/opt/proton/files/bin/wine64-preloader";
    return app;
}

RunningApplication editor() {
    RunningApplication app;
    app.processIdentifier = 7;
    app.bundleIdentifier = "org.kde.kate";
    app.localizedName = "Kate";
    return app;
}

TEST(GameTitleWorkspace, NamesTheGameOfEachApplicationItPasses) {
    auto desktop = std::make_shared<FakeWorkspace>();
    auto games = std::make_shared<FakeGameLibrary>();
    games->titles["steam_app_367520"] = "Hollow Knight";
    GameTitleWorkspace workspace(desktop, games);

    // With nothing in front the library is not asked either, which the count of three below relies
    // on: one front query and two activations.
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    desktop->frontmost = steamGame();
    RunningApplication expected = steamGame();
    expected.gameTitle = "Hollow Knight";
    EXPECT_EQ(workspace.frontmostApplication(), expected);

    std::vector<RunningApplication> activated;
    workspace.setActivationHandler(
        [&activated](const RunningApplication& app) { activated.push_back(app); });
    // Observation of the desktop starts and ends with the handler set on the wrapper.
    EXPECT_TRUE(desktop->isObserving());
    desktop->activate(editor());
    desktop->activate(steamGame());
    EXPECT_EQ(activated, (std::vector<RunningApplication>{editor(), expected}));
    // Every application is asked about as the desktop gave it.
    ASSERT_EQ(games->asked.size(), 3u);
    // The library knows no title for the editor, so it was handed on unchanged above.
    EXPECT_EQ(games->asked[1], editor());

    desktop->windows = {{42, "Hallownest"}};
    // Window lists pass straight through, at one desktop read per call.
    EXPECT_EQ(workspace.onScreenWindows().size(), 1u);
    EXPECT_EQ(desktop->windowListReads, 1);

    workspace.setActivationHandler(nullptr);
    EXPECT_FALSE(desktop->isObserving());
}

// Sets HOME for one test.
class ScopedHome {
public:
    explicit ScopedHome(const std::filesystem::path& home) {
        // Copies the text, because the setenv call below may invalidate the pointer from getenv.
        if (const char* old = std::getenv("HOME")) previous_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() {
        if (previous_)
            ::setenv("HOME", previous_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    // A copy would restore HOME a second time, perhaps in the middle of another test.
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    // Empty when HOME was not set, so that the destructor removes the variable instead of setting
    // it to an empty string.
    std::optional<std::string> previous_;
};

TEST(MapperWorkspace, NamesSteamGamesFromTheUsersHome) {
    TempDir home;
    const auto steamapps = home.path() / ".local" / "share" / "Steam" / "steamapps";
    std::filesystem::create_directories(steamapps);
    std::ofstream(steamapps / "appmanifest_367520.acf")
        << "\"AppState\" { \"appid\" \"367520\" \"name\" \"Hollow Knight\" }";
    // Must precede the call to withSteamGameTitles, which has to see this HOME. Declared after the
    // folder, it is destroyed first, so HOME is restored while the folder object still exists.
    ScopedHome scopedHome(home.path());

    EXPECT_EQ(withSteamGameTitles(nullptr), nullptr);
    auto desktop = std::make_shared<FakeWorkspace>();
    std::shared_ptr<Workspace> workspace = withSteamGameTitles(desktop);
    ASSERT_NE(workspace, nullptr);
    std::optional<std::string> title;
    workspace->setActivationHandler(
        [&title](const RunningApplication& app) { title = app.gameTitle; });
    desktop->activate(steamGame());
    EXPECT_EQ(title, "Hollow Knight");
    // The editor must clear the title left by the game, not inherit it.
    desktop->activate(editor());
    EXPECT_EQ(title, std::nullopt);
}

}  // namespace
}  // namespace garvish
