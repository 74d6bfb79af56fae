#pragma once

#include <optional>
#include <string>

namespace garvish {

// Where the application in front can be learnt from.
enum class WorkspaceBackend {
    None,        // nothing follows the application in front
    X11,         // EWMH properties of an X11 window manager
    Wlroots,     // wlr-foreign-toplevel-management (sway, Hyprland, labwc, Wayfire, river)
    KWin,        // a KWin script that reports activated windows over D-Bus
    GnomeShell,  // the GNOME Shell extension that reports focused windows over D-Bus
};

const char* workspaceBackendName(WorkspaceBackend backend);

// The session as its environment variables describe it; an empty variable counts as unset.
struct SessionEnvironment {
    std::optional<std::string> sessionType;     // XDG_SESSION_TYPE
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> currentDesktop;  // XDG_CURRENT_DESKTOP, colon-separated

    static SessionEnvironment fromProcess();
};

// What the Wayland compositor and the session bus were found to offer.
struct CompositorOffers {
    bool foreignToplevelManager = false;  // the zwlr_foreign_toplevel_manager_v1 global
    bool kwinScripting = false;           // org.kde.KWin on the session bus
    bool gnomeShell = false;              // org.gnome.Shell on the session bus
    bool gnomeExtensionEnabled = false;   // our extension is enabled in GNOME Shell
};

struct WorkspaceBackendChoice {
    WorkspaceBackend backend = WorkspaceBackend::None;
    // One line for the log: which backend follows the application in front, or why none can
    // and what the user can do about it.
    std::string explanation;
    // The command that lets the chosen backend work, when the user has to run it first (the
    // GNOME Shell extension not yet enabled); empty when nothing is left to do.
    std::string userCommand;
};

// The X11 window manager on an X11 session (or when only DISPLAY is set); on Wayland the
// first of wlroots, KWin and GNOME Shell that the compositor offers, KWin only on a KDE
// desktop and GNOME Shell only on a GNOME one (XDG_CURRENT_DESKTOP). The X server of a
// Wayland session (Xwayland) only knows its own windows, so it is never used there.
WorkspaceBackendChoice chooseWorkspaceBackend(const SessionEnvironment& session,
                                              const CompositorOffers& offers);

// Whether the session is a Wayland one, so that the compositor is worth asking.
bool isWaylandSession(const SessionEnvironment& session);

// Whether XDG_CURRENT_DESKTOP names `desktop` (case-insensitive), e.g. "KDE" or "GNOME".
bool currentDesktopIs(const SessionEnvironment& session, const std::string& desktop);

// The extension's uuid, as `gnome-extensions enable` takes it.
inline constexpr const char* kGnomeShellExtensionUuid = "frontmost-window@garvish.org";

}  // namespace garvish
