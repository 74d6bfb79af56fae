#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"

namespace garvish {

// Mouse event types, numbered as the event system that mapping outputs were designed for
// numbers them (the numbers show up in logs and tests).
enum class MouseEventType : int {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
};

bool isMouseDown(MouseEventType type);
bool isMouseUp(MouseEventType type);
// Moved and the three dragged types: events that carry the pointer somewhere.
bool isMouseMotion(MouseEventType type);

// A mouse event. `location` is in the event space: origin at the top left of the main
// screen, y downwards. Button numbers: 0 left, 1 right, 2 middle, 3 and above other buttons.
struct MouseEvent {
    MouseEventType type = MouseEventType::MouseMoved;
    Point location;
    std::uint32_t button = 0;
    std::int64_t clickState = 0;  // 1 single, 2 double, 3 triple click
    std::int64_t deltaX = 0;      // whole points moved, y downwards
    std::int64_t deltaY = 0;
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

enum class ScrollUnit : int { Pixel = 0, Line = 1 };

// A scroll-wheel event: wheel 1 is vertical (positive scrolls up), wheel 2 horizontal
// (positive scrolls left).
struct ScrollWheelEvent {
    ScrollUnit unit = ScrollUnit::Line;
    std::int32_t wheel1 = 0;
    std::int32_t wheel2 = 0;
    friend bool operator==(const ScrollWheelEvent&, const ScrollWheelEvent&) = default;
};

// A key going down or up, by virtual key code (the key-position codes that mapping files
// store; see keycodes.h for the Linux codes they stand for).
struct KeyboardEvent {
    std::uint16_t virtualKeyCode = 0;
    bool keyDown = true;
    friend bool operator==(const KeyboardEvent&, const KeyboardEvent&) = default;
};

// Posts synthetic keyboard, mouse and scroll events to the desktop. Posting has no failure
// path for the caller: a backend that cannot deliver an event logs it.
class EventPoster {
public:
    virtual ~EventPoster() = default;

    virtual void postKeyboardEvent(const KeyboardEvent& event) = 0;
    virtual void postMouseEvent(const MouseEvent& event) = 0;
    virtual void postScrollWheelEvent(const ScrollWheelEvent& event) = 0;

    // Whether mouse button `button` is held down now, as far as this poster knows.
    virtual bool buttonState(std::uint32_t button) const = 0;

    // Where the last mouse event was posted (event space); the pointer's best guess when
    // the desktop cannot be asked.
    virtual std::optional<Point> lastPostedLocation() const = 0;
};

// Posts nothing. For processes that only read and write mappings (tools, tests of other
// parts), and where no backend could be made; it logs once that events are being dropped
// unless the caller has already said why.
class DiscardingEventPoster final : public EventPoster {
public:
    explicit DiscardingEventPoster(bool warnOnFirstDrop = true) : warned_(!warnOnFirstDrop) {}

    void postKeyboardEvent(const KeyboardEvent& event) override;
    void postMouseEvent(const MouseEvent& event) override;
    void postScrollWheelEvent(const ScrollWheelEvent& event) override;
    bool buttonState(std::uint32_t) const override { return false; }
    std::optional<Point> lastPostedLocation() const override { return lastLocation_; }

private:
    void noteDropped();
    bool warned_;
    std::optional<Point> lastLocation_;
};

}  // namespace garvish
