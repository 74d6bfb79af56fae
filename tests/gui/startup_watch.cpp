// Watches the X11 root window for startup-notification messages, as a launcher does, and
// prints each whole message on a line; ends after the first "remove" message, or with
// status 1 after the given seconds.
//   garvish-test-startup-watch SECONDS
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const int seconds = argc == 2 ? std::atoi(argv[1]) : 10;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    XSync(display, False);
    std::printf("watching\n");
    std::fflush(stdout);
    std::string message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage) continue;
        if (event.xclient.message_type == begin)
            message.clear();
        else if (event.xclient.message_type != more)
            continue;
        for (int i = 0; i < 20; ++i) {
            const char c = event.xclient.data.b[i];
            if (c != '\0') {
                message += c;
                continue;
            }
            std::printf("%s\n", message.c_str());
            std::fflush(stdout);
            if (message.rfind("remove:", 0) == 0) return 0;
            message.clear();
            break;
        }
    }
    return 1;
}
