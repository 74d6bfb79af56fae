#include "linux_app/display_check.h"

// Before Xlib, whose None macro would clash with the backend's name.
#include "platform/linux/desktop/workspace_backend_choice.h"
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace garvish {

namespace {
bool waylandReachable() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return false;
    std::string path = name;
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool x11Reachable() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}
}  // namespace

bool waylandSession() { return waylandReachable(); }

bool windowManagerMinimizes(bool waylandSession) {
    if (!waylandSession) return true;
    const SessionEnvironment session = SessionEnvironment::fromProcess();
    for (const char* tiling : {"sway", "Hyprland", "river", "niri"})
        if (currentDesktopIs(session, tiling)) return false;
    return true;
}

bool displayReachable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string chosen = platform ? platform : "";
    if (chosen.rfind("xcb", 0) == 0) return x11Reachable();
    if (chosen.rfind("wayland", 0) == 0) return waylandReachable();
    if (!chosen.empty()) return true;  // offscreen, minimal, vnc: no display needed
    if (waylandReachable()) return true;
    if (x11Reachable()) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }
    return false;
}

}  // namespace garvish
