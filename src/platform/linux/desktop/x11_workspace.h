#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/run_loop.h"
#include "platform/linux/desktop/desktop_entries.h"
#include "platform/workspace.h"

namespace garvish {

// The desktop as an EWMH window manager on X11 describes it: the active window
// (_NET_ACTIVE_WINDOW), its process (_NET_WM_PID, /proc/PID/exe), its class (WM_CLASS) and
// the desktop entry that matches them; titles (_NET_WM_NAME) in stacking order
// (_NET_CLIENT_LIST_STACKING). Changes of the active window arrive as PropertyNotify events
// on the root window, read from the display's connection fd on the run loop.
class X11Workspace final : public Workspace {
public:
    // Null when no display can be opened (no $DISPLAY, or a Wayland-only session).
    static std::unique_ptr<X11Workspace> open(RunLoop& loop, const char* displayName = nullptr);
    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<WindowDescription> onScreenWindows() override;
    void setActivationHandler(ActivationHandler handler) override;

private:
    struct Connection;
    X11Workspace(RunLoop& loop, std::unique_ptr<Connection> connection);

    void drainEvents();
    void scheduleDrainIfQueued();
    void activeWindowChanged();

    RunLoop& loop_;
    std::unique_ptr<Connection> x_;
    ActivationHandler handler_;
    RunLoop::WatchId watch_ = 0;
    bool drainPosted_ = false;
    std::optional<RunningApplication> lastAnnounced_;
    DesktopEntryIndex entries_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace garvish
