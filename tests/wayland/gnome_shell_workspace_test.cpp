// The GNOME Shell backend against a real gnome-shell --headless on private buses: garvish
// finds the installed extension disabled and says how to enable it, and the shell loads and
// enables the shipped extension.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_desktop_shell.h"
#include "foundation/epoll_run_loop.h"
#include "platform/linux/desktop/desktop_shell_workspace.h"
#include "platform/linux/desktop/session_workspace.h"
#include "temp_dir.h"

namespace garvish {
namespace {

using namespace std::chrono_literals;
using waylandtest::PrivateSessionBus;

constexpr const char* kSocket = "wayland-garvish-gnome";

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

// The major version of the installed GNOME Shell, 0 when there is none.
int shellVersion() {
    int major = 0;
    if (FILE* pipe = popen("gnome-shell --version 2>/dev/null", "r")) {
        if (std::fscanf(pipe, "GNOME Shell %d", &major) != 1) major = 0;
        pclose(pipe);
    }
    return major;
}

bool shellAnswers() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    const int r =
        sd_bus_call_method(bus, "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                           "GetExtensionInfo", nullptr, nullptr, "s", kGnomeShellExtensionUuid);
    sd_bus_flush_close_unref(bus);
    return r >= 0;
}

class GnomeShellWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        version = shellVersion();
        if (version < 43) GTEST_SKIP() << "GNOME Shell 43 or later is not installed";
        if (!session.failure().empty()) GTEST_SKIP() << session.failure();
        if (!system.failure().empty()) GTEST_SKIP() << system.failure();
        chmod(home.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const auto data = home.path() / ".local/share";
        // Installed for this user, not enabled.
        std::filesystem::create_directories(data / "gnome-shell/extensions");
        std::filesystem::copy(std::string(GARVISH_GNOME_EXTENSIONS) +
                                  (version >= 45 ? "/45/" : "/43/") + kGnomeShellExtensionUuid,
                              data / "gnome-shell/extensions" / kGnomeShellExtensionUuid);
        shell = spawn({"gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                       "800x600", "--wayland-display", kSocket});
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!shellAnswers() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        if (!shellAnswers()) GTEST_SKIP() << "gnome-shell --headless did not start here";
        setenv("WAYLAND_DISPLAY", kSocket, 1);
    }

    void TearDown() override { end(shell); }

    PrivateSessionBus session;
    // GNOME Shell will not start without a system bus to ask for logind.
    PrivateSessionBus system{"DBUS_SYSTEM_BUS_ADDRESS"};
    TempDir home;
    EpollRunLoop loop;
    int version = 0;
    pid_t shell = 0;
};

TEST_F(GnomeShellWorkspaceTest, SaysHowToEnableTheExtensionThatTheShellThenRuns) {
    SessionWorkspace opened =
        openSessionWorkspace(loop, SessionEnvironment{"wayland", kSocket, std::nullopt, "GNOME"});
    ASSERT_EQ(opened.choice.backend, WorkspaceBackend::GnomeShell) << opened.choice.explanation;
    EXPECT_NE(opened.choice.explanation.find("gnome-extensions enable " +
                                             std::string(kGnomeShellExtensionUuid)),
              std::string::npos)
        << opened.choice.explanation;

    // The shell's own call behind the Extensions app and `gnome-extensions enable`.
    {
        auto probe = SessionBus::open(loop);
        // Asked again while the shell is still starting up: extensions enabled before its
        // start has completed may wait for a change of the setting.
        auto enable = [&] {
            for (const char* method : {"DisableExtension", "EnableExtension"})
                sd_bus_call_method(probe->get(), "org.gnome.Shell", "/org/gnome/Shell",
                                   "org.gnome.Shell.Extensions", method, nullptr, nullptr, "s",
                                   kGnomeShellExtensionUuid);
        };
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        bool enabled = false;
        while (!enabled && std::chrono::steady_clock::now() < deadline) {
            enable();
            enabled = loop.runUntil(
                [&] { return gnomeShellExtensionEnabled(*probe, kGnomeShellExtensionUuid); }, 1s);
        }
        ASSERT_TRUE(enabled) << "the shell enables the extension: " << [] {
            std::string info;
            if (FILE* pipe = popen("gdbus call --session -d org.gnome.Shell -o "
                                   "/org/gnome/Shell -m "
                                   "org.gnome.Shell.Extensions.GetExtensionInfo "
                                   "frontmost-window@garvish.org 2>&1",
                                   "r")) {
                char buffer[512];
                while (std::fgets(buffer, sizeof buffer, pipe)) info += buffer;
                pclose(pipe);
            }
            return info;
        }();
    }
    // Enabled means the shell loaded the extension and ran its enable() without an error.
    // With no window it reports none. Real windows are not checked here: the headless shell
    // does not reliably give new windows the focus; the reports themselves are checked
    // against the pretend shell.
    EXPECT_EQ(opened.workspace->frontmostApplication(), std::nullopt);
}

}  // namespace
}  // namespace garvish
