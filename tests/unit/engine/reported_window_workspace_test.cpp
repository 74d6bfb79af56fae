/*
 * Feeds window reports to a ReportedWindowWorkspace and checks which application it puts in front,
 * which process number it gives and which windows it remembers. The fixture backs the workspace
 * with two desktop entries in a temporary folder, so names come from known files and not from the
 * machine. Reports go in through windowActivated and windowClosed; results come back through the
 * activation handler, frontmostApplication and onScreenWindows. The handler must be set before the
 * reports whose announcements a test counts.
 */
#include "platform/linux/desktop/reported_window_workspace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "temp_dir.h"

namespace garvish {
namespace {

class ReportedWindowWorkspaceTest : public testing::Test {
protected:
    // Members are initialised before this body runs, so the index is built on a folder that does
    // not exist yet. The names expected below therefore need the entries to be read later than the
    // index's construction.
    ReportedWindowWorkspaceTest() {
        std::filesystem::create_directories(data.path() / "applications");
        std::ofstream(data.path() / "applications/org.kde.kate.desktop")
            << "[Desktop Entry]\nType=Application\nName=Kate\nExec=kate\n";
        std::ofstream(data.path() / "applications/steam.desktop")
            << "[Desktop Entry]\nType=Application\nName=Steam\nExec=steam\n"
               "StartupWMClass=Steam\n";
    }

    // Declared before the workspace, whose initialiser calls data.path().
    TempDir data;
    ReportedWindowWorkspace workspace{DesktopEntryIndex({data.path() / "applications"}, "")};
    std::vector<RunningApplication> announced;
};

TEST_F(ReportedWindowWorkspaceTest, NamesTheApplicationFromWhatTheShellKnows) {
    struct Case {
        const char* what;
        WindowReport report;
        std::optional<std::string> identifier, name;
    };
    const Case cases[] = {
        {"the shell's desktop id, with its suffix",
         {"1", "org.kde.kate.desktop", "kate", 0, ""},
         "org.kde.kate",
         "Kate"},
        {"the shell's desktop id, without",
         {"2", "org.kde.kate", "", 0, ""},
         "org.kde.kate",
         "Kate"},
        {"the window class of an entry's StartupWMClass",
         {"3", "", "Steam", 0, ""},
         "steam",
         "Steam"},
        {"an unknown desktop id stands for itself",
         {"4", "org.example.Tool", "tool", 0, ""},
         "org.example.Tool",
         std::nullopt},
        {"else the window class", {"5", "", "supertux2", 0, ""}, "supertux2", std::nullopt},
        {"nothing known at all", {"6", "", "", 0, "Untitled"}, std::nullopt, std::nullopt},
    };
    workspace.setActivationHandler(
        [this](const RunningApplication& app) { announced.push_back(app); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        announced.clear();
        // A separate application goes in front before each case. The first two cases both resolve
        // to org.kde.kate, and without the separator the second would be no switch and would
        // announce nothing. The count of 2 is thus the separator plus the case, and announced[1]
        // is the case.
        workspace.windowActivated(WindowReport{"", "", "separator", 0, ""});
        workspace.windowActivated(c.report);
        ASSERT_EQ(announced.size(), 2u);
        EXPECT_EQ(announced[1].bundleIdentifier, c.identifier);
        EXPECT_EQ(announced[1].localizedName, c.name);
        EXPECT_EQ(workspace.frontmostApplication(), announced[1]);
    }
}

TEST_F(ReportedWindowWorkspaceTest, ProcessesAreRealOrStandIns) {
    // The test's own process is reported, so the path expected can be read from /proc/self/exe.
    workspace.windowActivated(WindowReport{"1", "", "kate", getpid(), "a"});
    auto app = workspace.frontmostApplication();
    EXPECT_EQ(app->processIdentifier, getpid());
    EXPECT_EQ(app->executablePath, std::filesystem::read_symlink("/proc/self/exe").string());

    // Process 0 means the shell gave none. The workspace then hands out a negative number for each
    // application: "one" and "two" must differ, and "one" must get its first number back even
    // after "two" came between.
    workspace.windowActivated(WindowReport{"2", "", "one", 0, "b"});
    const pid_t one = workspace.frontmostApplication()->processIdentifier;
    workspace.windowActivated(WindowReport{"3", "", "two", 0, "c"});
    const pid_t two = workspace.frontmostApplication()->processIdentifier;
    workspace.windowActivated(WindowReport{"4", "", "one", 0, "d"});
    EXPECT_LT(one, 0);
    EXPECT_LT(two, 0);
    EXPECT_NE(one, two);
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, one) << "stable per application";
    EXPECT_FALSE(workspace.frontmostApplication()->executablePath.has_value());
}

TEST_F(ReportedWindowWorkspaceTest, KeepsEachWindowsLatestTitleFrontToBack) {
    workspace.setActivationHandler(
        [this](const RunningApplication& app) { announced.push_back(app); });
    workspace.windowActivated(WindowReport{"w1", "", "kate", 10, "one.txt"});
    workspace.windowActivated(WindowReport{"w2", "", "kate", 10, "two.txt"});
    workspace.windowActivated(WindowReport{"w3", "", "game", 20, "Game"});
    // Window w1 returns to the front with a new title. The announcements are kate (w1), none for
    // w2 with the same process, game (w3), and kate again, which makes three.
    workspace.windowActivated(WindowReport{"w1", "", "kate", 10, "one.txt (changed)"});
    // Focus between two windows of one application is no new activation.
    EXPECT_EQ(announced.size(), 3u);

    // Front to back the order is now w1, w3, w2: reactivating w1 moved its entry and replaced the
    // title, and did not add a fourth.
    auto windows = workspace.onScreenWindows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].title, "one.txt (changed)");
    EXPECT_EQ(windows[1].title, "Game");
    EXPECT_EQ(windows[1].ownerProcessIdentifier, 20);
    EXPECT_EQ(windows[2].title, "two.txt");

    workspace.windowClosed("w3");
    // Closing an unknown or an empty id changes nothing, so just w3 leaves the list and two
    // windows remain.
    workspace.windowClosed("never seen");
    workspace.windowClosed("");
    windows = workspace.onScreenWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1].title, "two.txt");

    // A shell that reports without ids cannot flood the list.
    for (int i = 0; i < 1000; ++i)
        workspace.windowActivated(WindowReport{"", "", "spam", 30, std::to_string(i)});
    // Reports with an empty id are not merged into one entry, so the cap is what bounds the list.
    // The newest stays in front: the last loop value is 999.
    EXPECT_EQ(workspace.onScreenWindows().size(), ReportedWindowWorkspace::kRememberedWindows);
    EXPECT_EQ(workspace.onScreenWindows().front().title, "999");
}

}  // namespace
}  // namespace garvish
