#include "mapping/output_mouse_move.h"

#include <cmath>

#include "mapping/output_context.h"
#include "mapping/output_engine.h"
#include "mapping/output_fields.h"

namespace garvish {

namespace {

// A delta field carries whole points, cut toward zero; a step too large for the field (an
// absurd speed from a hand-edited file) is held at its limit instead of overflowing.
std::int64_t wholePoints(float step) {
    constexpr float kLimit = 9.0e18f;
    if (!(step > -kLimit)) return step != step ? 0 : -static_cast<std::int64_t>(kLimit);
    if (!(step < kLimit)) return static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(step);
}

double clampToScreen(double value, double extent) {
    if (value < 0) value = 0;
    if (value > extent - 1) value = extent - 1;
    return value;
}

}  // namespace

std::shared_ptr<GXOutput> GXOutputMouseMove::outputWithSerialization(const nlohmann::json& form) {
    const auto axis = readIntegerField<std::int32_t>(form, "axis");
    const auto speed = readFloatField(form, "speed");
    if (!axis || !speed) return nullptr;
    return std::make_shared<GXOutputMouseMove>(*axis, *speed == 0 ? kDefaultSpeed : *speed);
}

std::optional<nlohmann::json> GXOutputMouseMove::serialize() const {
    return nlohmann::json{{"type", serializationCode()}, {"axis", axis_}, {"speed", speed_}};
}

bool GXOutputMouseMove::update(GXOutputEngine& engine) {
    const float m = magnitude();
    if (!(m >= kDeadZone)) return false;

    OutputContext& context = outputContext();
    const Size screen = context.mainScreenFrame().size;

    // dy is measured downwards, as in the event space.
    const float step = m * speed_;
    float dx = 0, dy = 0;
    switch (axis_) {
        case kLeft:
            dx = -step;
            break;
        case kRight:
            dx = step;
            break;
        case kUp:
            dy = -step;
            break;
        case kDown:
            dy = step;
            break;
        default:
            break;
    }

    const Point from = engine.mouseLoc();
    Point to{clampToScreen(from.x + dx, screen.width), clampToScreen(from.y - dy, screen.height)};
    // A non-finite speed must not poison the position every later frame starts from.
    if (!std::isfinite(to.x) || !std::isfinite(to.y)) to = from;
    engine.setMouseLoc(to);

    MouseEvent event;
    event.type = MouseEventType::MouseMoved;
    event.location = Point{to.x, screen.height - to.y};
    event.button = 0;
    event.deltaX = wholePoints(dx);
    event.deltaY = wholePoints(dy);
    context.events().postMouseEvent(event);

    static constexpr MouseEventType kDragTypes[] = {MouseEventType::LeftMouseDragged,
                                                    MouseEventType::RightMouseDragged,
                                                    MouseEventType::OtherMouseDragged};
    for (std::uint32_t button = 0; button < 3; ++button) {
        if (!context.mouseButtonIsDown(button)) continue;
        event.type = kDragTypes[button];
        event.button = button;
        context.events().postMouseEvent(event);
    }
    return true;
}

}  // namespace garvish
