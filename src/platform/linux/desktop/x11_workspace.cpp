/*
 * Answers from the X server's window properties which application is in front and which windows
 * are shown, and reports changes of the active window. Queries ask the server afresh. While a
 * handler is set, the root window's property changes arrive on the connection's fd and lead
 * through drainEvents() and activeWindowChanged() to the handler, which is called if the
 * application differs from lastAnnounced_. A query's wait for its reply can pull events into
 * Xlib's queue, so both queries end with scheduleDrainIfQueued().
 */
#include "platform/linux/desktop/x11_workspace.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>

#include "foundation/log.h"
#include "platform/linux/desktop/process_executable.h"

namespace garvish {

namespace {

// Windows come and go between our requests; a BadWindow answer must not end the process, as
// Xlib's default handler would.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// One property as raw items; empty when absent or of another type.
template <typename Item>
std::vector<Item> readProperty(Display* display, Window window, Atom property, Atom type,
                               long maxItems = 4096) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<Item> items;
    // The length counts 32-bit units, so the default admits 4096 windows or 16384 bytes of text,
    // and longer values are cut. A window that has vanished gives an error result and so an empty
    // list.
    if (XGetWindowProperty(display, window, property, 0, maxItems, False, type, &actualType,
                           &actualFormat, &count, &remaining, &data) != Success)
        return items;
    if (data && actualType == type) {
        // Format-32 items come back as longs whatever their real width.
        if (actualFormat == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) items.push_back(static_cast<Item>(longs[i]));
        } else if (actualFormat == 8) {
            items.assign(reinterpret_cast<const char*>(data),
                         reinterpret_cast<const char*>(data) + count);
        }
    }
    if (data) XFree(data);
    return items;
}

}  // namespace

struct X11Workspace::Connection {
    Display* display = nullptr;
    Window root = None;
    Atom netActiveWindow, netWmPid, netWmName, utf8String, netClientListStacking, netClientList,
        netWmState, netWmStateHidden, netWmWindowType, netWmWindowTypeDesktop;

    ~Connection() {
        if (display) XCloseDisplay(display);
    }

    std::optional<Window> activeWindow() const {
        auto windows = readProperty<Window>(display, root, netActiveWindow, XA_WINDOW, 1);
        if (windows.empty() || windows[0] == None) return std::nullopt;
        return windows[0];
    }

    pid_t pidOf(Window window) const {
        auto pids = readProperty<long>(display, window, netWmPid, XA_CARDINAL, 1);
        // 0 stands for unknown: the property is missing, not positive, or too large for a pid_t.
        return pids.empty() || pids[0] <= 0 || pids[0] > INT_MAX ? 0 : static_cast<pid_t>(pids[0]);
    }

    std::optional<std::string> titleOf(Window window) const {
        auto utf8 = readProperty<char>(display, window, netWmName, utf8String);
        if (!utf8.empty()) return std::string(utf8.begin(), utf8.end());
        auto legacy = readProperty<char>(display, window, XA_WM_NAME, XA_STRING);
        if (!legacy.empty()) return std::string(legacy.begin(), legacy.end());
        return std::nullopt;
    }

    // Leaves an argument untouched when its half of the hint is missing or empty, so callers pass
    // unset optionals. XGetClassHint allocates both strings, hence the frees.
    void classOf(Window window, std::optional<std::string>& instance,
                 std::optional<std::string>& windowClass) const {
        XClassHint hint{};
        if (!XGetClassHint(display, window, &hint)) return;
        if (hint.res_name && *hint.res_name) instance = hint.res_name;
        if (hint.res_class && *hint.res_class) windowClass = hint.res_class;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }

    // A window that sets neither property passes, since absence gives empty lists.
    bool isShownApplicationWindow(Window window) const {
        for (Atom state : readProperty<Atom>(display, window, netWmState, XA_ATOM, 64))
            if (state == netWmStateHidden) return false;
        for (Atom type : readProperty<Atom>(display, window, netWmWindowType, XA_ATOM, 16))
            if (type == netWmWindowTypeDesktop) return false;
        return true;
    }
};

std::unique_ptr<X11Workspace> X11Workspace::open(RunLoop& loop, const char* displayName) {
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    auto x = std::make_unique<Connection>();
    x->display = display;
    x->root = DefaultRootWindow(display);
    // False makes the server create missing atoms, so they can be compared even if no window
    // manager has defined them yet.
    auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    x->netActiveWindow = atom("_NET_ACTIVE_WINDOW");
    x->netWmPid = atom("_NET_WM_PID");
    x->netWmName = atom("_NET_WM_NAME");
    x->utf8String = atom("UTF8_STRING");
    x->netClientListStacking = atom("_NET_CLIENT_LIST_STACKING");
    x->netClientList = atom("_NET_CLIENT_LIST");
    x->netWmState = atom("_NET_WM_STATE");
    x->netWmStateHidden = atom("_NET_WM_STATE_HIDDEN");
    x->netWmWindowType = atom("_NET_WM_WINDOW_TYPE");
    x->netWmWindowTypeDesktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    return std::unique_ptr<X11Workspace>(new X11Workspace(loop, std::move(x)));
}

X11Workspace::X11Workspace(RunLoop& loop, std::unique_ptr<Connection> connection)
    : loop_(loop),
      x_(std::move(connection)),
      entries_(DesktopEntryIndex::standardFolders(), messagesLanguage()) {}

X11Workspace::~X11Workspace() {
    *alive_ = false;
    // Has to happen before x_ closes the display, so that the loop does not watch a closed fd or
    // call into this object.
    if (watch_) loop_.unwatch(watch_);
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    const auto window = x_->activeWindow();
    std::optional<RunningApplication> app;
    if (window) {
        RunningApplication found;
        found.processIdentifier = x_->pidOf(*window);
        found.executablePath = executableOfProcess(found.processIdentifier);
        std::optional<std::string> instance, windowClass;
        x_->classOf(*window, instance, windowClass);
        if (const DesktopEntry* entry =
                entries_.find(windowClass, instance, found.executablePath)) {
            found.bundleIdentifier = entry->id;
            found.localizedName = entry->name;
            found.bundlePath = entry->path.string();
        } else {
            // Without a desktop entry the class serves as the id, else the instance; it stays
            // unset when the window has neither.
            found.bundleIdentifier = windowClass ? windowClass : instance;
        }
        app = std::move(found);
    }
    scheduleDrainIfQueued();
    return app;
}

std::vector<WindowDescription> X11Workspace::onScreenWindows() {
    auto stack = readProperty<Window>(x_->display, x_->root, x_->netClientListStacking, XA_WINDOW);
    // A window manager without the stacking list may still offer the plain one, whose order need
    // not be the stacking.
    if (stack.empty())
        stack = readProperty<Window>(x_->display, x_->root, x_->netClientList, XA_WINDOW);
    std::vector<WindowDescription> windows;
    // The stacking list runs from bottom to top; the answer runs from front to back.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!x_->isShownApplicationWindow(*it)) continue;
        windows.push_back(WindowDescription{x_->pidOf(*it), x_->titleOf(*it)});
    }
    scheduleDrainIfQueued();
    return windows;
}

void X11Workspace::setActivationHandler(ActivationHandler handler) {
    handler_ = std::move(handler);
    if (handler_ && !watch_) {
        // The present application counts as known, so the handler first hears of a change.
        // Replacing one handler by another skips this branch and keeps the watch.
        lastAnnounced_ = frontmostApplication();
        XSelectInput(x_->display, x_->root, PropertyChangeMask);
        // XSelectInput is just buffered; without the flush the server might not learn of it before
        // the loop sleeps.
        XFlush(x_->display);
        watch_ = loop_.watchFd(ConnectionNumber(x_->display), [this] { drainEvents(); });
    } else if (!handler_ && watch_) {
        loop_.unwatch(watch_);
        watch_ = 0;
        XSelectInput(x_->display, x_->root, NoEventMask);
        XFlush(x_->display);
    }
}

// Events that Xlib read while waiting for a reply sit in its queue and will not make the fd
// readable again, so they are handled on the next pass of the loop.
void X11Workspace::scheduleDrainIfQueued() {
    // XQLength counts what is already read and does no I/O. One pending drain suffices, and with
    // no watch there is no one to report to.
    if (drainPosted_ || !watch_ || XQLength(x_->display) == 0) return;
    drainPosted_ = true;
    // The post may run after this object is gone; the weak pointer has then expired, and `this` is
    // not touched.
    std::weak_ptr<bool> alive = alive_;
    loop_.post([this, alive] {
        if (alive.expired()) return;
        // Cleared first, because drainEvents() can query again and may need to post another drain.
        drainPosted_ = false;
        drainEvents();
    });
}

void X11Workspace::drainEvents() {
    bool activeChanged = false;
    // XPending also reads from the socket, so the loop goes on until neither queue nor socket has
    // more. Five changes in a burst set one flag and cost one lookup.
    while (XPending(x_->display) > 0) {
        XEvent event;
        XNextEvent(x_->display, &event);
        if (event.type == PropertyNotify && event.xproperty.window == x_->root &&
            event.xproperty.atom == x_->netActiveWindow)
            activeChanged = true;
    }
    if (activeChanged) activeWindowChanged();
}

// The event says just that the property changed, so the active window is read anew and the latest
// state counts.
void X11Workspace::activeWindowChanged() {
    std::optional<RunningApplication> app = frontmostApplication();
    // Focus moving between two windows of one application is no activation; neither is a
    // moment with no active window (a desktop click, a window closing).
    if (!app || app == lastAnnounced_) return;
    lastAnnounced_ = app;
    if (handler_) handler_(*app);
}

}  // namespace garvish
