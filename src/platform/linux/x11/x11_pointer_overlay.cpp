/*
 * Shows a marker window on an X display and reports where the pointer is whenever it moves. The
 * windows and the motion source share one Connection, opened on first use and kept alive by
 * whoever still holds it. The run loop watches its file descriptor; drain() empties the event
 * queue into two flags, then rebuilds the windows if the compositing manager changed and lets the
 * source report the new position. No lock guards the shared state, so calls must not come from
 * several threads at once.
 */
#include "platform/linux/x11/x11_pointer_overlay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/linux/x11/overlay_raster.h"

namespace garvish {

namespace {

constexpr const char* kDomain = "Garvish.X11";

// Windows may vanish between requests; a BadWindow must not end the process, as Xlib's
// default handler would.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Words the failure for the user. A given name takes precedence over DISPLAY, just as it does when
// the display is opened.
std::string noDisplayReason(const std::optional<std::string>& name) {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland = (session && std::strcmp(session, "wayland") == 0) ||
                         std::getenv("WAYLAND_DISPLAY") != nullptr;
    const char* display = name ? name->c_str() : std::getenv("DISPLAY");
    if (!display || !*display)
        return wayland ? "this is a Wayland session and no XWayland display is set"
                       : "no X display is set (DISPLAY is empty)";
    return std::string("the X display \"") + display + "\" cannot be opened" +
           (wayland ? " (a Wayland session without XWayland)" : "");
}

// Shifts a component from 0..1 into the bits of `mask`.
unsigned long packComponent(double value, unsigned long mask) {
    // An empty mask has no lowest set bit, so the search below would never end.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The mask's bits must be adjacent. For mask 0xff0000 the shift is 16 and max is 255, so 0.5
    // becomes level 128 and the result is 0x800000.
    const unsigned long max = mask >> shift;
    const auto level = static_cast<unsigned long>(std::lround(std::clamp(value, 0.0, 1.0) * max));
    return (level << shift) & mask;
}

}  // namespace

class X11MarkerWindow;
class X11MotionSource;

// The state shared by the windows and the motion source. It owns the display and the watch, but
// source and windows are plain pointers: each object enters itself when constructed and removes
// itself when destroyed.
struct X11PointerOverlay::Connection {
    RunLoop& loop;
    Display* display = nullptr;
    Window root = 0;
    int xiOpcode = 0;
    bool xfixes = false;
    int xfixesEventBase = 0;
    Atom compositorSelection = 0;
    // 0 until the watch is set, so a connection given up halfway has nothing to unwatch.
    RunLoop::WatchId watch = 0;
    // True while a drain waits on the loop, which keeps it to one at a time.
    bool drainPosted = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    X11MotionSource* source = nullptr;
    std::set<X11MarkerWindow*> windows;

    explicit Connection(RunLoop& l) : loop(l) {}
    ~Connection() {
        *alive = false;
        // The loop must stop watching before the descriptor is closed, since its number could be
        // reused for another file.
        if (watch) loop.unwatch(watch);
        if (display) XCloseDisplay(display);
    }

    // Asks the server each time. Waiting for the reply can pull events into Xlib's queue, which is
    // why a drain may have to be scheduled afterwards.
    bool compositing() const { return XGetSelectionOwner(display, compositorSelection) != None; }

    void drain();
    // Events Xlib read while waiting for a reply stay in its queue and will not make the fd
    // readable again: they are handled on the loop's next pass.
    void scheduleDrainIfQueued(const std::shared_ptr<Connection>& self);
};

class X11MotionSource final : public PointerMotionSource {
public:
    // Takes the connection's single source slot but selects no events until setFollowing(true).
    X11MotionSource(std::shared_ptr<X11PointerOverlay::Connection> x, MotionHandler onMotion)
        : x_(std::move(x)), onMotion_(std::move(onMotion)) {
        x_->source = this;
    }
    ~X11MotionSource() override {
        // Deselects the events while the connection is still held; drain() then finds no source to
        // call.
        setFollowing(false);
        x_->source = nullptr;
    }

    void setFollowing(bool following) override {
        if (following == following_) return;
        following_ = following;
        // The same request starts and stops the motion events: a mask with no bit set deselects
        // them.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (following) XISetMask(bits, XI_RawMotion);
        XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
        XISelectEvents(x_->display, x_->root, &mask, 1);
        // Without the flush the request could sit in Xlib's buffer while the loop sleeps.
        XFlush(x_->display);
    }
    bool isFollowing() const override { return following_; }

    // Raw motion events carry device movement and not a screen position, so the position is asked
    // of the server in root coordinates.
    Result<Point> pointerLocation() override {
        Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(x_->display, x_->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                           &buttons))
            return Error{kDomain, 2, "the pointer is on another screen"};
        return Point{double(rootX), double(rootY)};
    }

    void moved() {
        // Motions read after following was switched off may still arrive here and are dropped.
        if (!following_ || !onMotion_) return;
        if (auto location = pointerLocation()) onMotion_(*location);
    }

private:
    std::shared_ptr<X11PointerOverlay::Connection> x_;
    MotionHandler onMotion_;
    bool following_ = false;
};

class X11MarkerWindow final : public OverlayWindow {
public:
    // The window starts unmapped at (0, 0); being in the set lets drain() reach it when the
    // compositor changes.
    X11MarkerWindow(std::shared_ptr<X11PointerOverlay::Connection> x, OverlayPicture picture)
        : x_(std::move(x)), picture_(std::move(picture)) {
        build();
        x_->windows.insert(this);
    }
    ~X11MarkerWindow() override {
        x_->windows.erase(this);
        if (window_) XDestroyWindow(x_->display, window_);
        XFlush(x_->display);
    }

    Size size() const override { return picture_.size; }

    void moveTo(Point origin) override {
        const int x = static_cast<int>(std::lround(origin.x));
        const int y = static_cast<int>(std::lround(origin.y));
        // Sub-pixel moves that round to the same place cost no request. A first move to (0, 0) may
        // return too, as the window was created there.
        if (x == x_pos_ && y == y_pos_) return;
        x_pos_ = x;
        y_pos_ = y;
        // One request moves it and keeps it above windows mapped since.
        XWindowChanges changes{};
        changes.x = x;
        changes.y = y;
        changes.stack_mode = Above;
        // The stacking change is sent only while the window is mapped; orderFront() raises it
        // otherwise.
        XConfigureWindow(x_->display, window_,
                         CWX | CWY | (mapped_ ? static_cast<unsigned>(CWStackMode) : 0u), &changes);
        XFlush(x_->display);
    }

    void orderFront() override {
        mapped_ = true;
        XMapRaised(x_->display, window_);
        XFlush(x_->display);
    }

    // Only hides the window: orderFront() can show it again, and the destructor destroys it.
    void close() override {
        mapped_ = false;
        XUnmapWindow(x_->display, window_);
        XFlush(x_->display);
    }

    // A compositing manager came or went: the window is made again in the other kind.
    void compositorChanged() {
        // One manager replacing another can notify without changing the kind, and then the window
        // stays.
        if (x_->compositing() == composited_) return;
        // The position, picture and mapped_ outlive the old window, so the new one appears in the
        // same place, and only if the old one was showing.
        XDestroyWindow(x_->display, window_);
        build();
        if (mapped_) XMapRaised(x_->display, window_);
        XFlush(x_->display);
    }

    bool ok() const { return window_ != 0; }

private:
    // Makes the window from the stored picture and position and leaves it unmapped. It overwrites
    // window_, so an earlier window must be destroyed first.
    void build() {
        Display* d = x_->display;
        const int screen = DefaultScreen(d);
        XVisualInfo argb{};
        // Translucency needs both a running compositing manager and a 32-bit visual; lacking
        // either, the window is opaque and shaped.
        composited_ = x_->compositing() && XMatchVisualInfo(d, screen, 32, TrueColor, &argb);
        Visual* visual = composited_ ? argb.visual : DefaultVisual(d, screen);
        const int depth = composited_ ? 32 : DefaultDepth(d, screen);
        const OverlayRaster raster =
            composited_ ? rasterizeTranslucent(picture_) : rasterizeOpaque(picture_);
        // X refuses windows and pixmaps with a side of 0, so an empty picture still gets one
        // pixel.
        const int w = std::max(1, raster.width), h = std::max(1, raster.height);

        XSetWindowAttributes attributes{};
        // The window manager neither frames nor places such a window.
        attributes.override_redirect = True;
        // Border and colormap must be given: their defaults come from the parent, and X rejects
        // that when the depth or visual differs.
        attributes.border_pixel = 0;
        attributes.colormap = composited_ ? XCreateColormap(d, x_->root, visual, AllocNone)
                                          : DefaultColormap(d, screen);
        // The picture is the window's background: the server repaints it by itself, so no
        // expose event ever wakes us.
        const Pixmap pixmap = XCreatePixmap(d, x_->root, w, h, depth);
        attributes.background_pixmap = pixmap;
        window_ = XCreateWindow(d, x_->root, x_pos_, y_pos_, w, h, 0, depth, InputOutput, visual,
                                CWOverrideRedirect | CWBorderPixel | CWColormap | CWBackPixmap,
                                &attributes);
        if (composited_) XFreeColormap(d, attributes.colormap);

        XImage* image = XCreateImage(d, visual, depth, ZPixmap, 0, nullptr, w, h, 32, 0);
        if (image) {
            // Xlib computes bytes_per_line when the image is created, so the buffer can only be
            // sized now. Zeroed memory leaves pixels outside the raster clear.
            image->data = static_cast<char*>(std::calloc(image->bytes_per_line, h));
            // The bits outside red, green and blue are alpha in a 32-bit visual.
            const unsigned long alphaMask =
                composited_
                    ? ~(visual->red_mask | visual->green_mask | visual->blue_mask) & 0xffffffffUL
                    : 0;
            for (int y = 0; y < raster.height; ++y)
                for (int x = 0; x < raster.width; ++x) {
                    // The components are already premultiplied, as compositing managers expect. In
                    // the opaque kind alphaMask is 0 and the alpha part adds nothing.
                    const auto& p = raster.at(x, y);
                    XPutPixel(image, x, y,
                              packComponent(p.red, visual->red_mask) |
                                  packComponent(p.green, visual->green_mask) |
                                  packComponent(p.blue, visual->blue_mask) |
                                  packComponent(p.alpha, alphaMask));
                }
            // A GC works only with drawables of its own depth, so it is made for the pixmap and
            // not for the root.
            GC gc = XCreateGC(d, pixmap, 0, nullptr);
            XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, w, h);
            XFreeGC(d, gc);
            XDestroyImage(image);  // frees the data too
        }
        XFreePixmap(d, pixmap);  // the window keeps its own reference

        // Clicks go through to the windows below.
        XShapeCombineRectangles(d, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        if (!composited_) {
            // Without compositing the window shows only the picture's opaque pixels.
            std::vector<XRectangle> runs;
            // Collects each row's runs of visible pixels: alphas 0 1 1 0 1 give one rectangle at x
            // 1 of width 2 and one at x 4 of width 1.
            for (int y = 0; y < raster.height; ++y)
                for (int x = 0; x < raster.width;) {
                    if (raster.at(x, y).alpha <= 0) {
                        ++x;
                        continue;
                    }
                    int end = x;
                    while (end < raster.width && raster.at(end, y).alpha > 0) ++end;
                    runs.push_back(XRectangle{static_cast<short>(x), static_cast<short>(y),
                                              static_cast<unsigned short>(end - x), 1});
                    x = end;
                }
            // YXBanded promises rectangles sorted by row and then by column, which the loops above
            // ensure; keep their order. With no runs the shape is empty and nothing shows.
            XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, runs.data(),
                                    static_cast<int>(runs.size()), ShapeSet, YXBanded);
        }

        // The casts are needed because XClassHint has non-const members; XSetClassHint only reads
        // them.
        XClassHint hint{const_cast<char*>("garvish-pointer-marker"), const_cast<char*>("Garvish")};
        XSetClassHint(d, window_, &hint);
        XStoreName(d, window_, "Pointer marker");
        const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
        const Atom dnd = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DND", False);
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, and Atom has
        // that size.
        XChangeProperty(d, window_, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dnd), 1);
    }

    std::shared_ptr<X11PointerOverlay::Connection> x_;
    // Kept so that build() can draw it again for the other kind of window.
    OverlayPicture picture_;
    Window window_ = 0;
    // The kind of the present window, which may lag behind the compositor until drain() runs.
    bool composited_ = false;
    bool mapped_ = false;
    int x_pos_ = 0;
    int y_pos_ = 0;
};

void X11PointerOverlay::Connection::drain() {
    bool moved = false, compositorChanged = false;
    // XPending reads what has arrived without blocking, whereas XNextEvent would block on an empty
    // queue.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // The extension and event type can be read without XGetEventData, so no cookie data has to
        // be freed.
        if (event.type == GenericEvent && event.xcookie.extension == xiOpcode) {
            if (event.xcookie.evtype == XI_RawMotion) moved = true;
        } else if (xfixes && event.type == xfixesEventBase + XFixesSelectionNotify) {
            compositorChanged = true;
        }
    }
    // Windows are rebuilt before the motion is reported, so the move goes to the new window. The
    // loop walks a copy and stays valid if the set changes.
    if (compositorChanged)
        for (X11MarkerWindow* window :
             std::vector<X11MarkerWindow*>(windows.begin(), windows.end()))
            window->compositorChanged();
    // However many motions were read at once, the pointer is asked and the marker moved once.
    if (moved && source) source->moved();
}

void X11PointerOverlay::Connection::scheduleDrainIfQueued(const std::shared_ptr<Connection>& self) {
    // XQLength counts only events already in memory and does not touch the connection.
    if (drainPosted || XQLength(display) == 0) return;
    drainPosted = true;
    // The posted task must not keep the connection alive after its last user is gone.
    std::weak_ptr<Connection> weak = self;
    loop.post([weak] {
        auto x = weak.lock();
        if (!x) return;
        // Cleared before draining so that the last step can post again if drain() itself caused
        // more events to be queued.
        x->drainPosted = false;
        x->drain();
        x->scheduleDrainIfQueued(x);
    });
}

// Opens nothing yet: a missing display is reported by the first make call.
X11PointerOverlay::X11PointerOverlay(RunLoop& loop, std::optional<std::string> displayName)
    : loop_(loop), displayName_(std::move(displayName)) {}

X11PointerOverlay::~X11PointerOverlay() = default;

Result<std::shared_ptr<X11PointerOverlay::Connection>> X11PointerOverlay::connection() {
    // The member is set only after the whole setup succeeds, so after a failure the next call
    // tries again from the start.
    if (connection_) return connection_;
    // The handler applies to the whole process and stays installed.
    XSetErrorHandler(ignoreXError);
    // For a null name Xlib uses DISPLAY.
    Display* display = XOpenDisplay(displayName_ ? displayName_->c_str() : nullptr);
    if (!display) return Error{kDomain, 1, noDisplayReason(displayName_)};
    auto x = std::make_shared<Connection>(loop_);
    // From here the Connection owns the display, so the error returns below close it.
    x->display = display;
    x->root = DefaultRootWindow(display);

    int event = 0, error = 0;
    // Passes in the version this client speaks and gets back the one the server supports. From 2.1
    // on, raw events also arrive while another client holds a grab.
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &x->xiOpcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 1))
        return Error{kDomain, 3, "the X server has no XInput 2.1 to follow the pointer"};
    if (!XShapeQueryExtension(display, &event, &error))
        return Error{kDomain, 4, "the X server has no Shape extension"};

    // Each screen has its own selection, _NET_WM_CM_S0 for screen 0, and whoever owns it is the
    // compositing manager.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    x->compositorSelection = XInternAtom(display, selection.c_str(), False);
    // Told when a compositing manager starts or stops, to change the window's kind.
    x->xfixes = XFixesQueryExtension(display, &x->xfixesEventBase, &error);
    // The three masks cover a new owner, a destroyed owner window and a closed client, so a
    // manager that crashes is noticed too. Without XFixes the window keeps the kind it was built
    // with.
    if (x->xfixes)
        XFixesSelectSelectionInput(display, x->root, x->compositorSelection,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    XFlush(display);

    // A strong pointer in the callback would keep the connection alive for as long as the loop
    // watches it, and the watch ends only in the connection's destructor.
    std::weak_ptr<Connection> weak = x;
    x->watch = loop_.watchFd(ConnectionNumber(display), [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->drain();
        self->scheduleDrainIfQueued(self);
    });
    connection_ = x;
    return connection_;
}

Result<std::unique_ptr<PointerMotionSource>> X11PointerOverlay::makeMotionSource(
    PointerMotionSource::MotionHandler onMotion) {
    auto x = connection();
    if (!x) return x.error();
    // There is one source slot; destroying the present source frees it for another.
    if (x.value()->source) return Error{kDomain, 5, "the pointer is already followed"};
    return std::unique_ptr<PointerMotionSource>(
        new X11MotionSource(x.value(), std::move(onMotion)));
}

// Unlike the source, several windows may exist at once, each with its own copy of the picture. A
// new window stays hidden until orderFront().
Result<std::unique_ptr<OverlayWindow>> X11PointerOverlay::makeOverlayWindow(
    const OverlayPicture& picture) {
    auto x = connection();
    if (!x) return x.error();
    auto window = std::make_unique<X11MarkerWindow>(x.value(), picture);
    if (!window->ok()) return Error{kDomain, 6, "the marker window cannot be made"};
    return std::unique_ptr<OverlayWindow>(std::move(window));
}

}  // namespace garvish
