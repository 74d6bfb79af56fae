#include "mapping/output_mouse_button.h"

#include <chrono>

#include "mapping/output_context.h"
#include "mapping/output_fields.h"

namespace garvish {

std::shared_ptr<GXOutput> GXOutputMouseButton::outputWithSerialization(const nlohmann::json& form) {
    const auto button = readIntegerField<std::uint32_t>(form, "button");
    if (!button) return nullptr;
    return std::make_shared<GXOutputMouseButton>(*button);
}

double GXOutputMouseButton::doubleClickInterval() { return outputContext().doubleClickInterval(); }

Clock::TimePoint GXOutputMouseButton::dateWithClickInterval() {
    const auto interval = std::chrono::duration<double>(doubleClickInterval());
    return outputContext().clock().now() + std::chrono::duration_cast<Clock::Duration>(interval);
}

std::optional<nlohmann::json> GXOutputMouseButton::serialize() const {
    return nlohmann::json{{"type", serializationCode()}, {"button", button_}};
}

void GXOutputMouseButton::trigger(GXOutputEngine&) {
    const Point location = outputContext().mouseLocation();
    if (clickCount_ > 2) {
        clickCount_ = 1;  // a triple click was made: start over
    } else if (upTime_ && *upTime_ < outputContext().clock().now()) {
        clickCount_ = 1;  // the window of the last release has closed
    } else if (location.x != clickPosition_.x || location.y != clickPosition_.y) {
        clickCount_ = 1;  // the pointer moved, by any amount
    } else {
        ++clickCount_;
    }
    // Before any release the window counts as open: the first press of a new output at the
    // initial click position (0, 0) still gives 1, as clickCount_ starts at 0.
    post(true, location);
    clickPosition_ = location;
}

void GXOutputMouseButton::untrigger(GXOutputEngine&) {
    upTime_ = dateWithClickInterval();
    post(false, outputContext().mouseLocation());
}

void GXOutputMouseButton::post(bool down, Point location) const {
    const double screenHeight = outputContext().mainScreenFrame().size.height;
    MouseEvent event;
    switch (button_) {
        case 0:
            event.type = down ? MouseEventType::LeftMouseDown : MouseEventType::LeftMouseUp;
            break;
        case 1:
            event.type = down ? MouseEventType::RightMouseDown : MouseEventType::RightMouseUp;
            break;
        default:
            event.type = down ? MouseEventType::OtherMouseDown : MouseEventType::OtherMouseUp;
            break;
    }
    event.location = Point{location.x, screenHeight - location.y};
    event.button = button_;
    event.clickState = clickCount_;
    outputContext().events().postMouseEvent(event);
}

}  // namespace garvish
