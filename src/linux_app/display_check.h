#pragma once

namespace garvish {

// Whether a window system the Qt platform plugin can use answers: a Wayland compositor's
// socket or an X server, tried before QApplication so that a missing display is a clear
// message instead of an abort inside the plugin. Where only X answers in a Wayland
// session, Qt is pointed at X. A non-graphical QT_QPA_PLATFORM (offscreen, for tests)
// counts as reachable.
bool displayReachable();

// Whether the session is a Wayland one (its compositor answers), whichever platform Qt
// uses: under XWayland too the X server sees the pointer only over X windows.
bool waylandSession();

// Whether the window manager minimizes windows: the tiling Wayland compositors (sway,
// Hyprland, river, niri) ignore a request to; X11 window managers, GNOME and Plasma do not.
// The X server of such a session (XWayland) cannot minimize either. `waylandSession` as
// waylandSession() answered it.
bool windowManagerMinimizes(bool waylandSession);

}  // namespace garvish
