#pragma once

#include <memory>

#include "foundation/notification_center.h"
#include "overlay/mouse_position_event_tap.h"
#include "platform/pointer_overlay.h"

namespace garvish {

// The pointer marker: a ring drawn above every window, centred on the pointer while it is
// switched on. The application makes one and switches it with setEnabled(); nothing else
// does. The window is made once and only hidden when the marker is off; the tap is made on
// the first switch, and tried again on the next one when the desktop could not give it.
class MouseCursor {
public:
    MouseCursor(std::shared_ptr<PointerOverlayBackend> backend, NotificationCenter& center);
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    bool isEnabled() const;
    // Switching on where the desktop offers no overlay logs why, in one line, and stays off.
    void setEnabled(bool enabled);
    // Centres the window on `position` (screen space).
    void updateWindowPosition(Point position);

    void eventTapEnabledStateChangedNotification(const Notification& notification);
    void mousePositionChangedNotification(const Notification& notification);

private:
    bool makeWindowAndTap();

    std::shared_ptr<PointerOverlayBackend> backend_;
    NotificationCenter& center_;
    std::unique_ptr<OverlayWindow> cursorWindow_;
    std::unique_ptr<MousePositionEventTap> tap_;
    Observation enabledObservation_;
    Observation positionObservation_;
};

}  // namespace garvish
