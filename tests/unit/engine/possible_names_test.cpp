/*
 * Checks how names for a mapping are drawn from a running application and its windows.
 * possibleMappingNames lists the candidates in a fixed order, while bestMappingName picks a single
 * one by an order of its own, with exceptions for some applications. Both take window titles from
 * the workspace, where a window belongs to the application if its process identifier matches. The
 * fake workspace lets each test set those windows directly.
 */
#include "engine/possible_names.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_workspace.h"

namespace garvish {
namespace {

using Names = std::vector<std::string>;

// An application with each field set except the game title. Its identifier 42 must match the
// windows given to the fake workspace. The bundle identifier equals the bundle's file name without
// its extension, so that text shows up twice among the candidates.
RunningApplication fullApp() {
    RunningApplication app;
    app.processIdentifier = 42;
    app.bundleIdentifier = "org.example.Game";
    app.localizedName = "Game";
    app.bundlePath = "/usr/share/applications/org.example.Game.desktop";
    app.executablePath = "/usr/games/game-bin";
    return app;
}

// Windows of process 7 and those with a missing or empty title are left out, and the rest keep
// their order.
TEST(GXPossibleNames, WindowTitlesKeepTheApplicationsTitledWindowsFrontToBack) {
    FakeWorkspace workspace;
    workspace.windows = {{7, "Other"}, {42, "Front"}, {42, std::nullopt}, {42, ""}, {42, "Back"}};
    const RunningApplication app = fullApp();
    GXPossibleNames names(app, workspace);
    EXPECT_EQ(names.windowTitles(), (Names{"Front", "Back"}));
    EXPECT_EQ(names.frontWindowTitle(), "Front");

    // The same GXPossibleNames object is asked again: titles are read from the workspace at each
    // call, not kept from the first.
    workspace.windows = {{7, "Other"}, {42, std::nullopt}};
    EXPECT_EQ(names.windowTitles(), Names{});
    EXPECT_EQ(names.frontWindowTitle(), std::nullopt);
}

// The order is bundle identifier, localized name, bundle file name without its last extension,
// executable file name, window title. Duplicates stay in the list, and a missing value leaves no
// empty entry behind.
TEST(GXPossibleNames, CandidatesComeInPriorityOrderAndSkipWhatIsMissing) {
    FakeWorkspace workspace;
    workspace.windows = {{42, "Level 1"}};
    RunningApplication app = fullApp();
    EXPECT_EQ(GXPossibleNames(app, workspace).possibleMappingNames(),
              (Names{"org.example.Game", "Game", "org.example.Game", "game-bin", "Level 1"}));

    app.bundleIdentifier.reset();
    app.bundlePath.reset();
    workspace.windows.clear();
    EXPECT_EQ(GXPossibleNames(app, workspace).possibleMappingNames(), (Names{"Game", "game-bin"}));

    EXPECT_EQ(GXPossibleNames(RunningApplication{}, workspace).possibleMappingNames(), Names{});
}

TEST(GXPossibleNames, AGameTitleComesFirstAndIsTheBestName) {
    FakeWorkspace workspace;
    workspace.windows = {{42, "Level 1"}};
    RunningApplication app = fullApp();
    app.gameTitle = "Hollow Knight";
    EXPECT_EQ(GXPossibleNames(app, workspace).possibleMappingNames(),
              (Names{"Hollow Knight", "org.example.Game", "Game", "org.example.Game", "game-bin",
                     "Level 1"}));
    EXPECT_EQ(GXPossibleNames(app, workspace).bestMappingName(), "Hollow Knight");

    // Also for a wrapper whose own names would otherwise be passed over.
    RunningApplication wine{42, "steam_app_367520", "wine.bin", std::nullopt,
                            "/proton/bin/wine64-preloader"};
    wine.gameTitle = "Hollow Knight";
    EXPECT_EQ(GXPossibleNames(wine, workspace).bestMappingName(), "Hollow Knight");

    // An empty title is no name.
    app.gameTitle = "";
    // With the title empty the two orders part again: the list starts with the bundle identifier,
    // while the best name is the localized one.
    EXPECT_EQ(GXPossibleNames(app, workspace).possibleMappingNames().front(), "org.example.Game");
    EXPECT_EQ(GXPossibleNames(app, workspace).bestMappingName(), "Game");
}

// One application and the name expected for it. The label becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct BestNameCase {
    const char* label;
    std::optional<std::string> bundleIdentifier, localizedName, bundlePath, executablePath;
    std::optional<std::string> windowTitle;
    std::string expected;
};

class BestMappingName : public testing::TestWithParam<BestNameCase> {};

TEST_P(BestMappingName, PicksTheMostTellingName) {
    const BestNameCase& c = GetParam();
    FakeWorkspace workspace;
    // Without a title the application has no window at all, rather than one with an empty title.
    if (c.windowTitle) workspace.windows = {{42, c.windowTitle}};
    RunningApplication app{42, c.bundleIdentifier, c.localizedName, c.bundlePath, c.executablePath};
    EXPECT_EQ(GXPossibleNames(app, workspace).bestMappingName(), c.expected);
}

const std::optional<std::string> none;
// The first five cases drop one source at a time to show the order: localized name, bundle
// identifier, bundle file, window title, executable. The two player identifiers skip their own
// names in favour of the bundle file, then the title. With the localized name "wine.bin" the
// executable beats even the bundle identifier "id", and "wine.bin" itself is used when nothing
// else is known. Bytes that are not UTF-8 are replaced one by one, so \xC0\xAF becomes two
// replacement characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, BestMappingName,
    testing::Values(
        BestNameCase{"LocalizedName", "id", "Name", "/a/b.desktop", "/bin/x", "T", "Name"},
        BestNameCase{"BundleIdentifier", "id", none, "/a/b.desktop", "/bin/x", "T", "id"},
        BestNameCase{"BundleFile", none, none, "/a/b.desktop", "/bin/x", "T", "b"},
        BestNameCase{"WindowTitle", none, none, none, "/bin/x", "T", "T"},
        BestNameCase{"Executable", none, none, none, "/bin/x", none, "x"},
        BestNameCase{"FlashPlayerUsesItsFile", "com.macromedia.Flash Player.app", "Flash",
                     "/Apps/Movie.app", "/bin/fp", "T", "Movie"},
        BestNameCase{"FlashDebuggerWithoutFileUsesTitle",
                     "com.macromedia.Flash Player Debugger.app", "Flash", none, "/bin/fp",
                     "Movie Title", "Movie Title"},
        BestNameCase{"WineFallsBackToItsOwnNames", none, "wine.bin", none, none, none, "wine.bin"},
        BestNameCase{"WineUsesItsExecutable", "id", "wine.bin", none, "/usr/bin/game.exe", none,
                     "game.exe"},
        BestNameCase{"NothingKnown", none, none, none, none, none, "@Application"},
        // The name is stored as JSON, which holds only UTF-8: stray bytes become U+FFFD.
        BestNameCase{"TitleNotUTF8", none, none, none, "/bin/x", "Caf\xE9 \xC0\xAF",
                     "Caf\uFFFD \uFFFD\uFFFD"},
        BestNameCase{"ExecutableNotUTF8", none, none, none, "/bin/g\xFFme", none, "g\uFFFDme"}),
    [](const testing::TestParamInfo<BestNameCase>& info) { return info.param.label; });

}  // namespace
}  // namespace garvish
