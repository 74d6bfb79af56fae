#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "platform/event_poster.h"
#include "platform/pointer_screen.h"

namespace garvish {

// The two virtual devices events go to.
enum class UinputTarget { KeyboardAndMouse, Pointer };

struct UinputEvent {
    UinputTarget device = UinputTarget::KeyboardAndMouse;
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
    friend bool operator==(const UinputEvent&, const UinputEvent&) = default;
};

// Turns posted events into the input events of the virtual devices, each group closed by a
// SYN_REPORT of its device:
// - keys by the virtual key code table; a code with no Linux key is skipped with a log line;
// - mouse buttons 0 to 6 as left, right, middle, side, extra, forward, back; others are
//   skipped with a log line; the desktop counts double clicks itself, so click states are
//   not sent;
// - moved and dragged events place the pointer exactly through the absolute device, whose
//   range spans `pointerRange` units laid over the desktop; without a desktop to lay it over
//   they move it relatively by their deltas (dragged events then add nothing, as their moved
//   event already carried the pointer);
// - line scrolling as wheel clicks (and their high-resolution equivalent), pixel scrolling
//   as high-resolution wheel motion, with a click each time a whole notch has gathered.
class UinputEventTranslator {
public:
    // Whole pixels of pixel scrolling that make one wheel notch.
    static constexpr std::int32_t kPixelsPerNotch = 10;
    static constexpr std::int32_t kHighResolutionPerNotch = 120;

    UinputEventTranslator(PointerScreen& screen, std::int32_t pointerRangeWidth,
                          std::int32_t pointerRangeHeight);

    std::vector<UinputEvent> keyboard(const KeyboardEvent& event);
    std::vector<UinputEvent> mouse(const MouseEvent& event);
    std::vector<UinputEvent> scroll(const ScrollWheelEvent& event);

    bool buttonState(std::uint32_t button) const { return pressed_.count(button) > 0; }
    std::optional<Point> lastPostedLocation() const { return lastLocation_; }

private:
    void place(std::vector<UinputEvent>& out, Point location, const Rect& desktop);
    void move(std::vector<UinputEvent>& out, const MouseEvent& event);

    PointerScreen& screen_;
    std::int32_t rangeWidth_;
    std::int32_t rangeHeight_;
    std::optional<std::pair<std::int32_t, std::int32_t>> lastAbsolute_;
    std::set<std::uint32_t> pressed_;
    std::optional<Point> lastLocation_;
    std::int64_t verticalRemainder_ = 0;  // high-resolution units not yet a whole notch
    std::int64_t horizontalRemainder_ = 0;
};

}  // namespace garvish
