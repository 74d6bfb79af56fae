/*
 * Translates keyboard, mouse and scroll events into lists of kernel input events, without touching
 * a device itself. Each public call returns its own list, empty when there is nothing to send.
 * Mouse motion goes through move, which uses place when a desktop is known and relative motion
 * otherwise. The pressed buttons, last location, last absolute position and scroll remainders
 * carry over between calls, so events have to be passed in the order they happen.
 */
#include "platform/linux/uinput_event_translator.h"

#include <linux/input.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/log.h"
#include "platform/linux/linux_key_codes.h"
#include "platform/linux/uinput_device_description.h"

namespace garvish {

namespace {

std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A position along one absolute axis of `range` units laid over `extent` pixels.
std::int32_t toAxis(double pixels, double extent, std::int32_t range) {
    // Maps the first pixel to 0 and the last to range - 1: with 3840 pixels over 1920 units, pixel
    // 3839 gives 1919. An extent of exactly one pixel would divide by zero, so it uses a scale of
    // 1.
    const double scale = extent > 1 ? (range - 1) / (extent - 1) : 1.0;
    const double units = std::round(pixels * scale);
    // Clamped while still a double, since converting one that does not fit the integer is
    // undefined. Positions off the desktop end at its edge.
    return static_cast<std::int32_t>(std::clamp(units, 0.0, static_cast<double>(range - 1)));
}

void syn(std::vector<UinputEvent>& out, UinputTarget device) {
    out.push_back({device, EV_SYN, SYN_REPORT, 0});
}

}  // namespace

// At least one unit per axis, so that range - 1 in toAxis is not below the clamp's lower bound of
// 0.
UinputEventTranslator::UinputEventTranslator(PointerScreen& screen, std::int32_t pointerRangeWidth,
                                             std::int32_t pointerRangeHeight)
    : screen_(screen),
      rangeWidth_(std::max(pointerRangeWidth, 1)),
      rangeHeight_(std::max(pointerRangeHeight, 1)) {}

std::vector<UinputEvent> UinputEventTranslator::keyboard(const KeyboardEvent& event) {
    std::vector<UinputEvent> out;
    const auto code = linuxKeyCodeForVirtualKeyCode(event.virtualKeyCode);
    if (!code) {
        logf(LogLevel::Warning, "Key code 0x%x has no Linux key; not posted.",
             event.virtualKeyCode);
        return out;
    }
    out.push_back({UinputTarget::KeyboardAndMouse, EV_KEY, *code, event.keyDown ? 1 : 0});
    syn(out, UinputTarget::KeyboardAndMouse);
    return out;
}

std::vector<UinputEvent> UinputEventTranslator::mouse(const MouseEvent& event) {
    std::vector<UinputEvent> out;
    // Button events record their location too, but do not move the pointer there.
    lastLocation_ = event.location;
    if (isMouseMotion(event.type)) {
        move(out, event);
        return out;
    }
    const bool down = isMouseDown(event.type);
    if (!down && !isMouseUp(event.type)) return out;
    const auto buttons = linuxMouseButtons();
    if (event.button >= buttons.size()) {
        logf(LogLevel::Warning, "Mouse button %u has no Linux button; not posted.", event.button);
        return out;
    }
    out.push_back({UinputTarget::KeyboardAndMouse, EV_KEY, buttons[event.button], down ? 1 : 0});
    syn(out, UinputTarget::KeyboardAndMouse);
    if (down)
        pressed_.insert(event.button);
    else
        pressed_.erase(event.button);
    return out;
}

void UinputEventTranslator::move(std::vector<UinputEvent>& out, const MouseEvent& event) {
    const auto desktop = screen_.desktopFrame();
    const Rect* frame = desktop.valueIfAny();
    // Clamping would pass NaN on to the integer conversion, so an event whose location is not
    // finite falls through to its deltas.
    if (frame && frame->size.width >= 1 && frame->size.height >= 1 &&
        std::isfinite(event.location.x) && std::isfinite(event.location.y)) {
        place(out, event.location, *frame);
        return;
    }
    // No desktop to lay the absolute range over: move by the deltas instead, once per frame
    // (the dragged events that follow a moved event repeat its motion).
    if (event.type != MouseEventType::MouseMoved || (event.deltaX == 0 && event.deltaY == 0))
        return;
    if (event.deltaX != 0)
        out.push_back({UinputTarget::KeyboardAndMouse, EV_REL, REL_X, clampToInt32(event.deltaX)});
    if (event.deltaY != 0)
        out.push_back({UinputTarget::KeyboardAndMouse, EV_REL, REL_Y, clampToInt32(event.deltaY)});
    syn(out, UinputTarget::KeyboardAndMouse);
}

void UinputEventTranslator::place(std::vector<UinputEvent>& out, Point location,
                                  const Rect& desktop) {
    const std::int32_t x = toAxis(location.x - desktop.origin.x, desktop.size.width, rangeWidth_);
    const std::int32_t y = toAxis(location.y - desktop.origin.y, desktop.size.height, rangeHeight_);
    if (lastAbsolute_ == std::pair{x, y}) {
        // The kernel drops an axis value equal to the last one it passed on, so placing the
        // pointer where this device last put it does nothing. When the pointer has been moved
        // away since (by the user's mouse), step aside by one unit first.
        const auto now = screen_.mouseLocation();
        // The main screen's height turns mouseLocation's y, counted from the bottom, into the
        // top-based y of events: height 1080 and y 980 give 100.
        const auto screen = screen_.mainScreenFrame();
        const Point* global = now.valueIfAny();
        const Rect* main = screen.valueIfAny();
        if (global && main && std::abs(global->x - location.x) < 0.5 &&
            std::abs((main->size.height - global->y) - location.y) < 0.5)
            return;  // already there
        // Steps left, or right from column 0. Its own SYN_REPORT makes it a separate change, so
        // the return to x below differs from the kernel's last value and passes.
        const std::int32_t aside = x > 0 ? x - 1 : std::min(x + 1, rangeWidth_ - 1);
        out.push_back({UinputTarget::Pointer, EV_ABS, ABS_X, aside});
        syn(out, UinputTarget::Pointer);
    }
    out.push_back({UinputTarget::Pointer, EV_ABS, ABS_X, x});
    out.push_back({UinputTarget::Pointer, EV_ABS, ABS_Y, y});
    syn(out, UinputTarget::Pointer);
    lastAbsolute_ = std::pair{x, y};
}

std::vector<UinputEvent> UinputEventTranslator::scroll(const ScrollWheelEvent& event) {
    std::vector<UinputEvent> out;
    // Linux wheels: vertical positive is up, as here; horizontal positive is right, the
    // opposite of wheel 2.
    const std::int64_t vertical = event.wheel1;
    // Widened to 64 bits before the sign change, so the lowest 32-bit value does not overflow.
    const std::int64_t horizontal = -static_cast<std::int64_t>(event.wheel2);
    const auto wheel = [&](std::int64_t value, std::uint16_t notchCode, std::uint16_t fineCode,
                           std::int64_t& remainder) {
        if (value == 0) return;
        // Two lines give 2 notches and 240 fine units; the pixel remainder is left as it was.
        if (event.unit == ScrollUnit::Line) {
            out.push_back({UinputTarget::KeyboardAndMouse, EV_REL, notchCode, clampToInt32(value)});
            out.push_back({UinputTarget::KeyboardAndMouse, EV_REL, fineCode,
                           clampToInt32(value * kHighResolutionPerNotch)});
            return;
        }
        // Each pixel is 12 fine units. Seven pixels give 84 and no notch; seven more gather 168,
        // which sends one notch and keeps 48. The division truncates toward zero, so -168 sends -1
        // and keeps -48.
        const std::int64_t fine = value * (kHighResolutionPerNotch / kPixelsPerNotch);
        if ((remainder < 0) != (fine < 0)) remainder = 0;  // turning back starts a new notch
        remainder += fine;
        out.push_back({UinputTarget::KeyboardAndMouse, EV_REL, fineCode, clampToInt32(fine)});
        const std::int64_t notches = remainder / kHighResolutionPerNotch;
        if (notches != 0) {
            out.push_back(
                {UinputTarget::KeyboardAndMouse, EV_REL, notchCode, clampToInt32(notches)});
            remainder -= notches * kHighResolutionPerNotch;
        }
    };
    wheel(vertical, REL_WHEEL, REL_WHEEL_HI_RES, verticalRemainder_);
    wheel(horizontal, REL_HWHEEL, REL_HWHEEL_HI_RES, horizontalRemainder_);
    // Both axes share one report, so a diagonal scroll arrives as one movement.
    if (!out.empty()) syn(out, UinputTarget::KeyboardAndMouse);
    return out;
}

}  // namespace garvish
