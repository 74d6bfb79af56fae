/*
 * Checks how a workspace backend is chosen from two inputs: the session's environment variables
 * and what the compositor offers. A table pairs combinations of both with the expected backend, a
 * piece of the explanation and the command for the user, and one test walks through it. Two
 * further tests cover the matching of desktop names and the reading of the variables from the
 * process.
 */
#include "platform/linux/desktop/workspace_backend_choice.h"

#include <gtest/gtest.h>

namespace garvish {
namespace {

// Sessions in the table are written by position: session type, Wayland socket, X display, current
// desktop. explanationMentions needs to be only a part of the explanation, so the rest of the
// wording may change freely.
struct Case {
    const char* what;
    SessionEnvironment session;
    CompositorOffers offers;
    WorkspaceBackend expected;
    const char* explanationMentions;
    // The empty default is compared as well, so a case that names no command also checks that none
    // is suggested.
    const char* userCommand = "";  // what the window asks the user to run, if anything
};

// Stands for a variable that is not set at all, as opposed to one set to an empty string; the
// table has cases for both.
std::optional<std::string> unset;

// Each constant names only what is offered; members left out keep their defaults.
const CompositorOffers kNothing{};
const CompositorOffers kWlroots{.foreignToplevelManager = true};
const CompositorOffers kKWin{.kwinScripting = true};
const CompositorOffers kGnomeEnabled{.gnomeShell = true, .gnomeExtensionEnabled = true};
// GNOME Shell runs but the extension is not enabled. The GNOME backend is still expected, together
// with the command that enables the extension.
const CompositorOffers kGnomeDisabled{.gnomeShell = true};
// Shows precedence: when everything is on offer, the result tells which rule wins.
const CompositorOffers kEverything{.foreignToplevelManager = true,
                                   .kwinScripting = true,
                                   .gnomeShell = true,
                                   .gnomeExtensionEnabled = true};

// The cases fix an order. An x11 session with DISPLAY gives X11 even when a Wayland socket is
// named. In a Wayland session the foreign toplevel manager comes before KWin and GNOME Shell, and
// those two count only if the current desktop names them. With none of these the result is None
// even though DISPLAY is set, because an X server inside a Wayland session knows only the X
// clients.
const Case kCases[] = {
    {"X11 session", {"x11", unset, ":0", "XFCE"}, kNothing, WorkspaceBackend::X11, ":0"},
    {"X11 session ignores a nested compositor's socket",
     {"x11", "wayland-1", ":0", "KDE"},
     kEverything,
     WorkspaceBackend::X11,
     "X11"},
    {"only DISPLAY set", {unset, unset, ":1", unset}, kNothing, WorkspaceBackend::X11, ":1"},
    {"tty session with DISPLAY (startx)",
     {"tty", unset, ":0", unset},
     kNothing,
     WorkspaceBackend::X11,
     "X11"},
    {"empty variables count as unset",
     {"", "", "", ""},
     kEverything,
     WorkspaceBackend::None,
     "No display"},
    {"X11 session without DISPLAY",
     {"x11", unset, unset, unset},
     kNothing,
     WorkspaceBackend::None,
     "No display"},
    {"sway",
     {"wayland", "wayland-1", ":0", "sway"},
     kWlroots,
     WorkspaceBackend::Wlroots,
     "wlr-foreign-toplevel-management"},
    {"Wayland socket without a session type",
     {unset, "wayland-0", unset, unset},
     kWlroots,
     WorkspaceBackend::Wlroots,
     "desktop unknown"},
    {"session type in capitals",
     {"Wayland", "wayland-0", unset, "Hyprland"},
     kWlroots,
     WorkspaceBackend::Wlroots,
     "Hyprland"},
    {"wlroots comes first",
     {"wayland", "wayland-0", ":0", "KDE"},
     kEverything,
     WorkspaceBackend::Wlroots,
     "wlr"},
    {"Plasma", {"wayland", "wayland-0", ":1", "KDE"}, kKWin, WorkspaceBackend::KWin, "KWin"},
    {"GNOME with the extension",
     {"wayland", "wayland-0", ":0", "ubuntu:GNOME"},
     kGnomeEnabled,
     WorkspaceBackend::GnomeShell,
     "frontmost-window@garvish.org"},
    {"GNOME without the extension says how to enable it",
     {"wayland", "wayland-0", ":0", "GNOME"},
     kGnomeDisabled,
     WorkspaceBackend::GnomeShell,
     "gnome-extensions enable frontmost-window@garvish.org",
     "gnome-extensions enable frontmost-window@garvish.org"},
    {"KWin's name on a GNOME desktop is not KWin",
     {"wayland", "wayland-0", ":0", "GNOME"},
     kKWin,
     WorkspaceBackend::None,
     "will not follow"},
    {"GNOME Shell's name on a KDE desktop is not GNOME Shell",
     {"wayland", "wayland-0", ":0", "KDE"},
     kGnomeEnabled,
     WorkspaceBackend::None,
     "will not follow"},
    {"KWin on an unnamed desktop is not believed",
     {"wayland", "wayland-0", ":0", unset},
     kKWin,
     WorkspaceBackend::None,
     "desktop unknown"},
    {"Wayland never falls back to Xwayland",
     {"wayland", "wayland-0", ":0", "weston"},
     kNothing,
     WorkspaceBackend::None,
     "desktop weston"},
    {"Wayland session type without a socket",
     {"wayland", unset, unset, "GNOME"},
     kNothing,
     WorkspaceBackend::None,
     "will not follow"},
};

TEST(WorkspaceBackendChoiceTest, ChoosesByTheSessionAndWhatTheCompositorOffers) {
    for (const Case& c : kCases) {
        // Names the row in a failure message, since all rows share the checks below.
        SCOPED_TRACE(c.what);
        const WorkspaceBackendChoice choice = chooseWorkspaceBackend(c.session, c.offers);
        // Comparing names instead of enum values makes a failure readable, and the std::string
        // makes it a comparison of contents.
        EXPECT_EQ(workspaceBackendName(choice.backend),
                  std::string(workspaceBackendName(c.expected)));
        EXPECT_NE(choice.explanation.find(c.explanationMentions), std::string::npos)
            << choice.explanation;
        EXPECT_EQ(choice.explanation.find('\n'), std::string::npos) << "one log line";
        EXPECT_EQ(choice.userCommand, c.userCommand);
    }
}

// The variable is a list separated by colons. An entry must match as a whole, but letter case is
// ignored: ubuntu:GNOME contains gnome, yet not GNOME-Classic. A session without a desktop does
// not match.
TEST(WorkspaceBackendChoiceTest, ReadsTheDesktopListOfXdgCurrentDesktop) {
    const SessionEnvironment session{"wayland", "wayland-0", unset, "ubuntu:GNOME"};
    EXPECT_TRUE(currentDesktopIs(session, "gnome"));
    EXPECT_TRUE(currentDesktopIs(session, "ubuntu"));
    EXPECT_FALSE(currentDesktopIs(session, "GNOME-Classic"));
    EXPECT_FALSE(currentDesktopIs(SessionEnvironment{}, "GNOME"));
}

TEST(WorkspaceBackendChoiceTest, ReadsTheProcessEnvironment) {
    // The last argument, 1, replaces a value inherited from whatever started the tests; 0 would
    // keep it.
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    setenv("WAYLAND_DISPLAY", "wayland-7", 1);
    // An empty DISPLAY and a removed XDG_CURRENT_DESKTOP are two ways of being absent, and both
    // must be read as no value.
    setenv("DISPLAY", "", 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    const SessionEnvironment session = SessionEnvironment::fromProcess();
    EXPECT_EQ(session.sessionType, "wayland");
    EXPECT_EQ(session.waylandDisplay, "wayland-7");
    EXPECT_FALSE(session.display.has_value());
    EXPECT_FALSE(session.currentDesktop.has_value());
}

}  // namespace
}  // namespace garvish
