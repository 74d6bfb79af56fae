/*
 * Creates client windows through Xlib and writes the window and root properties from which a
 * test's subject reads the desktop's state. Each change ends with XSync, so the server has handled
 * it before the caller goes on. Call the other methods only when ok() is true, because they use
 * the connection without checking it.
 */
#include "x11_fake_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace garvish {

namespace {

Display* dpy(void* display) { return static_cast<Display*>(display); }

Atom atom(void* display, const char* name) { return XInternAtom(dpy(display), name, False); }

void setLongs(void* display, Window w, const char* property, Atom type,
              const std::vector<unsigned long>& values) {
    // With format 32 Xlib takes the data as an array of C long, 8 bytes each on 64-bit Linux,
    // hence the vector of unsigned long. PropModeReplace drops the former value, so a call sets
    // the whole list.
    XChangeProperty(dpy(display), w, atom(display, property), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    // Xlib buffers requests; without this round trip another connection could still read the old
    // value.
    XSync(dpy(display), False);
}

}  // namespace

FakeWindowManager::FakeWindowManager() : display_(XOpenDisplay(nullptr)) {}

FakeWindowManager::~FakeWindowManager() {
    if (display_) XCloseDisplay(dpy(display_));
}

FakeWindowManager::WindowId FakeWindowManager::client(long pid, const char* instance,
                                                      const char* windowClass, const char* title) {
    Display* d = dpy(display_);
    // The window is not mapped, so being hidden or shown is purely a matter of its properties
    // here.
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    if (pid) setLongs(display_, w, "_NET_WM_PID", XA_CARDINAL, {static_cast<unsigned long>(pid)});
    if (instance) {
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(windowClass)};
        XSetClassHint(d, w, &hint);
    }
    if (title) {
        // Format 8 counts bytes, so strlen() is the right length for UTF-8 too.
        XChangeProperty(d, w, atom(display_, "_NET_WM_NAME"), atom(display_, "UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                        static_cast<int>(std::strlen(title)));
    }
    XSync(d, False);
    return w;
}

void FakeWindowManager::activate(WindowId window) {
    setLongs(display_, DefaultRootWindow(dpy(display_)), "_NET_ACTIVE_WINDOW", XA_WINDOW, {window});
}

void FakeWindowManager::stack(const std::vector<WindowId>& windows) {
    setLongs(display_, DefaultRootWindow(dpy(display_)), "_NET_CLIENT_LIST_STACKING", XA_WINDOW,
             windows);
}

void FakeWindowManager::hide(WindowId window) {
    setLongs(display_, window, "_NET_WM_STATE", XA_ATOM,
             {static_cast<unsigned long>(atom(display_, "_NET_WM_STATE_HIDDEN"))});
}

}  // namespace garvish
