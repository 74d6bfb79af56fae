#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/run_loop.h"
#include "platform/linux/desktop/reported_window_workspace.h"
#include "platform/linux/desktop/session_bus.h"
#include "platform/linux/desktop/window_report_service.h"
#include "platform/workspace.h"

namespace garvish {

// The D-Bus names of the desktop shells that can report windows.
inline constexpr const char* kKWinBusName = "org.kde.KWin";
inline constexpr const char* kGnomeShellBusName = "org.gnome.Shell";
// The name KWin knows our script by, so that a script left over by a crash is replaced.
inline constexpr const char* kKWinScriptName = "garvish-frontmost-window";

// Whether our GNOME Shell extension is installed and enabled (org.gnome.Shell.Extensions).
bool gnomeShellExtensionEnabled(SessionBus& bus, const char* uuid);

// The desktop as a shell that runs our code reports it: KWin with the script this program
// loads, or GNOME Shell with the extension the user enabled. Reports arrive at the window
// report service on the session bus; on KWin the script is unloaded again when this ends.
class DesktopShellWorkspace final : public Workspace {
public:
    enum class Shell { KWin, GnomeShell };

    // Null with `error` set when the bus or the shell refuses.
    static std::unique_ptr<DesktopShellWorkspace> open(std::unique_ptr<SessionBus> bus, Shell shell,
                                                       std::string& error);
    ~DesktopShellWorkspace() override;
    DesktopShellWorkspace(const DesktopShellWorkspace&) = delete;
    DesktopShellWorkspace& operator=(const DesktopShellWorkspace&) = delete;

    std::optional<RunningApplication> frontmostApplication() override {
        return reports_.frontmostApplication();
    }
    std::vector<WindowDescription> onScreenWindows() override { return reports_.onScreenWindows(); }
    void setActivationHandler(ActivationHandler handler) override {
        reports_.setActivationHandler(std::move(handler));
    }

private:
    DesktopShellWorkspace(std::unique_ptr<SessionBus> bus, Shell shell);
    bool loadKWinScript(std::string& error);
    void unloadKWinScript();

    std::unique_ptr<SessionBus> bus_;
    Shell shell_;
    ReportedWindowWorkspace reports_;
    std::unique_ptr<WindowReportService> service_;
    std::filesystem::path scriptFile_;
    bool scriptLoaded_ = false;
};

}  // namespace garvish
