/*
 * Sorts mouse event types into presses, releases and motion, and implements the poster that drops
 * events.
 */
#include "platform/event_poster.h"

#include "foundation/log.h"

namespace garvish {

bool isMouseDown(MouseEventType type) {
    return type == MouseEventType::LeftMouseDown || type == MouseEventType::RightMouseDown ||
           type == MouseEventType::OtherMouseDown;
}

bool isMouseUp(MouseEventType type) {
    return type == MouseEventType::LeftMouseUp || type == MouseEventType::RightMouseUp ||
           type == MouseEventType::OtherMouseUp;
}

bool isMouseMotion(MouseEventType type) {
    return type == MouseEventType::MouseMoved || type == MouseEventType::LeftMouseDragged ||
           type == MouseEventType::RightMouseDragged || type == MouseEventType::OtherMouseDragged;
}

void DiscardingEventPoster::postKeyboardEvent(const KeyboardEvent&) { noteDropped(); }

void DiscardingEventPoster::postMouseEvent(const MouseEvent& event) {
    // Kept although the event is dropped, so that lastPostedLocation() still answers with the
    // latest target.
    lastLocation_ = event.location;
    noteDropped();
}

void DiscardingEventPoster::postScrollWheelEvent(const ScrollWheelEvent&) { noteDropped(); }

void DiscardingEventPoster::noteDropped() {
    // The constructor sets this flag when no warning is wanted, so it covers both silence from the
    // start and silence after the first drop.
    if (warned_) return;
    warned_ = true;
    logWarning("Event posting is not set up; keyboard and mouse events are dropped.");
}

}  // namespace garvish
