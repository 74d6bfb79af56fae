#include "platform/linux/x11/x11_double_click_setting.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "platform/linux/x11/xsettings.h"

namespace garvish {

namespace {

// The settings manager may go away between finding it and reading its property; that must
// not end the process through Xlib's default error handler.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::optional<double> X11DoubleClickSetting::doubleClickSeconds() {
    const char* name = displayName_ ? displayName_->c_str() : std::getenv("DISPLAY");
    if (!name || !*name) return std::nullopt;
    Display* display = XOpenDisplay(name);
    if (!display) return std::nullopt;

    std::optional<double> seconds;
    const std::string selectionName = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, selectionName.c_str(), False);
    const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const Window manager = XGetSelectionOwner(display, selection);
    if (manager != None) {
        const auto previousHandler = XSetErrorHandler(ignoreXError);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Up to 256 KiB of settings; a manager publishes a few kilobytes.
        if (XGetWindowProperty(display, manager, property, 0, 65536, False, property, &type,
                               &format, &items, &remaining, &data) == Success &&
            data && format == 8) {
            const auto milliseconds =
                xsettingsInteger(std::span<const std::uint8_t>(data, items), "Net/DoubleClickTime");
            if (milliseconds) seconds = *milliseconds / 1000.0;
        }
        if (data) XFree(data);
        XSync(display, False);
        XSetErrorHandler(previousHandler);
    }
    XCloseDisplay(display);
    return seconds;
}

}  // namespace garvish
