#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "foundation/clock.h"
#include "mapping/output.h"
#include "platform/geometry.h"

namespace garvish {

// Holds a mouse button down while its input is engaged, counting its own clicks: a press
// within the double-click interval after this output's last release, with the pointer not
// moved at all, makes a double and then a triple click; the next press starts over.
// Serialized form: {"type": "mouse button", "button": button}.
class GXOutputMouseButton final : public GXOutput {
public:
    static constexpr std::string_view serializationCode() { return "mouse button"; }
    // A mouse button with "button" read as an unsigned 32-bit integer (missing reads 0);
    // nothing when "button" is not such a number.
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form);

    // The desktop's double-click interval in seconds, read once per process (1.0 when the
    // desktop gives none or 0).
    static double doubleClickInterval();
    // The moment `doubleClickInterval` seconds from now.
    static Clock::TimePoint dateWithClickInterval();

    GXOutputMouseButton() = default;
    explicit GXOutputMouseButton(std::uint32_t button) : button_(button) {}

    // 0 left, 1 right, any other value that button number (2 is the middle button).
    std::uint32_t button() const { return button_; }
    void setButton(std::uint32_t button) { button_ = button; }

    // End of the double-click window opened by the last release; nothing before the first.
    const std::optional<Clock::TimePoint>& upTime() const { return upTime_; }
    // Click count of the current or last press: 1 single, 2 double, 3 triple.
    std::int32_t clickCount() const { return clickCount_; }
    // Pointer position (global space) at the last press.
    Point clickPosition() const { return clickPosition_; }

    std::optional<nlohmann::json> serialize() const override;
    void trigger(GXOutputEngine& engine) override;
    void untrigger(GXOutputEngine& engine) override;

private:
    void post(bool down, Point location) const;

    std::uint32_t button_ = 0;
    std::optional<Clock::TimePoint> upTime_;
    std::int32_t clickCount_ = 0;
    Point clickPosition_;
};

}  // namespace garvish
