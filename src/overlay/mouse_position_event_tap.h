#pragma once

#include <memory>

#include "foundation/notification_center.h"
#include "foundation/result.h"
#include "platform/pointer_overlay.h"

namespace garvish {

// Posted with the tap as object when the tap is switched on or off; the user information's
// kMousePositionEventTapEnabledKey holds the new state (bool).
inline constexpr const char* kMousePositionEventTapEnabledStateChangedNotification =
    "MousePositionEventTapEnabledStateChangedNotification";
inline constexpr const char* kMousePositionEventTapEnabledKey = "MousePositionEventTapEnabledKey";
// Posted with the tap as object when the pointer moved; kMousePositionEventTapMousePositionKey
// holds the new position (Point, screen space: top-left origin).
inline constexpr const char* kMousePositionEventTapMousePositionChangedNotification =
    "MousePositionEventTapMousePositionChangedNotification";
inline constexpr const char* kMousePositionEventTapMousePositionKey =
    "MousePositionEventTapMousePositionKey";

// Turns the desktop's pointer motion into notifications. It starts switched off. Motion
// arrives through the run loop, so the notifications are posted on the loop's thread.
class MousePositionEventTap {
public:
    // Answers the backend's error when the pointer cannot be followed.
    static Result<std::unique_ptr<MousePositionEventTap>> create(PointerOverlayBackend& backend,
                                                                 NotificationCenter& center);
    MousePositionEventTap(const MousePositionEventTap&) = delete;
    MousePositionEventTap& operator=(const MousePositionEventTap&) = delete;

    bool isEnabled() const;
    // Switching to the current state does nothing and posts nothing.
    void setEnabled(bool enabled);
    void mousePositionChanged(Point position);

    Result<Point> pointerLocation() { return source_->pointerLocation(); }

private:
    explicit MousePositionEventTap(NotificationCenter& center) : center_(center) {}

    NotificationCenter& center_;
    std::unique_ptr<PointerMotionSource> source_;
};

}  // namespace garvish
