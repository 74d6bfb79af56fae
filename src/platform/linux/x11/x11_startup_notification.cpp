#include "platform/linux/x11/x11_startup_notification.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace garvish {

std::string startupRemoveMessage(std::string_view startupId) {
    std::string message = "remove: ID=\"";
    for (const char c : startupId) {
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    return message;
}

bool completeX11StartupNotification(std::string_view startupId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    // The protocol names a window of the sender in every message; an unmapped one will do.
    const Window sender = XCreateSimpleWindow(display, root, -100, -100, 1, 1, 0, 0, 0);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // The text with its terminating NUL, 20 bytes a message, the first as the beginning.
    const std::string text = startupRemoveMessage(startupId);
    const std::size_t length = text.size() + 1;
    for (std::size_t offset = 0; offset < length; offset += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = sender;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, text.c_str() + offset,
                    std::min<std::size_t>(20, length - offset));
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    XDestroyWindow(display, sender);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

}  // namespace garvish
