#include "mapping/output_mouse_move.h"

#include <cmath>

#include "mapping/output_context.h"
#include "mapping/output_engine.h"
#include "mapping/output_fields.h"

namespace garvish {

namespace {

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

    // The engine's own idea of the pointer stays on the main screen. The motion posted is
    // the step itself, so that idea never holds the real pointer back at an edge.
    const Size screen = outputContext().mainScreenFrame().size;
    const Point from = engine.mouseLoc();
    Point to{clampToScreen(from.x + dx, screen.width), clampToScreen(from.y - dy, screen.height)};
    // A non-finite speed must not poison the position every later frame starts from.
    if (!std::isfinite(to.x) || !std::isfinite(to.y)) to = from;
    engine.setMouseLoc(to);
    engine.addPointerMotion(dx, dy);
    return true;
}

}  // namespace garvish
