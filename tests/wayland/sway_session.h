#pragma once

// A real sway compositor on its headless backend, in a private runtime folder, with calls
// to start small client windows and to send sway commands.

#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace garvish::waylandtest {

class SwaySession {
public:
    SwaySession();
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // Empty when sway runs; otherwise why it does not (a reason to skip).
    const std::string& failure() const { return failure_; }

    // The compositor's socket name, for WAYLAND_DISPLAY; the folder is XDG_RUNTIME_DIR.
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    std::string runtimeDir() const { return runtime_.path().string(); }

    // Starts a window with this app_id and title; it ends with the session.
    bool startWindow(const std::string& appId, const std::string& title);
    // Runs one sway command through swaymsg; answers whether sway accepted it.
    bool command(const std::string& text);
    // Ends the compositor, as a crash would.
    void kill();

private:
    pid_t spawn(const std::vector<std::string>& argv, bool asCompositorUser);

    TempDir runtime_;
    std::string failure_;
    std::string waylandDisplay_;
    std::string ipcSocket_;
    pid_t compositor_ = 0;
    std::vector<pid_t> windows_;
};

}  // namespace garvish::waylandtest
