// The KWin backend against a real KWin (kwin_wayland --virtual) on a private session bus:
// the shipped script is loaded, run and unloaded by KWin itself, and real client windows
// are reported as they become active.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_desktop_shell.h"
#include "foundation/epoll_run_loop.h"
#include "platform/linux/desktop/desktop_shell_workspace.h"
#include "platform/linux/desktop/session_workspace.h"
#include "temp_dir.h"
#include "window_activation.h"

namespace garvish {
namespace {

using namespace std::chrono_literals;
using waylandtest::PrivateSessionBus;

constexpr const char* kSocket = "wayland-garvish-kwin";

bool onPath(const std::string& program) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (access((std::string(folder) + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

pid_t spawn(std::vector<std::string> argv) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void end(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// Whether KWin answers on /Scripting, and whether it has our script loaded.
std::optional<bool> scriptLoaded() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return std::nullopt;
    sd_bus_message* reply = nullptr;
    std::optional<bool> loaded;
    if (sd_bus_call_method(bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                           "isScriptLoaded", nullptr, &reply, "s", kKWinScriptName) >= 0) {
        int value = 0;
        if (sd_bus_message_read(reply, "b", &value) >= 0) loaded = value != 0;
    }
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return loaded;
}

// Has KWin close its active window, as its close button or Alt+F4 would: a script of one
// line, loaded, run and unloaded.
bool closeActiveWindow(const std::filesystem::path& folder) {
    const auto file = folder / "close-active.js";
    std::ofstream(file) << "(workspace.activeWindow || workspace.activeClient).closeWindow();\n";
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    constexpr const char* kName = "garvish-test-close";
    sd_bus_message* reply = nullptr;
    int32_t id = -1;
    if (sd_bus_call_method(bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                           "loadScript", nullptr, &reply, "ss", file.c_str(), kName) >= 0)
        sd_bus_message_read(reply, "i", &id);
    sd_bus_message_unref(reply);
    // Where KWin puts the script differs between Plasma versions, as for garvish's own.
    bool ran = false;
    for (const std::string& path :
         {"/Scripting/Script" + std::to_string(id), "/" + std::to_string(id)})
        ran = ran || (id >= 0 &&
                      sd_bus_call_method(bus, "org.kde.KWin", path.c_str(), "org.kde.kwin.Script",
                                         "run", nullptr, nullptr, "") >= 0);
    sd_bus_call_method(bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                       nullptr, nullptr, "s", kName);
    sd_bus_flush_close_unref(bus);
    return ran;
}

class KWinWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        if (!onPath("kwin_wayland")) GTEST_SKIP() << "kwin_wayland is not installed";
        if (!bus.failure().empty()) GTEST_SKIP() << bus.failure();
        chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("HOME", runtime.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (runtime.path() / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (runtime.path() / "none").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // A copy without the file capabilities of the installed program, which some
        // containers refuse to run; KWin wants to be called kwin_wayland.
        std::filesystem::create_directories(runtime.path() / "bin");
        std::filesystem::copy_file("/usr/bin/kwin_wayland", runtime.path() / "bin/kwin_wayland");
        setenv("QT_QPA_PLATFORM", "wayland-org.kde.kwin.qpa", 1);
        kwin = spawn({(runtime.path() / "bin/kwin_wayland").string(), "--virtual", "--socket",
                      kSocket, "--no-lockscreen", "--no-global-shortcuts"});
        unsetenv("QT_QPA_PLATFORM");
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!scriptLoaded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        if (!scriptLoaded()) GTEST_SKIP() << "kwin_wayland did not start here";
        setenv("WAYLAND_DISPLAY", kSocket, 1);
    }

    void TearDown() override {
        for (pid_t& window : windows) end(window);
        end(kwin);
    }

    pid_t startWindow(const std::string& appId, const std::string& title) {
        windows.push_back(spawn({GARVISH_TEST_TOPLEVEL, appId, title}));
        return windows.back();
    }

    PrivateSessionBus bus;
    TempDir runtime;
    EpollRunLoop loop;
    pid_t kwin = 0;
    std::vector<pid_t> windows;
};

TEST_F(KWinWorkspaceTest, TheScriptReportsRealWindowsAndIsUnloadedAtTheEnd) {
    SessionWorkspace opened =
        openSessionWorkspace(loop, SessionEnvironment{"wayland", kSocket, std::nullopt, "KDE"});
    ASSERT_EQ(opened.choice.backend, WorkspaceBackend::KWin) << opened.choice.explanation;
    ASSERT_NE(opened.workspace, nullptr);
    EXPECT_EQ(scriptLoaded(), true);
    std::vector<RunningApplication> announced;
    opened.workspace->setActivationHandler(
        [&](const RunningApplication& app) { announced.push_back(app); });
    auto frontIs = [&](const char* identifier) {
        return loop.runUntil(
            [&] { return !announced.empty() && announced.back().bundleIdentifier == identifier; },
            10s);
    };

    const pid_t one = startWindow("org.garvish.TestOne", "First window");
    ASSERT_TRUE(frontIs("org.garvish.TestOne"));
    EXPECT_EQ(announced.back().processIdentifier, one);
    const pid_t two = startWindow("garvish-unlisted", "Level Editor");
    ASSERT_TRUE(frontIs("garvish-unlisted"));
    EXPECT_EQ(announced.back().processIdentifier, two);
    auto windows = opened.workspace->onScreenWindows();
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(windows[0].title, "Level Editor");
    EXPECT_EQ(windows[0].ownerProcessIdentifier, two);

    // The front window goes away: KWin activates the other, and the closed one's title
    // leaves the list.
    end(this->windows.back());
    ASSERT_TRUE(frontIs("org.garvish.TestOne"));
    ASSERT_TRUE(loop.runUntil(
        [&] {
            for (const auto& w : opened.workspace->onScreenWindows())
                if (w.title == "Level Editor") return false;
            return true;
        },
        5s));

    opened.workspace.reset();
    EXPECT_EQ(scriptLoaded(), false);
}

// A later start of garvish brings its window to the front in KWin with the activation token
// its launcher gave it; without one, KWin keeps the window in front where it is.
TEST_F(KWinWorkspaceTest, ALaterStartBringsGarvishToTheFrontWithItsToken) {
    SessionWorkspace opened =
        openSessionWorkspace(loop, SessionEnvironment{"wayland", kSocket, std::nullopt, "KDE"});
    ASSERT_EQ(opened.choice.backend, WorkspaceBackend::KWin) << opened.choice.explanation;
    RunningApplication front;
    opened.workspace->setActivationHandler([&](const RunningApplication& app) { front = app; });
    const auto frontIs = [&](pid_t pid, std::chrono::milliseconds within = 10s) {
        return loop.runUntil([&] { return front.processIdentifier == pid; }, within);
    };
    waylandtest::WindowActivation starts(runtime.path());
    // Told before how to get the window back: closing it asks nothing.
    std::filesystem::create_directories(runtime.path() / "config/garvish");
    std::ofstream(runtime.path() / "config/garvish/defaults.json")
        << R"({"closing without tray explained": true})";
    const pid_t garvish = starts.startGarvish();
    ASSERT_TRUE(frontIs(garvish)) << "garvish's window did not come up";

    const auto otherInFront = [&] {
        return loop.runUntil([&] { return front.bundleIdentifier == "other"; }, 10s);
    };
    const std::string first = starts.otherWindowWithToken("First window");
    ASSERT_FALSE(first.empty()) << "KWin gave the window in front no token";
    ASSERT_TRUE(otherInFront());
    EXPECT_EQ(starts.startAgain(""), 0);
    EXPECT_FALSE(frontIs(garvish, 2s)) << "a start without a token took the front";

    const std::string second = starts.otherWindowWithToken("Second window");
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(otherInFront());
    EXPECT_EQ(starts.startAgain(second), 0);
    EXPECT_TRUE(frontIs(garvish)) << "the token did not bring garvish's window forward";
    EXPECT_EQ(front.bundleIdentifier, "garvish");

    // Closed with no tray (and the notice seen before): garvish goes on, its window waits
    // minimized, and the next start with a token brings it back in front.
    ASSERT_TRUE(closeActiveWindow(runtime.path()));
    ASSERT_TRUE(loop.runUntil([&] { return front.processIdentifier != garvish; }, 10s))
        << "the window did not go";
    EXPECT_EQ(kill(garvish, 0), 0) << "garvish ended when its window closed";
    const std::string third = starts.otherWindowWithToken("Third window");
    ASSERT_FALSE(third.empty());
    ASSERT_TRUE(otherInFront());
    EXPECT_EQ(starts.startAgain(third), 0);
    EXPECT_TRUE(frontIs(garvish)) << "the token did not bring the closed window back";
}

}  // namespace
}  // namespace garvish
