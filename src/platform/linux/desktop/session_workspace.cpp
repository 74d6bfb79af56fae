/*
 * Picks how to follow the application in front by probing the session, choosing a backend and
 * opening it. On Wayland the wlroots connection is tried first, and the session bus is opened only
 * when that yields nothing; the findings collect in `offers`, from which chooseWorkspaceBackend()
 * decides. What the probes opened stays in locals and is moved into the chosen workspace, or
 * closed on return. An X11 or desktop shell backend that fails to open turns the choice into None,
 * with an explanation for the user.
 */
#include "platform/linux/desktop/session_workspace.h"

#include "platform/linux/desktop/desktop_shell_workspace.h"
#include "platform/linux/desktop/session_bus.h"
#include "platform/linux/desktop/wlr_toplevel_workspace.h"
#include "platform/linux/desktop/x11_workspace.h"

namespace garvish {

namespace {

const char* kNotFollowing = "; the mapping will not follow the application in front.";

}  // namespace

SessionWorkspace openSessionWorkspace(RunLoop& loop, const SessionEnvironment& session) {
    SessionWorkspace opened;
    CompositorOffers offers;
    std::unique_ptr<WlrToplevelWorkspace> wlroots;
    std::unique_ptr<SessionBus> bus;
    // Asked in order of preference, and only as far as needed.
    if (isWaylandSession(session)) {
        wlroots = WlrToplevelWorkspace::open(loop);
        offers.foreignToplevelManager = wlroots != nullptr;
        if (!wlroots && (bus = SessionBus::open(loop))) {
            // Each shell is asked for only on its own desktop.
            offers.kwinScripting = currentDesktopIs(session, "KDE") &&
                                   bus->nameOwner(kKWinBusName).has_value();
            // KWin is settled first, so no more than one of the two shells is ever offered.
            offers.gnomeShell = !offers.kwinScripting && currentDesktopIs(session, "GNOME") &&
                                bus->nameOwner(kGnomeShellBusName).has_value();
            if (offers.gnomeShell)
                offers.gnomeExtensionEnabled =
                    gnomeShellExtensionEnabled(*bus, kGnomeShellExtensionUuid);
        }
    }
    opened.choice = chooseWorkspaceBackend(session, offers);
    std::string error;
    switch (opened.choice.backend) {
        case WorkspaceBackend::X11:
            opened.workspace = X11Workspace::open(loop);
            // The message dereferences session.display, so X11 must be chosen only for a session
            // that has one.
            if (!opened.workspace)
                opened.choice = {
                    WorkspaceBackend::None,
                    "No X display could be opened on DISPLAY " + *session.display + kNotFollowing};
            break;
        case WorkspaceBackend::Wlroots:
            opened.workspace = std::move(wlroots);
            break;
        case WorkspaceBackend::KWin:
        case WorkspaceBackend::GnomeShell:
            // Hands over the bus connection that answered the probes; `bus` is empty afterwards.
            opened.workspace =
                DesktopShellWorkspace::open(std::move(bus),
                                            opened.choice.backend == WorkspaceBackend::KWin
                                                ? DesktopShellWorkspace::Shell::KWin
                                                : DesktopShellWorkspace::Shell::GnomeShell,
                                            error);
            // The new choice is built in full before it is assigned, so workspaceBackendName()
            // still sees the backend that failed, not None.
            if (!opened.workspace)
                opened.choice = {WorkspaceBackend::None,
                                 std::string(workspaceBackendName(opened.choice.backend)) +
                                     " cannot tell the application in front (" + error + ")" +
                                     kNotFollowing};
            break;
        case WorkspaceBackend::None:
            break;
    }
    return opened;
}

}  // namespace garvish
