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

}  // namespace garvish
