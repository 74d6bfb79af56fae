/*
 * Opens a short-lived connection of its own to the X server, finds the CRTC behind the primary
 * output and works out the rate from the timings of its mode. When this gives no rate, the CRTCs
 * are tried in the server's order and the first with a rate wins. Whichever return is taken, the
 * unique pointers release what was obtained, the connection last.
 */
#include "platform/linux/x11/x11_display_refresh.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>

namespace garvish {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ResourcesFree {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct CrtcFree {
    void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
struct OutputFree {
    void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};

// Pixel clock over pixels per frame, blanking included: 148,500,000 / (2200 * 1125) = 60 Hz.
std::optional<double> rateOfMode(const XRRScreenResources& resources, RRMode mode) {
    for (int i = 0; i < resources.nmode; ++i) {
        const XRRModeInfo& info = resources.modes[i];
        if (info.id != mode) continue;
        double lines = info.vTotal;
        // Double scan sends each line twice, which halves the rate. Interlacing sends half the
        // lines in each pass, and the passes are what is counted.
        if (info.modeFlags & RR_DoubleScan) lines *= 2;
        if (info.modeFlags & RR_Interlace) lines /= 2;
        if (info.hTotal == 0 || lines == 0) return std::nullopt;
        return static_cast<double>(info.dotClock) / (static_cast<double>(info.hTotal) * lines);
    }
    return std::nullopt;
}

std::optional<double> rateOfCrtc(Display* display, XRRScreenResources* resources, RRCrtc crtc) {
    // An output that is switched off has no CRTC.
    if (crtc == None) return std::nullopt;
    std::unique_ptr<XRRCrtcInfo, CrtcFree> info(XRRGetCrtcInfo(display, resources, crtc));
    if (!info || info->mode == None) return std::nullopt;
    return rateOfMode(*resources, info->mode);
}

}  // namespace

std::optional<double> primaryDisplayRefreshRate() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return std::nullopt;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(name));
    if (!display) return std::nullopt;
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display.get(), &eventBase, &errorBase)) return std::nullopt;

    const Window root = DefaultRootWindow(display.get());
    std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
        XRRGetScreenResourcesCurrent(display.get(), root));
    if (!resources) return std::nullopt;

    // The primary output first; without one, the first output that shows something.
    const RROutput primary = XRRGetOutputPrimary(display.get(), root);
    if (primary != None) {
        std::unique_ptr<XRROutputInfo, OutputFree> output(
            XRRGetOutputInfo(display.get(), resources.get(), primary));
        if (output) {
            // A primary output without a usable mode falls through to the search below.
            if (auto rate = rateOfCrtc(display.get(), resources.get(), output->crtc)) return rate;
        }
    }
    for (int i = 0; i < resources->ncrtc; ++i) {
        if (auto rate = rateOfCrtc(display.get(), resources.get(), resources->crtcs[i]))
            return rate;
    }
    return std::nullopt;
}

}  // namespace garvish
