// The KWin and GNOME Shell backends against a pretend shell on a private session bus: what
// garvish asks of the shell, and what it makes of the shell's reports. The KWin script itself
// runs in node with a pretend Plasma 5 or 6 workspace; its calls are what the pretend KWin
// sends.
#include "platform/linux/desktop/desktop_shell_workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "fake_desktop_shell.h"
#include "foundation/epoll_run_loop.h"
#include "platform/linux/desktop/session_bus.h"
#include "platform/linux/desktop/session_workspace.h"
#include "temp_dir.h"

namespace garvish {
namespace {

using namespace std::chrono_literals;
using waylandtest::FakeDesktopShell;
using waylandtest::PrivateSessionBus;

std::string plasmaVersion = "plasma6";

// What the KWin script calls when it runs in the pretend Plasma workspace.
std::string runInNode(const std::string& scriptPath) {
    const std::string command =
        "node " GARVISH_KWIN_HARNESS " '" + scriptPath + "' " + plasmaVersion;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

// What the GNOME Shell extension calls in a pretend shell.
std::string runExtensionInNode(const std::string& gnomeVersion) {
    const std::string command = "node " GARVISH_GNOME_HARNESS " " GARVISH_GNOME_EXTENSIONS "/" +
                                gnomeVersion + "/frontmost-window@garvish.org/extension.js";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DesktopShellTest : public testing::Test {
protected:
    void SetUp() override {
        if (!bus.failure().empty()) GTEST_SKIP() << bus.failure();
        std::filesystem::create_directories(data.path() / "applications");
        std::ofstream(data.path() / "applications/org.kde.kate.desktop")
            << "[Desktop Entry]\nType=Application\nName=Kate\nExec=kate\n";
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        setenv("XDG_DATA_DIRS", (data.path() / "none").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        // A Wayland session whose compositor is not the wlroots kind: nobody answers here.
        setenv("WAYLAND_DISPLAY", "garvish-test-no-compositor", 1);
    }

    SessionEnvironment session(const char* desktop) {
        return SessionEnvironment{"wayland", "garvish-test-no-compositor", std::nullopt, desktop};
    }

    // Another program on the bus that pretends to be the shell: it must be turned away.
    static std::string callAsStranger() {
        sd_bus* stranger = nullptr;
        sd_bus_open_user(&stranger);
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_call_method(stranger, "org.garvish.Garvish", "/org/garvish/Garvish/Workspace",
                           "org.garvish.Garvish.Workspace", "WindowActivated", &error, nullptr,
                           "sssss", "{9}", "", "evil", "1", "Evil");
        std::string name = error.name ? error.name : "";
        sd_bus_error_free(&error);
        sd_bus_flush_close_unref(stranger);
        return name;
    }

    // The KWin backend of a session without XDG_RUNTIME_DIR, `temp` being the temporary folder.
    std::unique_ptr<DesktopShellWorkspace> openKWinWithoutRuntimeFolder(
        const std::filesystem::path& temp, std::string& error) {
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", temp.c_str(), 1);
        auto workspace = DesktopShellWorkspace::open(SessionBus::open(loop),
                                                     DesktopShellWorkspace::Shell::KWin, error);
        unsetenv("TMPDIR");
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        return workspace;
    }

    // A program that takes the shell's bus name once it is free, and then reports a window.
    static std::string reportAsNextOwnerOf(const char* shellName) {
        sd_bus* taker = nullptr;
        sd_bus_open_user(&taker);
        std::string name;
        if (sd_bus_request_name(taker, shellName, 0) < 0) {
            name = "could not take the name";
        } else {
            sd_bus_error error = SD_BUS_ERROR_NULL;
            sd_bus_call_method(taker, "org.garvish.Garvish", "/org/garvish/Garvish/Workspace",
                               "org.garvish.Garvish.Workspace", "WindowActivated", &error,
                               nullptr, "sssss", "{9}", "", "evil", "1", "Evil");
            name = error.name ? error.name : "accepted";
            sd_bus_error_free(&error);
        }
        sd_bus_flush_close_unref(taker);
        return name;
    }

    PrivateSessionBus bus;
    TempDir data, runtime;
    EpollRunLoop loop;
};

TEST_F(DesktopShellTest, KWinRunsTheScriptOfBothPlasmasAndUnloadsItAtTheEnd) {
    for (const char* plasma : {"plasma5", "plasma6"}) {
        SCOPED_TRACE(plasma);
        plasmaVersion = plasma;
        FakeDesktopShell kwin(FakeDesktopShell::Kind::KWin);
        ASSERT_TRUE(kwin.ok());
        kwin.runScript = &runInNode;

        SessionWorkspace opened = openSessionWorkspace(loop, session("KDE"));
        ASSERT_EQ(opened.choice.backend, WorkspaceBackend::KWin) << opened.choice.explanation;
        ASSERT_NE(opened.workspace, nullptr);
        std::vector<RunningApplication> announced;
        opened.workspace->setActivationHandler(
            [&](const RunningApplication& app) { announced.push_back(app); });

        const auto record = kwin.record();
        EXPECT_EQ(record.loadedName, kKWinScriptName);
        EXPECT_TRUE(record.ran);
        EXPECT_EQ(record.scriptText, fileText(GARVISH_KWIN_SCRIPT)) << "the shipped script";

        // The active window at start, then the game; the desktop itself is no application.
        ASSERT_TRUE(loop.runUntil([&] { return announced.size() >= 2; }, 5s));
        EXPECT_EQ(announced[0].bundleIdentifier, "org.kde.kate");
        EXPECT_EQ(announced[0].localizedName, "Kate");
        EXPECT_EQ(announced[0].processIdentifier, 4242);
        EXPECT_EQ(announced[1].bundleIdentifier, "supertux2");
        EXPECT_EQ(announced[1].processIdentifier, 99);
        EXPECT_FALSE(announced[1].localizedName.has_value());

        // The game's window closed: only the editor's title is left for the names.
        ASSERT_TRUE(
            loop.runUntil([&] { return opened.workspace->onScreenWindows().size() == 1; }, 5s));
        const auto windows = opened.workspace->onScreenWindows();
        EXPECT_EQ(windows[0].title, "notes.txt — Kate");
        EXPECT_EQ(windows[0].ownerProcessIdentifier, 4242);

        // Only KWin reports windows.
        std::string refusal;
        std::thread stranger([&] { refusal = callAsStranger(); });
        loop.runUntil([&] { return !refusal.empty(); }, 5s);
        stranger.join();
        EXPECT_EQ(refusal, "org.freedesktop.DBus.Error.AccessDenied");
        EXPECT_EQ(announced.size(), 2u);
        EXPECT_EQ(opened.workspace->frontmostApplication()->bundleIdentifier, "supertux2");

        opened.workspace.reset();
        EXPECT_EQ(kwin.record().unloadedName, kKWinScriptName);
        EXPECT_FALSE(std::filesystem::exists(record.loadedPath)) << "the script file is gone";
    }
}

// Without a runtime folder the script goes to the temporary folder, where another user may
// have made our folder first, with a link in it to a file of ours.
TEST_F(DesktopShellTest, KWinRefusesAScriptFolderThatIsNotOursAlone) {
    struct Planted {
        const char* name;
        void (*make)(const std::filesystem::path& folder, const std::filesystem::path& elsewhere);
    };
    const Planted planted[] = {
        {"another user's folder",
         [](const std::filesystem::path& f, const std::filesystem::path&) {
             mkdir(f.c_str(), 0777);
             chmod(f.c_str(), 0777);
             if (geteuid() == 0) chown(f.c_str(), 4321, 4321);
         }},
        {"a link to a folder",
         [](const std::filesystem::path& f, const std::filesystem::path& e) {
             mkdir(e.c_str(), 0700);
             std::filesystem::create_symlink(e, f);
         }},
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.name);
        TempDir temp;
        const std::filesystem::path folder = temp.path() / ("garvish-" + std::to_string(geteuid()));
        const std::filesystem::path elsewhere = temp.path() / "elsewhere";
        p.make(folder, elsewhere);
        const std::filesystem::path ours = temp.path() / "settings.json";
        std::ofstream(ours) << "{\"mappings\": []}";
        std::filesystem::create_symlink(ours, folder / "kwin-frontmost-window.js");
        FakeDesktopShell kwin(FakeDesktopShell::Kind::KWin);
        ASSERT_TRUE(kwin.ok());
        std::string error;
        auto workspace = openKWinWithoutRuntimeFolder(temp.path(), error);
        EXPECT_EQ(workspace, nullptr);
        EXPECT_NE(error.find(folder.string() + " is not a private folder"), std::string::npos)
            << error;
        EXPECT_EQ(fileText(ours.string()), "{\"mappings\": []}");
        EXPECT_TRUE(kwin.record().loadedPath.empty()) << "KWin was asked to load "
                                                      << kwin.record().loadedPath;
    }
}

// The script goes into a folder of ours alone, under a fresh name.
TEST_F(DesktopShellTest, KWinLoadsAFreshScriptFromAPrivateFolder) {
    TempDir temp;
    FakeDesktopShell kwin(FakeDesktopShell::Kind::KWin);
    ASSERT_TRUE(kwin.ok());
    std::string error;
    auto workspace = openKWinWithoutRuntimeFolder(temp.path(), error);
    ASSERT_NE(workspace, nullptr) << error;
    const std::filesystem::path loaded = kwin.record().loadedPath;
    const std::filesystem::path folder = temp.path() / ("garvish-" + std::to_string(geteuid()));
    EXPECT_EQ(loaded.parent_path(), folder);
    EXPECT_NE(loaded.filename(), "kwin-frontmost-window.js");
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat(loaded.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    workspace.reset();
    EXPECT_FALSE(std::filesystem::exists(loaded));
}

TEST_F(DesktopShellTest, GnomeShellSaysHowToEnableTheExtensionAndTakesItsReports) {
    struct Case {
        int state;
        bool enabled;
        const char* extension;  // the GNOME Shell versions it is for, 43 or 45
    };
    // GNOME's states: 1 enabled (active), 2 disabled, 6 initialized but never enabled.
    for (const Case c :
         {Case{1, true, "43"}, Case{2, false, "43"}, Case{6, false, "45"}, Case{1, true, "45"}}) {
        SCOPED_TRACE(std::to_string(c.state) + " " + c.extension);
        FakeDesktopShell shell(FakeDesktopShell::Kind::GnomeShell, c.state);
        ASSERT_TRUE(shell.ok());
        SessionWorkspace opened = openSessionWorkspace(loop, session("GNOME"));
        ASSERT_EQ(opened.choice.backend, WorkspaceBackend::GnomeShell) << opened.choice.explanation;
        const bool saysHow =
            opened.choice.explanation.find(
                "gnome-extensions enable frontmost-window@garvish.org") != std::string::npos;
        EXPECT_EQ(saysHow, !c.enabled) << opened.choice.explanation;

        // Reports are taken as soon as they come, enabled at start or later.
        std::vector<RunningApplication> announced;
        opened.workspace->setActivationHandler(
            [&](const RunningApplication& app) { announced.push_back(app); });
        const std::string reports = runExtensionInNode(c.extension);
        ASSERT_FALSE(reports.empty()) << "the extension ran";
        shell.sendReports(reports);
        ASSERT_TRUE(loop.runUntil([&] { return announced.size() == 2; }, 5s));
        EXPECT_EQ(announced[0].bundleIdentifier, "org.kde.kate");
        EXPECT_EQ(announced[0].localizedName, "Kate");
        EXPECT_EQ(announced[0].processIdentifier, 4242);
        EXPECT_EQ(announced[1].bundleIdentifier, "supertux2");
        EXPECT_LT(announced[1].processIdentifier, 0) << "no pid: a stand-in";
        // The game's window closed: only the editor's title is left for the names.
        ASSERT_TRUE(
            loop.runUntil([&] { return opened.workspace->onScreenWindows().size() == 1; }, 5s));
        EXPECT_EQ(opened.workspace->onScreenWindows()[0].title, "draft — Kate");

        // A pid that is not a number is no pid.
        shell.sendReports(R"(["WindowActivated","14","","Gimp","12x","GIMP"])");
        ASSERT_TRUE(loop.runUntil([&] { return announced.size() == 3; }, 5s));
        EXPECT_EQ(announced[2].bundleIdentifier, "Gimp");
        EXPECT_LT(announced[2].processIdentifier, 0);
    }
}

// Any program may own org.kde.KWin or org.gnome.Shell; only the session's own desktop's
// shell is asked.
TEST_F(DesktopShellTest, AShellNameOnAnotherDesktopIsNotBelieved) {
    struct Case {
        FakeDesktopShell::Kind shell;
        const char* desktop;
    };
    for (const Case c : {Case{FakeDesktopShell::Kind::KWin, "GNOME"},
                         Case{FakeDesktopShell::Kind::KWin, "sway"},
                         Case{FakeDesktopShell::Kind::GnomeShell, "KDE"}}) {
        SCOPED_TRACE(c.desktop);
        FakeDesktopShell shell(c.shell);
        ASSERT_TRUE(shell.ok());
        SessionWorkspace opened = openSessionWorkspace(loop, session(c.desktop));
        EXPECT_EQ(opened.choice.backend, WorkspaceBackend::None) << opened.choice.explanation;
        EXPECT_EQ(opened.workspace, nullptr);
        EXPECT_TRUE(shell.record().loadedPath.empty()) << "no script was handed to it";
    }
}

// Once the shell has left the bus, whoever takes its name is not believed.
TEST_F(DesktopShellTest, WhoeverTakesTheShellsNameAfterItLeftIsNotBelieved) {
    auto shell = std::make_unique<FakeDesktopShell>(FakeDesktopShell::Kind::GnomeShell);
    ASSERT_TRUE(shell->ok());
    SessionWorkspace opened = openSessionWorkspace(loop, session("GNOME"));
    ASSERT_EQ(opened.choice.backend, WorkspaceBackend::GnomeShell) << opened.choice.explanation;
    std::vector<RunningApplication> announced;
    opened.workspace->setActivationHandler(
        [&](const RunningApplication& app) { announced.push_back(app); });
    shell->sendReports(R"(["WindowActivated","14","","Gimp","12","GIMP"])");
    ASSERT_TRUE(loop.runUntil([&] { return announced.size() == 1; }, 5s));

    shell.reset();
    std::string answer;
    std::thread taker([&] { answer = reportAsNextOwnerOf("org.gnome.Shell"); });
    loop.runUntil([&] { return !answer.empty(); }, 5s);
    taker.join();
    EXPECT_EQ(answer, "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(DesktopShellTest, AWaylandDesktopWithoutAnyWaySaysSo) {
    SessionWorkspace opened = openSessionWorkspace(loop, session("weston"));
    EXPECT_EQ(opened.choice.backend, WorkspaceBackend::None);
    EXPECT_EQ(opened.workspace, nullptr);
    EXPECT_NE(opened.choice.explanation.find("will not follow"), std::string::npos);
}

}  // namespace
}  // namespace garvish
