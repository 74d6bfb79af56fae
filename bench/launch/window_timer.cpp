// garvish-window-timer: how long a program takes from its start to its first visible window.
//   garvish-window-timer [--timeout MS] PROGRAM [ARGUMENT...]
// Starts PROGRAM on $DISPLAY and looks every millisecond for a viewable top-level window
// whose _NET_WM_PID is the program's process, at the top level or one level down (where a
// window manager's frame holds it). Prints the milliseconds from the fork to that moment,
// then ends the program (SIGTERM, SIGKILL after a second) and exits 0; exits 1 when no window
// came within the timeout (default 10 s) and 2 on bad arguments.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The process that owns `window` by its _NET_WM_PID, or 0.
long windowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Whether `window` or one of its children is a viewable window of `pid`.
bool shows(Display* display, Window window, Atom pidAtom, pid_t pid, int depth) {
    if (windowPid(display, window, pidAtom) == pid && viewable(display, window)) return true;
    if (depth == 0) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = shows(display, children[i], pidAtom, pid, depth - 1);
        if (children) XFree(children);
    }
    return found;
}

void end(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    long timeoutMs = 10000;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutMs = std::strtol(argv[2], nullptr, 10);
        first = 3;
    }
    if (first >= argc || timeoutMs <= 0) {
        std::fprintf(stderr, "usage: garvish-window-timer [--timeout MS] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "garvish-window-timer: cannot open the display\n");
        return 2;
    }
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(display);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (shows(display, root, pidAtom, pid, 2)) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            std::printf("%.1f\n", ms);
            end(pid);
            XCloseDisplay(display);
            return 0;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "garvish-window-timer: %s ended without a window\n", argv[first]);
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "garvish-window-timer: no window within %ld ms\n", timeoutMs);
    end(pid);
    XCloseDisplay(display);
    return 1;
}
