#pragma once

// For the tests that bring garvish's window to the front in a real compositor: windows of
// another application that ask for an activation token as a launcher does, and garvish
// started as a user starts it, first and later.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace garvish::waylandtest {

class WindowActivation {
public:
    // `folder`: where garvish keeps its settings and the tokens are written.
    explicit WindowActivation(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // Ends every process it started.
    ~WindowActivation();

    // garvish --mapper-only as a native Wayland client of the compositor in WAYLAND_DISPLAY.
    pid_t startGarvish();
    // A later start with `token` (none: without one); its exit status, or -1 when it did not
    // end within a few seconds.
    int startAgain(const std::string& token);
    // A window of another application titled `title`, which asks for a token once it is
    // shown; the token, or "" when none came.
    std::string otherWindowWithToken(const std::string& title);

private:
    pid_t spawn(std::vector<std::string> argv, const std::string& output = {});

    std::filesystem::path folder_;
    std::vector<pid_t> started_;
    int windows_ = 0;
};

}  // namespace garvish::waylandtest
