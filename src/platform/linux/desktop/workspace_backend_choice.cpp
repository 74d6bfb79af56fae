/*
 * Decides from the environment variables and the offers found which backend can follow the
 * application in front, and words the reason for the log. The session type is settled first: an
 * X11 session depends on DISPLAY, a Wayland session on the offers, with the desktop's name as a
 * check on what the bus claims. Apart from fromProcess(), which reads the environment, the
 * functions work on their arguments and ask neither the compositor nor the bus.
 */
#include "platform/linux/desktop/workspace_backend_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace garvish {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// A SessionEnvironment filled in by hand may hold an empty string, which variable() would have
// turned into nullopt; both count as unset.
bool set(const std::optional<std::string>& value) { return value && !value->empty(); }

std::string lowercased(std::string_view text) {
    std::string result(text);
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold
    // for bytes above 127, hence the unsigned char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string desktopLabel(const SessionEnvironment& session) {
    return set(session.currentDesktop) ? *session.currentDesktop : std::string("unknown");
}

}  // namespace

const char* workspaceBackendName(WorkspaceBackend backend) {
    switch (backend) {
        case WorkspaceBackend::None:
            return "none";
        case WorkspaceBackend::X11:
            return "X11";
        case WorkspaceBackend::Wlroots:
            return "wlroots";
        case WorkspaceBackend::KWin:
            return "KWin";
        case WorkspaceBackend::GnomeShell:
            return "GNOME Shell";
    }
    return "none";
}

SessionEnvironment SessionEnvironment::fromProcess() {
    // The order must follow the struct's fields: all four have one type, so a swap would compile
    // unnoticed.
    return SessionEnvironment{variable("XDG_SESSION_TYPE"), variable("WAYLAND_DISPLAY"),
                              variable("DISPLAY"), variable("XDG_CURRENT_DESKTOP")};
}

// Type "wayland" suffices by itself; type "tty" or none counts if WAYLAND_DISPLAY is set; "x11"
// does not count even then.
bool isWaylandSession(const SessionEnvironment& session) {
    const std::string type = set(session.sessionType) ? lowercased(*session.sessionType) : "";
    if (type == "wayland") return true;
    // A session started outside a display manager often has no type: the compositor's socket
    // tells. An X11 session that happens to carry a Wayland socket (a nested compositor) is
    // still an X11 session.
    return type != "x11" && set(session.waylandDisplay);
}

bool currentDesktopIs(const SessionEnvironment& session, const std::string& desktop) {
    if (!set(session.currentDesktop)) return false;
    const std::string wanted = lowercased(desktop);
    std::string_view rest = *session.currentDesktop;
    // Compares whole segments. For "ubuntu:GNOME" the first colon is at 6, "ubuntu" does not
    // match, and removing 7 characters leaves "GNOME". There find() gives npos, so substr takes
    // all of the rest, which matches "gnome" after lowercasing.
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        if (lowercased(rest.substr(0, colon)) == wanted) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

WorkspaceBackendChoice chooseWorkspaceBackend(const SessionEnvironment& session,
                                              const CompositorOffers& offers) {
    // DISPLAY is looked at in this branch alone: a Wayland session without a usable offer ends in
    // None even when DISPLAY is set.
    if (!isWaylandSession(session)) {
        if (set(session.display))
            return {WorkspaceBackend::X11,
                    "The mapping follows the application in front through the X11 window "
                    "manager (DISPLAY " +
                        *session.display + ")."};
        return {WorkspaceBackend::None,
                "No display is reachable (neither WAYLAND_DISPLAY nor DISPLAY is set); the "
                "mapping will not follow the application in front."};
    }
    if (offers.foreignToplevelManager)
        return {WorkspaceBackend::Wlroots,
                "The mapping follows the application in front through the Wayland "
                "compositor's wlr-foreign-toplevel-management (desktop " +
                    desktopLabel(session) + ")."};
    // A name on the bus is only believed on the desktop it belongs to: any program may take
    // org.kde.KWin on a GNOME session.
    const bool kde = currentDesktopIs(session, "KDE");
    const bool gnome = currentDesktopIs(session, "GNOME");
    // With both names on the bus the desktop decides: "ubuntu:GNOME" passes over this branch and
    // reaches GNOME Shell below.
    if (offers.kwinScripting && kde)
        return {WorkspaceBackend::KWin,
                "The mapping follows the application in front through a KWin script (desktop " +
                    desktopLabel(session) + ")."};
    if (offers.gnomeShell && gnome) {
        if (offers.gnomeExtensionEnabled)
            return {WorkspaceBackend::GnomeShell,
                    "The mapping follows the application in front through the GNOME Shell "
                    "extension " +
                        std::string(kGnomeShellExtensionUuid) + "."};
        // Listening anyway: the extension starts reporting as soon as the user enables it.
        return {WorkspaceBackend::GnomeShell,
                "The GNOME Shell extension that tells the application in front is not enabled; "
                "the mapping will follow the application in front once it is: "
                "gnome-extensions enable " +
                    std::string(kGnomeShellExtensionUuid),
                "gnome-extensions enable " + std::string(kGnomeShellExtensionUuid)};
    }
    return {WorkspaceBackend::None,
            "The Wayland compositor (desktop " + desktopLabel(session) +
                ") offers neither wlr-foreign-toplevel-management, KWin scripting nor GNOME "
                "Shell; the mapping will not follow the application in front."};
}

}  // namespace garvish
