/*
 * Translates posted keyboard, mouse and scroll events into lists of evdev events without touching
 * a device. An event with no Linux counterpart yields an empty list, and any other list ends with
 * SYN_REPORT. State lasts between calls: the pressed buttons, the last location and the part of a
 * wheel notch still to be completed, so events must be passed in the order they happen.
 */
#include "platform/linux/uinput/uinput_event_translator.h"

#include <linux/input.h>

#include <algorithm>
#include <limits>

#include "foundation/log.h"
#include "keys/key_table.h"
#include "platform/linux/uinput/uinput_device_description.h"

namespace garvish {

namespace {

std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void syn(std::vector<UinputEvent>& out) { out.push_back({EV_SYN, SYN_REPORT, 0}); }

}  // namespace

std::vector<UinputEvent> UinputEventTranslator::keyboard(const KeyboardEvent& event) {
    std::vector<UinputEvent> out;
    const auto code = linuxKeyCodeForVirtualKeyCode(event.virtualKeyCode);
    if (!code) {
        logf(LogLevel::Warning, "Key code 0x%x has no Linux key; not posted.",
             event.virtualKeyCode);
        return out;
    }
    out.push_back({EV_KEY, *code, event.keyDown ? 1 : 0});
    syn(out);
    return out;
}

std::vector<UinputEvent> UinputEventTranslator::mouse(const MouseEvent& event) {
    std::vector<UinputEvent> out;
    // Recorded for every mouse event, even one that produces no output below.
    lastLocation_ = event.location;
    if (isMouseMotion(event.type)) {
        move(out, event);
        return out;
    }
    const bool down = isMouseDown(event.type);
    if (!down && !isMouseUp(event.type)) return out;
    const auto buttons = linuxMouseButtons();
    // The button number is the index into the list, so this check also guards the lookup below. A
    // refused button never enters pressed_, and buttonState stays false for it.
    if (event.button >= buttons.size()) {
        logf(LogLevel::Warning, "Mouse button %u has no Linux button; not posted.", event.button);
        return out;
    }
    out.push_back({EV_KEY, buttons[event.button], down ? 1 : 0});
    syn(out);
    if (down)
        pressed_.insert(event.button);
    else
        pressed_.erase(event.button);
    return out;
}

void UinputEventTranslator::move(std::vector<UinputEvent>& out, const MouseEvent& event) {
    if (event.type != MouseEventType::MouseMoved) return;
    if (event.deltaX != 0) out.push_back({EV_REL, REL_X, clampToInt32(event.deltaX)});
    if (event.deltaY != 0) out.push_back({EV_REL, REL_Y, clampToInt32(event.deltaY)});
    // Relies on the caller passing an empty list: a move with both deltas zero then sends nothing,
    // not a lone SYN_REPORT.
    if (!out.empty()) syn(out);
}

std::vector<UinputEvent> UinputEventTranslator::scroll(const ScrollWheelEvent& event) {
    std::vector<UinputEvent> out;
    // Linux wheels: vertical positive is up, as here; horizontal positive is right, the
    // opposite of wheel 2.
    const std::int64_t vertical = event.wheel1;
    // Widened before it is negated, since -2147483648 has no positive counterpart in 32 bits.
    const std::int64_t horizontal = -static_cast<std::int64_t>(event.wheel2);
    const auto wheel = [&](std::int64_t value, std::uint16_t notchCode, std::uint16_t fineCode,
                           std::int64_t& remainder) {
        // An axis that did not move keeps its gathered remainder.
        if (value == 0) return;
        // Lines are whole notches and leave the remainder alone: a value of 2 gives 2 clicks and
        // 240 high-resolution units.
        if (event.unit == ScrollUnit::Line) {
            out.push_back({EV_REL, notchCode, clampToInt32(value)});
            out.push_back({EV_REL, fineCode, clampToInt32(value * kHighResolutionPerNotch)});
            return;
        }
        // One pixel is 120 / 10 = 12 units. Scrolling 15 pixels from a zero remainder sends 180
        // units and 1 click, and keeps 60; 5 more pixels add 60 and give the next click.
        const std::int64_t fine = value * (kHighResolutionPerNotch / kPixelsPerNotch);
        if ((remainder < 0) != (fine < 0)) remainder = 0;  // turning back starts a new notch
        remainder += fine;
        out.push_back({EV_REL, fineCode, clampToInt32(fine)});
        // Division truncates toward zero, so both directions behave alike: -180 gives -1 notch and
        // leaves -60.
        const std::int64_t notches = remainder / kHighResolutionPerNotch;
        if (notches != 0) {
            out.push_back({EV_REL, notchCode, clampToInt32(notches)});
            remainder -= notches * kHighResolutionPerNotch;
        }
    };
    wheel(vertical, REL_WHEEL, REL_WHEEL_HI_RES, verticalRemainder_);
    wheel(horizontal, REL_HWHEEL, REL_HWHEEL_HI_RES, horizontalRemainder_);
    if (!out.empty()) syn(out);
    return out;
}

}  // namespace garvish
