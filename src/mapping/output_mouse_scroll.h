#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "mapping/output.h"

namespace garvish {

// Scrolls one wheel: one line per press, or, when smooth, `speed` pixels per frame at full
// magnitude for as long as the input is engaged. Direction 1 scrolls up, -1 down, 2 left and
// -2 right. Serialized form: {"type": "mouse scroll", "direction": d, "speed": s,
// "smooth": b}.
class GXOutputMouseScroll final : public GXOutput {
public:
    static constexpr double kDeadZone = 0.05;

    static constexpr std::string_view serializationCode() { return "mouse scroll"; }
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form);

    GXOutputMouseScroll() = default;
    GXOutputMouseScroll(std::int32_t direction, float speed, bool smooth)
        : direction_(direction), speed_(speed), smooth_(smooth) {}

    std::int32_t direction() const { return direction_; }
    void setDirection(std::int32_t direction) { direction_ = direction; }
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    bool smooth() const { return smooth_; }
    void setSmooth(bool smooth) { smooth_ = smooth; }

    // The value of wheel `wheel` (1 vertical, 2 horizontal) for one event: the direction's
    // sign when it names that wheel, else 0; when smooth, scaled to whole pixels.
    std::int32_t wheel(std::int32_t wheel) const;

    std::optional<nlohmann::json> serialize() const override;
    bool isContinuous() const override { return smooth_; }
    void trigger(GXOutputEngine& engine) override;
    bool update(GXOutputEngine& engine) override;

private:
    std::int32_t direction_ = 0;
    float speed_ = 0;
    bool smooth_ = false;
};

}  // namespace garvish
