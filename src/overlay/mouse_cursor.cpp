/*
 * Keeps an overlay window centred on the pointer, with notifications as the link between tap and
 * window. Switching goes to the tap, which posts its new state; that notification shows or hides
 * the window, and later position notifications move it. The tap alone holds the on/off state, so
 * the window follows it and is not asked for it.
 */
#include "overlay/mouse_cursor.h"

#include "foundation/log.h"
#include "overlay/mouse_cursor_pointer_view.h"

namespace garvish {

MouseCursor::MouseCursor(std::shared_ptr<PointerOverlayBackend> backend, NotificationCenter& center)
    : backend_(std::move(backend)), center_(center) {
    enabledObservation_ = center_.addObserver(
        kMousePositionEventTapEnabledStateChangedNotification, nullptr,
        [this](const Notification& n) { eventTapEnabledStateChangedNotification(n); });
    positionObservation_ =
        center_.addObserver(kMousePositionEventTapMousePositionChangedNotification, nullptr,
                            [this](const Notification& n) { mousePositionChangedNotification(n); });
}

bool MouseCursor::isEnabled() const { return tap_ && tap_->isEnabled(); }

void MouseCursor::setEnabled(bool enabled) {
    // Before the first switch there is no tap and isEnabled() is false, so switching off then
    // returns here and makes nothing.
    if (enabled == isEnabled()) return;
    if (!makeWindowAndTap()) return;
    tap_->setEnabled(enabled);
}

bool MouseCursor::makeWindowAndTap() {
    // Window and tap are checked separately: when the window was made but the tap failed, the next
    // call keeps the window and retries only the tap.
    if (!cursorWindow_) {
        auto window = backend_->makeOverlayWindow(MouseCursorPointerView::picture());
        if (!window) {
            logf(LogLevel::Warning, "The pointer marker is not available: %s",
                 window.error().localizedDescription.c_str());
            return false;
        }
        cursorWindow_ = std::move(window.value());
        cursorWindow_->close();
    }
    if (!tap_) {
        auto tap = MousePositionEventTap::create(*backend_, center_);
        if (!tap) {
            logf(LogLevel::Warning, "The pointer marker is not available: %s",
                 tap.error().localizedDescription.c_str());
            return false;
        }
        tap_ = std::move(tap.value());
    }
    return true;
}

void MouseCursor::updateWindowPosition(Point position) {
    if (!cursorWindow_) return;
    const Size size = cursorWindow_->size();
    // The window is placed by its top-left corner: at 70 x 70, a pointer at (100, 200) gives the
    // origin (65, 165).
    cursorWindow_->moveTo(Point{position.x - size.width / 2, position.y - size.height / 2});
}

void MouseCursor::eventTapEnabledStateChangedNotification(const Notification& notification) {
    if (!cursorWindow_) return;
    auto found = notification.userInfo.find(kMousePositionEventTapEnabledKey);
    if (found == notification.userInfo.end()) return;
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // such a notification is ignored.
    const bool* enabled = std::any_cast<bool>(&found->second);
    if (!enabled) return;
    if (!*enabled) {
        cursorWindow_->close();
        return;
    }
    // Placed before it shows, so that it never flashes where the pointer was last time.
    if (tap_)
        if (auto location = tap_->pointerLocation()) updateWindowPosition(*location);
    cursorWindow_->orderFront();
}

void MouseCursor::mousePositionChangedNotification(const Notification& notification) {
    auto found = notification.userInfo.find(kMousePositionEventTapMousePositionKey);
    if (found == notification.userInfo.end()) return;
    if (const Point* position = std::any_cast<Point>(&found->second))
        updateWindowPosition(*position);
}

}  // namespace garvish
