#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/desktop/reported_window_workspace.h"
#include "platform/linux/desktop/session_bus.h"

struct sd_bus_slot;
struct sd_bus_message;

namespace garvish {

// The D-Bus object that the desktop shell's script or extension reports windows to.
//   bus name   org.garvish.Garvish
//   object     /org/garvish/Garvish/Workspace
//   interface  org.garvish.Garvish.Workspace
//     WindowActivated(s window, s desktopEntry, s windowClass, s pid, s title)
//     WindowClosed(s window)
// Every argument is a string because KWin scripts cannot choose D-Bus types; the pid is
// decimal text, empty or "0" when unknown.
inline constexpr const char* kWindowReportBusName = "org.garvish.Garvish";
inline constexpr const char* kWindowReportObjectPath = "/org/garvish/Garvish/Workspace";
inline constexpr const char* kWindowReportInterface = "org.garvish.Garvish.Workspace";

class WindowReportService {
public:
    // Exports the object and takes the bus name. Reports are taken only from whoever owns
    // `trustedService` (e.g. "org.kde.KWin"): any other program on the bus could otherwise
    // switch mappings at will. Null with `error` set when the bus refuses.
    static std::unique_ptr<WindowReportService> open(SessionBus& bus, std::string trustedService,
                                                     ReportedWindowWorkspace& target,
                                                     std::string& error);
    ~WindowReportService();
    WindowReportService(const WindowReportService&) = delete;
    WindowReportService& operator=(const WindowReportService&) = delete;

    // Reads a pid as the scripts send it: decimal digits only, else 0.
    static pid_t parseProcessIdentifier(const std::string& text);

private:
    WindowReportService(SessionBus& bus, std::string trustedService,
                        ReportedWindowWorkspace& target);
    bool fromTrustedSender(sd_bus_message* message) const;

    // The bus's callbacks, defined with the sd-bus types.
    struct Handlers;
    friend struct Handlers;

    SessionBus& bus_;
    std::string trustedService_;
    std::optional<std::string> trustedOwner_;
    ReportedWindowWorkspace& target_;
    sd_bus_slot* object_ = nullptr;
    sd_bus_slot* ownerMatch_ = nullptr;
    bool ownsName_ = false;
};

}  // namespace garvish
