#pragma once

// Plays an EWMH window manager on an X server for tests: creates client windows and sets
// the root properties a window manager keeps. Kept apart from the tests because Xlib's
// macros clash with GoogleTest's names.

#include <string>
#include <vector>

namespace garvish {

class FakeWindowManager {
public:
    using WindowId = unsigned long;

    FakeWindowManager();
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;
    bool ok() const { return display_ != nullptr; }

    // A client window with the given _NET_WM_PID (0: none), WM_CLASS (null: none) and
    // _NET_WM_NAME (null: none).
    WindowId client(long pid, const char* instance, const char* windowClass, const char* title);
    void activate(WindowId window);
    // Bottom to top, as window managers keep the list.
    void stack(const std::vector<WindowId>& windows);
    void hide(WindowId window);

private:
    void* display_;
};

}  // namespace garvish
