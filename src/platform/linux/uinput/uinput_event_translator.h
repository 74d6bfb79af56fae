#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "platform/event_poster.h"

namespace garvish {

// An input event of the virtual keyboard-and-mouse device.
struct UinputEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
    friend bool operator==(const UinputEvent&, const UinputEvent&) = default;
};

// Turns posted events into the input events of the virtual keyboard and mouse, each group
// closed by a SYN_REPORT:
// - keys by the virtual key code table; a code with no Linux key is skipped with a log line;
// - mouse buttons 0 to 6 as left, right, middle, side, extra, forward, back; others are
//   skipped with a log line; the desktop counts double clicks itself, so click states are
//   not sent;
// - moved events as relative motion by their deltas, x and y in one report, so that the
//   compositor moves the pointer (and stops it at the desktop's edges) and a game that locks
//   the pointer reads the motion; no position is read or sent. Dragged events add nothing:
//   the moved event before them carried the motion, and a held button plus motion is a drag
//   to every client;
// - line scrolling as wheel clicks (and their high-resolution equivalent), pixel scrolling
//   as high-resolution wheel motion, with a click each time a whole notch has gathered.
class UinputEventTranslator {
public:
    // Whole pixels of pixel scrolling that make one wheel notch.
    static constexpr std::int32_t kPixelsPerNotch = 10;
    static constexpr std::int32_t kHighResolutionPerNotch = 120;

    std::vector<UinputEvent> keyboard(const KeyboardEvent& event);
    std::vector<UinputEvent> mouse(const MouseEvent& event);
    std::vector<UinputEvent> scroll(const ScrollWheelEvent& event);

    bool buttonState(std::uint32_t button) const { return pressed_.count(button) > 0; }
    std::optional<Point> lastPostedLocation() const { return lastLocation_; }

private:
    void move(std::vector<UinputEvent>& out, const MouseEvent& event);

    std::set<std::uint32_t> pressed_;
    std::optional<Point> lastLocation_;
    std::int64_t verticalRemainder_ = 0;  // high-resolution units not yet a whole notch
    std::int64_t horizontalRemainder_ = 0;
};

}  // namespace garvish
