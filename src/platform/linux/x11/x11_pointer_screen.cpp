/*
 * Answers pointer and main-screen questions over one lazily opened X display. Each query first
 * calls connection(), which opens the display or returns null with openError_ set, and that stored
 * error then becomes the answer. Positions arrive in root-window pixels with y down, and are
 * turned into the global space with the area that mainArea() picks. That area is asked for again
 * on each call, so a changed monitor layout shows up in the next answer.
 */
#include "platform/linux/x11/x11_pointer_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>

namespace garvish {

namespace {

constexpr const char* kDomain = "Garvish.X11";

// Where the main screen lies on the root window (pixels, origin top left).
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace

// Owns the display: destroying it closes the connection to the X server.
struct X11PointerScreen::Connection {
    Display* display = nullptr;
    Window root = 0;
    bool hasRandR = false;

    ~Connection() {
        if (display) XCloseDisplay(display);
    }

    ScreenArea rootArea() const {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, root, &attributes)) return {};
        return {0, 0, attributes.width, attributes.height};
    }

    // The primary output's area, else the first output that shows something, else the root.
    ScreenArea mainArea() const {
        if (!hasRandR) return rootArea();
        // The "Current" call returns the server's known configuration without polling the hardware
        // for changes, which keeps frequent pointer queries cheap.
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        if (!resources) return rootArea();
        std::optional<ScreenArea> found;
        const auto areaOf = [&](RROutput output) -> std::optional<ScreenArea> {
            XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
            std::optional<ScreenArea> area;
            // A connected output that is switched off has no crtc, so it yields no area and the
            // search goes on.
            if (info && info->connection == RR_Connected && info->crtc) {
                if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, info->crtc)) {
                    if (crtc->width > 0 && crtc->height > 0)
                        area = ScreenArea{crtc->x, crtc->y, static_cast<int>(crtc->width),
                                          static_cast<int>(crtc->height)};
                    XRRFreeCrtcInfo(crtc);
                }
            }
            if (info) XRRFreeOutputInfo(info);
            return area;
        };
        if (const RROutput primary = XRRGetOutputPrimary(display, root)) found = areaOf(primary);
        // Runs only when no primary is set or the primary shows nothing.
        for (int i = 0; !found && i < resources->noutput; ++i)
            found = areaOf(resources->outputs[i]);
        // Freed only here because each areaOf call needs the resources.
        XRRFreeScreenResources(resources);
        return found.value_or(rootArea());
    }
};

X11PointerScreen::X11PointerScreen(std::optional<std::string> displayName)
    : displayName_(std::move(displayName)) {}

// Defaulted here, where Connection is complete, as unique_ptr must be able to delete it.
X11PointerScreen::~X11PointerScreen() = default;

// Both outcomes are kept: after a failed open, later calls return null at once and do not try
// again. Null always comes with openError_ set, which callers rely on when they dereference it.
X11PointerScreen::Connection* X11PointerScreen::connection() {
    if (connection_) return connection_.get();
    if (openError_) return nullptr;
    const char* name = displayName_ ? displayName_->c_str() : std::getenv("DISPLAY");
    if (!name || !*name) {
        openError_ = Error::errorWithDomainCodeDescription(
            kDomain, 1, "No X display: DISPLAY is not set (the pointer cannot be asked).");
        return nullptr;
    }
    Display* display = XOpenDisplay(name);
    if (!display) {
        openError_ = Error::errorWithDomainCodeDescription(
            kDomain, 1, std::string("Cannot open the X display \"") + name + "\".");
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->display = display;
    connection->root = DefaultRootWindow(display);
    int eventBase = 0, errorBase = 0;
    connection->hasRandR = XRRQueryExtension(display, &eventBase, &errorBase);
    connection_ = std::move(connection);
    return connection_.get();
}

Result<Point> X11PointerScreen::mouseLocation() {
    Connection* c = connection();
    if (!c) return *openError_;
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    // False means the pointer is not on this root's screen, so the coordinates would be
    // meaningless.
    if (!XQueryPointer(c->display, c->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                       &mask))
        return Error::errorWithDomainCodeDescription(kDomain, 2,
                                                     "The pointer is on another X screen.");
    // With a 1920x1080 main screen at x 1920, y 0, root position (2000, 100) becomes (80, 980).
    const ScreenArea main = c->mainArea();
    // Global space: origin at the main screen's bottom left, y upwards.
    return Point{static_cast<double>(rootX - main.x),
                 static_cast<double>(main.height - (rootY - main.y))};
}

Result<Rect> X11PointerScreen::mainScreenFrame() {
    Connection* c = connection();
    if (!c) return *openError_;
    const ScreenArea main = c->mainArea();
    return Rect{{0, 0}, {static_cast<double>(main.width), static_cast<double>(main.height)}};
}

Result<std::uint32_t> X11PointerScreen::pressedMouseButtons() {
    Connection* c = connection();
    if (!c) return *openError_;
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(c->display, c->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    // X numbers the middle button 2 and the right one 3.
    std::uint32_t buttons = 0;
    // The right and middle buttons swap places: left and right held give 3, middle alone gives 4.
    if (mask & Button1Mask) buttons |= 1u << 0;
    if (mask & Button3Mask) buttons |= 1u << 1;
    if (mask & Button2Mask) buttons |= 1u << 2;
    return buttons;
}

}  // namespace garvish
