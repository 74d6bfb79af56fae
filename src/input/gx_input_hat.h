#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "input/gx_input.h"

namespace garvish {

// A hat switch, with its directions Up, Down, Left and Right as children (in that order).
// Four-way and eight-way hats counting from 0 or from 1 are understood; any other value
// counts as centred.
class GXInputHat final : public GXInput {
public:
    static constexpr std::size_t kUp = 0;
    static constexpr std::size_t kDown = 1;
    static constexpr std::size_t kLeft = 2;
    static constexpr std::size_t kRight = 3;

    // initWithElement:index:parent: - "Hat Switch n".
    static std::shared_ptr<GXInputHat> create(const HIDElement& element, std::int32_t index,
                                              std::weak_ptr<GXInputPathElement> parent);
    GXInputHat(const HIDElement& element, std::int32_t index,
               std::weak_ptr<GXInputPathElement> parent);

    std::shared_ptr<GXInput> findSubInputForValue(const HIDValue& value) override;
    void notifyEvent(const HIDValue& value) override;

    // The engaged directions for `value`, in children order.
    std::array<bool, 4> directionsForValue(std::int64_t value) const;

    std::int64_t max() const { return max_; }

private:
    std::int64_t max_;
};

}  // namespace garvish
