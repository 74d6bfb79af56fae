#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "mapping/output.h"

namespace garvish {

// Moves the pointer along one screen direction for as long as its input is engaged, by
// `speed` points per frame at full magnitude. Each frame adds its step to the engine's
// pointer motion, which goes out once per frame as relative motion (PointerMotion): movers
// on both axes of a stick make one diagonal motion, fractions of a point carry to the next
// frame, and a held button makes it a drag. The engine's `mouseLoc` follows along, kept on
// the main screen, for the engine's own bookkeeping only.
// Serialized form: {"type": "mouse move", "axis": axis, "speed": speed}.
class GXOutputMouseMove final : public GXOutput {
public:
    enum Axis : std::int32_t { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

    // Below this magnitude a frame moves nothing and the output leaves the frame list.
    static constexpr double kDeadZone = 0.05;
    // The speed of a form that gives none, or 0.
    static constexpr float kDefaultSpeed = 10.0f;

    static constexpr std::string_view serializationCode() { return "mouse move"; }
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form);

    GXOutputMouseMove() = default;
    GXOutputMouseMove(std::int32_t axis, float speed) : axis_(axis), speed_(speed) {}

    // 0 left, 1 right, 2 up, 3 down; any other value moves nothing.
    std::int32_t axis() const { return axis_; }
    void setAxis(std::int32_t axis) { axis_ = axis; }
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

    std::optional<nlohmann::json> serialize() const override;
    bool isContinuous() const override { return true; }
    bool update(GXOutputEngine& engine) override;

private:
    std::int32_t axis_ = 0;
    float speed_ = 0;
};

}  // namespace garvish
