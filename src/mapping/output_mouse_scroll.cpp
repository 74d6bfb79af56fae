/*
 * Posts scroll events in one of two ways: trigger sends a single event in lines when not smooth,
 * and update sends one in pixels per frame when smooth. Both take their two wheel values from
 * wheel().
 */
#include "mapping/output_mouse_scroll.h"

#include <cstdlib>
#include <limits>

#include "mapping/output_context.h"
#include "mapping/output_fields.h"

namespace garvish {

namespace {

// Whole pixels, cut toward zero and held inside the wheel field.
std::int32_t wholePixels(float amount) {
    constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
    // Only NaN differs from itself; converting it to an integer would be undefined.
    if (amount != amount) return 0;
    if (amount >= kMax) return std::numeric_limits<std::int32_t>::max();
    if (amount <= -kMax) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(amount);
}

}  // namespace

std::shared_ptr<GXOutput> GXOutputMouseScroll::outputWithSerialization(const nlohmann::json& form) {
    const auto direction = readIntegerField<std::int32_t>(form, "direction");
    const auto speed = readFloatField(form, "speed");
    const auto smooth = readBoolField(form, "smooth");
    if (!direction || !speed || !smooth) return nullptr;
    return std::make_shared<GXOutputMouseScroll>(*direction, *speed, *smooth);
}

std::optional<nlohmann::json> GXOutputMouseScroll::serialize() const {
    return nlohmann::json{{"type", serializationCode()},
                          {"direction", direction_},
                          {"speed", speed_},
                          {"smooth", smooth_}};
}

std::int32_t GXOutputMouseScroll::wheel(std::int32_t wheel) const {
    // |direction| == wheel, written so that the most negative direction cannot overflow.
    const std::int64_t direction = direction_;
    std::int32_t value = 0;
    if (wheel != 0 && std::llabs(direction) == wheel)
        value = static_cast<std::int32_t>(direction / wheel);
    if (smooth_) return wholePixels(static_cast<float>(value) * (magnitude() * speed_));
    return value;
}

void GXOutputMouseScroll::trigger(GXOutputEngine&) {
    // A smooth output scrolls from update alone, so the press itself adds no line.
    if (smooth_) return;
    outputContext().events().postScrollWheelEvent(
        ScrollWheelEvent{ScrollUnit::Line, wheel(1), wheel(2)});
}

bool GXOutputMouseScroll::update(GXOutputEngine&) {
    // The negated test also stops on a NaN magnitude, which fails every comparison.
    if (!(magnitude() >= kDeadZone)) return false;
    outputContext().events().postScrollWheelEvent(
        ScrollWheelEvent{ScrollUnit::Pixel, wheel(1), wheel(2)});
    return true;
}

}  // namespace garvish
