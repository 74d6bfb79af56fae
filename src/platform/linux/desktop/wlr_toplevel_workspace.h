#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/run_loop.h"
#include "platform/linux/desktop/desktop_entries.h"
#include "platform/workspace.h"

namespace garvish {

// The desktop as a wlroots compositor (sway, Hyprland, labwc, Wayfire, river) describes it
// through wlr-foreign-toplevel-management: every toplevel's app_id, title and states. The
// application in front is the one whose toplevel was activated last. Events are read from the
// Wayland connection's fd on the run loop, so nothing runs while nothing changes.
//
// The protocol tells no process ids. Each app_id gets a stable negative stand-in instead, so
// that windows still belong to their application; it never names a real process.
class WlrToplevelWorkspace final : public Workspace {
public:
    // Null when no Wayland compositor answers on `displayName` (null: $WAYLAND_DISPLAY) or
    // it does not offer the toplevel manager.
    static std::unique_ptr<WlrToplevelWorkspace> open(RunLoop& loop,
                                                      const char* displayName = nullptr);
    ~WlrToplevelWorkspace() override;
    WlrToplevelWorkspace(const WlrToplevelWorkspace&) = delete;
    WlrToplevelWorkspace& operator=(const WlrToplevelWorkspace&) = delete;

    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<WindowDescription> onScreenWindows() override;
    void setActivationHandler(ActivationHandler handler) override;

    // The protocol's callbacks; not for callers.
    struct Connection;
    struct Toplevel;
    void toplevelCreated(void* handle);
    void toplevelDone(Toplevel& toplevel);
    void toplevelClosed(Toplevel& toplevel);
    void managerFinished();

private:
    WlrToplevelWorkspace(RunLoop& loop, std::unique_ptr<Connection> connection);

    void dispatch();
    const Toplevel* frontToplevel() const;
    RunningApplication applicationOf(const std::string& appId);
    pid_t standInProcess(const std::string& appId);

    RunLoop& loop_;
    std::unique_ptr<Connection> wl_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::uint64_t activations_ = 0;
    std::map<std::string, pid_t> standIns_;
    ActivationHandler handler_;
    RunLoop::WatchId watch_ = 0;
    std::optional<RunningApplication> lastAnnounced_;
    DesktopEntryIndex entries_;
};

}  // namespace garvish
