#pragma once

#include <cstdint>
#include <memory>

#include "input/gx_input.h"

namespace garvish {

// An axis, with its halves Low and High as children (in that order). A value is normalised
// over the physical range to -1..1; a half is engaged beyond 0.3 of its way.
class GXInputAnalog final : public GXInput {
public:
    static constexpr std::size_t kLow = 0;
    static constexpr std::size_t kHigh = 1;

    // initWithElement:index:parent: - "Axis n".
    static std::shared_ptr<GXInputAnalog> create(const HIDElement& element, std::int32_t index,
                                                 std::weak_ptr<GXInputPathElement> parent);
    GXInputAnalog(const HIDElement& element, std::int32_t index,
                  std::weak_ptr<GXInputPathElement> parent);

    std::shared_ptr<GXInput> findSubInputForValue(const HIDValue& value) override;
    void notifyEvent(const HIDValue& value) override;

    // The value normalised to -1..1 in single precision; 0 when the physical range is empty.
    float normalize(std::int64_t value) const;

    std::int64_t rawMin() const { return rawMin_; }
    std::int64_t rawMax() const { return rawMax_; }

private:
    std::int64_t rawMin_;
    std::int64_t rawMax_;
};

}  // namespace garvish
