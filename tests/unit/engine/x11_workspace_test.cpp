// Runs against a bare X server (Xvfb, started by ctest through xvfb-run). The test plays the
// window manager: it creates client windows and sets the EWMH root properties itself.
#include "platform/linux/desktop/x11_workspace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "foundation/epoll_run_loop.h"
#include "platform/linux/x11/x11_display_refresh.h"
#include "temp_dir.h"
#include "x11_fake_window_manager.h"

namespace garvish {
namespace {

using namespace std::chrono_literals;

// Each test gets a window manager, data folder, loop and workspace of its own. SetUp writes the
// desktop entry and points the XDG variables at it before it opens the workspace, so the entry is
// in place whenever the workspace looks for applications.
class X11WorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so no test meets the null
        // workspace.
        if (!wm.ok()) GTEST_SKIP() << "no X display";
        std::filesystem::create_directories(data.path() / "applications");
        // The stream is a temporary and closes at the end of the statement, which puts the whole
        // entry on disk. Its StartupWMClass is the class that the first test gives its window.
        std::ofstream(data.path() / "applications/garvish-test-app.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test App\nExec=nothing\n"
               "StartupWMClass=GarvishTest\n";
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        // Names a folder that is not created, so applications installed on the machine cannot
        // match.
        setenv("XDG_DATA_DIRS", (data.path() / "none").c_str(), 1);
        workspace = X11Workspace::open(loop);
        ASSERT_NE(workspace, nullptr);
    }

    FakeWindowManager wm;
    TempDir data;
    EpollRunLoop loop;
    // Declared last so that it is destroyed first, while the loop it was opened on still exists.
    std::unique_ptr<X11Workspace> workspace;
};

TEST_F(X11WorkspaceTest, DescribesTheActiveWindowsApplication) {
    // The test's own pid has a /proc entry that can be read, so the executable path found through
    // the window can be compared with /proc/self/exe.
    const auto mine = wm.client(getpid(), "garvishtest", "GarvishTest", "Ünïcode title");
    wm.activate(mine);
    const auto app = workspace->frontmostApplication();
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(app->processIdentifier, getpid());
    // The identifier is the desktop file's name without its extension.
    EXPECT_EQ(app->bundleIdentifier, "garvish-test-app");
    EXPECT_EQ(app->localizedName, "Test App");
    EXPECT_EQ(app->bundlePath, (data.path() / "applications/garvish-test-app.desktop").string());
    EXPECT_EQ(app->executablePath, std::filesystem::read_symlink("/proc/self/exe").string());

    // Without a matching entry the window class stands in for the identifier.
    const auto other = wm.client(0, "strange", "Strange", nullptr);
    wm.activate(other);
    const auto unknown = workspace->frontmostApplication();
    ASSERT_TRUE(unknown.has_value());
    // A pid of 0 makes client() leave out _NET_WM_PID, so there is no process through which to
    // find an executable.
    EXPECT_EQ(unknown->processIdentifier, 0);
    EXPECT_EQ(unknown->bundleIdentifier, "Strange");
    EXPECT_FALSE(unknown->localizedName.has_value());
    EXPECT_FALSE(unknown->executablePath.has_value());
}

TEST_F(X11WorkspaceTest, AVanishedOrMissingActiveWindowIsNoFailure) {
    wm.activate(0x3fffff);  // no such window: the server answers BadWindow
    // Xlib's default error handler ends the process on such an error, so merely getting an answer
    // shows that it was handled. A window that cannot be read still counts as an application, with
    // pid 0 and no identifier, while window 0 below means that nothing is active.
    const auto vanished = workspace->frontmostApplication();
    ASSERT_TRUE(vanished.has_value());
    EXPECT_EQ(vanished->processIdentifier, 0);
    EXPECT_FALSE(vanished->bundleIdentifier.has_value());
    wm.activate(0);
    EXPECT_FALSE(workspace->frontmostApplication().has_value());
}

TEST_F(X11WorkspaceTest, ListsShownWindowsFrontToBack) {
    const auto back = wm.client(11, "a", "A", "Back");
    const auto hidden = wm.client(11, "a", "A", "Minimized");
    const auto untitled = wm.client(12, "b", "B", nullptr);
    const auto front = wm.client(11, "a", "A", "Front");
    wm.hide(hidden);
    // The list runs from bottom to top and the result from front to back, so the order turns
    // around: of back, hidden, untitled, front remain Front, the untitled window and Back. The
    // hidden one is skipped although the list names it.
    wm.stack({back, hidden, untitled, front});
    const auto windows = workspace->onScreenWindows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].title, "Front");
    EXPECT_EQ(windows[1].ownerProcessIdentifier, 12);
    EXPECT_FALSE(windows[1].title.has_value());
    EXPECT_EQ(windows[2].title, "Back");
}

TEST_F(X11WorkspaceTest, AnnouncesEachNewApplicationInFrontOnTheLoop) {
    const auto first = wm.client(21, "one", "One", "One");
    const auto firstAgain = wm.client(21, "one", "One", "One, second window");
    const auto second = wm.client(22, "two", "Two", "Two");
    // Activated before the handler is set, so this application is the starting point and is not
    // announced; the first announcement is 22.
    wm.activate(first);
    std::vector<pid_t> announced;
    workspace->setActivationHandler(
        [&](const RunningApplication& app) { announced.push_back(app.processIdentifier); });
    // The loop has a watch only while a handler is set: one now, none after the handler is cleared
    // at the end.
    EXPECT_EQ(loop.watchCount(), 1u);

    wm.activate(second);
    ASSERT_TRUE(loop.runUntil([&] { return announced.size() == 1; }, 5000ms));
    wm.activate(first);
    ASSERT_TRUE(loop.runUntil([&] { return announced.size() == 2; }, 5000ms));
    // Another window of the same application is no new activation. The manager's change has
    // reached the server (it syncs), so one pass of the loop reads its notification.
    wm.activate(firstAgain);
    loop.runOnce(100ms);
    wm.activate(second);
    // Accepts more than three so that a wrong extra announcement for firstAgain does not stall the
    // wait; the comparison below then shows the full list, such as 22, 21, 21, 22.
    ASSERT_TRUE(loop.runUntil([&] { return announced.size() >= 3; }, 5000ms));
    EXPECT_EQ(announced, (std::vector<pid_t>{22, 21, 22}));

    workspace->setActivationHandler(nullptr);
    EXPECT_EQ(loop.watchCount(), 0u);
}

TEST(X11DisplayRefresh, IsUnknownWithoutADisplay) {
    const char* saved = std::getenv("DISPLAY");
    // Copied because the pointer from getenv() need not stay valid once the variable is removed.
    // It is put back only if it was set, so an unset DISPLAY does not turn into an empty one.
    const std::string display = saved ? saved : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(primaryDisplayRefreshRate(), std::nullopt);
    if (saved) setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
}  // namespace garvish
