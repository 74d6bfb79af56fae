/*
 * Runs a headless sway for tests and starts child processes against it. The constructor writes a
 * config, launches sway through spawn and polls the private runtime folder until both the Wayland
 * and the IPC socket appear, or records a reason in failure_. The socket names found there are
 * what spawn later hands to test windows and to swaymsg. Windows are ended before the compositor,
 * and each child is reaped by whoever ends it.
 */
#include "sway_session.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace garvish::waylandtest {

namespace {

using namespace std::chrono_literals;

// sway refuses to run as root; a root test runs it as "nobody", whose sockets root reaches.
constexpr uid_t kNobody = 65534;

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The bound includes size() so that a trailing colon yields one empty folder and then ends.
    // For "/a::/b" the folders are "/a", "" (skipped) and "/b", where find returns npos and the
    // loop breaks.
    while (start <= rest.size()) {
        const std::size_t end = rest.find(':', start);
        const std::string folder = rest.substr(start, end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

SwaySession::SwaySession() {
    if (!onPath("sway") || !onPath("swaymsg")) {
        failure_ = "sway is not installed";
        return;
    }
    const auto& dir = runtime_.path();
    // sway gives up root before it creates its sockets here, so the folder must belong to that
    // user before the mode shuts out others.
    if (getuid() == 0 && chown(dir.c_str(), kNobody, kNobody) != 0) {
        failure_ = "cannot hand the runtime folder to nobody";
        return;
    }
    chmod(dir.c_str(), 0700);
    // Nothing but the windows: no bar, no Xwayland, no borders to confuse focus.
    std::ofstream(dir / "config") << "xwayland disable\ndefault_border none\n"
                                     "output * resolution 800x600\n";
    compositor_ = spawn({"sway", "-c", (dir / "config").string()}, true);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline &&
           (waylandDisplay_.empty() || ipcSocket_.empty())) {
        // With the error code, a folder that cannot be opened reads as empty instead of throwing.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            const std::string name = entry.path().filename().string();
            // libwayland puts a plain lock file named like the socket beside it; only the socket
            // counts.
            if (!entry.is_socket()) continue;
            if (name.starts_with("wayland-")) waylandDisplay_ = name;
            if (name.starts_with("sway-ipc.")) ipcSocket_ = entry.path().string();
        }
        int status = 0;
        if (waitpid(compositor_, &status, WNOHANG) == compositor_) {
            // Already reaped by this waitpid, so the destructor must not signal a pid that may be
            // reused.
            compositor_ = 0;
            failure_ = "sway ended at start (see its output above)";
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    if (waylandDisplay_.empty() || ipcSocket_.empty()) failure_ = "sway did not open its sockets";
}

SwaySession::~SwaySession() {
    // All are signalled before any is waited for, so they shut down side by side.
    for (pid_t window : windows_) ::kill(window, SIGTERM);
    for (pid_t window : windows_) waitpid(window, nullptr, 0);
    if (compositor_) {
        ::kill(compositor_, SIGTERM);
        waitpid(compositor_, nullptr, 0);
    }
}

// Returns in the parent only, with -1 when fork fails. The child exits with 126 if it cannot
// change user and 127 if the program cannot be run.
pid_t SwaySession::spawn(const std::vector<std::string>& argv, bool asCompositorUser) {
    const std::string runtime = runtime_.path().string();
    const std::string display = waylandDisplay_;
    const std::string ipc = ipcSocket_;
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: a clean session of its own.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WLR_BACKENDS", "headless", 1);
    setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
    setenv("WLR_RENDERER", "pixman", 1);
    unsetenv("DISPLAY");
    if (display.empty())
        unsetenv("WAYLAND_DISPLAY");
    else
        setenv("WAYLAND_DISPLAY", display.c_str(), 1);
    if (!ipc.empty()) setenv("SWAYSOCK", ipc.c_str(), 1);
    if (asCompositorUser && getuid() == 0) {
        setenv("HOME", runtime.c_str(), 1);
        // The user id goes last: without root, the groups could no longer be changed.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void SwaySession::kill() {
    if (!compositor_) return;
    ::kill(compositor_, SIGKILL);
    waitpid(compositor_, nullptr, 0);
    compositor_ = 0;
}

// True means the process was forked, not that its window is shown; callers wait for that
// themselves.
bool SwaySession::startWindow(const std::string& appId, const std::string& title) {
    const pid_t pid = spawn({GARVISH_TEST_TOPLEVEL, appId, title}, false);
    if (pid <= 0) return false;
    windows_.push_back(pid);
    return true;
}

bool SwaySession::command(const std::string& text) {
    const pid_t pid = spawn({"swaymsg", "-q", "-s", ipcSocket_, text}, false);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace garvish::waylandtest
