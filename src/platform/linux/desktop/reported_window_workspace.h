#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/desktop/desktop_entries.h"
#include "platform/workspace.h"

namespace garvish {

// One window that the desktop shell reported active. Every field comes from outside and may
// be empty or wrong: an empty or unknown field only means less is known.
struct WindowReport {
    std::string windowId;      // the shell's id of the window, stable while it lives
    std::string desktopEntry;  // the shell's desktop file id, with or without ".desktop"
    std::string windowClass;   // the resource class (X11 WM_CLASS or the Wayland app_id)
    pid_t processIdentifier = 0;
    std::string title;
};

// The desktop as a shell script or extension reports it: the application of the window
// reported active last, and the titles of the windows reported so far, the most recent first.
// Shells that run our code (KWin, GNOME Shell) feed it through windowActivated().
class ReportedWindowWorkspace final : public Workspace {
public:
    // How many windows the title list keeps.
    static constexpr std::size_t kRememberedWindows = 64;

    ReportedWindowWorkspace();
    explicit ReportedWindowWorkspace(DesktopEntryIndex entries);

    std::optional<RunningApplication> frontmostApplication() override { return front_; }
    std::vector<WindowDescription> onScreenWindows() override;
    void setActivationHandler(ActivationHandler handler) override;

    // A window became active; announces its application if that is another one.
    void windowActivated(const WindowReport& report);
    // A window closed: its title leaves the list.
    void windowClosed(const std::string& windowId);

private:
    RunningApplication applicationOf(const WindowReport& report);
    pid_t owner(const WindowReport& report, const RunningApplication& app);

    struct SeenWindow {
        std::string windowId;
        pid_t owner;
        std::string windowClass;
        std::string title;
    };

    DesktopEntryIndex entries_;
    std::optional<RunningApplication> front_;
    std::deque<SeenWindow> windows_;
    std::map<std::string, pid_t> standIns_;
    ActivationHandler handler_;
};

}  // namespace garvish
