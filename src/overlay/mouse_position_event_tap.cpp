/*
 * Turns a motion source's callbacks and its on/off switch into notifications, leaving the
 * following state in the source itself.
 */
#include "overlay/mouse_position_event_tap.h"

namespace garvish {

Result<std::unique_ptr<MousePositionEventTap>> MousePositionEventTap::create(
    PointerOverlayBackend& backend, NotificationCenter& center) {
    // The tap comes before its source because the motion handler captures its address, which stays
    // the same when the unique_ptr is handed to the caller.
    std::unique_ptr<MousePositionEventTap> tap(new MousePositionEventTap(center));
    MousePositionEventTap* self = tap.get();
    auto source =
        backend.makeMotionSource([self](Point position) { self->mousePositionChanged(position); });
    if (!source) return source.error();
    tap->source_ = std::move(source.value());
    tap->source_->setFollowing(false);
    return tap;
}

bool MousePositionEventTap::isEnabled() const { return source_->isFollowing(); }

void MousePositionEventTap::setEnabled(bool enabled) {
    if (enabled == isEnabled()) return;
    // Switched before the post, so that observers run after the source has been told of the
    // change.
    source_->setFollowing(enabled);
    center_.post(kMousePositionEventTapEnabledStateChangedNotification, this,
                 {{kMousePositionEventTapEnabledKey, enabled}});
}

void MousePositionEventTap::mousePositionChanged(Point position) {
    center_.post(kMousePositionEventTapMousePositionChangedNotification, this,
                 {{kMousePositionEventTapMousePositionKey, position}});
}

}  // namespace garvish
