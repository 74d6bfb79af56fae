/*
 * Maps the raw value of an axis to a position around 0 and shares it out between a low and a high
 * half. Selecting a half and updating the live state both go through normalize() and the same
 * threshold, so findSubInputForValue names a half exactly when notifyEvent would activate it.
 */
#include "input/gx_input_analog.h"

#include <algorithm>
#include <cmath>

#include "foundation/localized_strings.h"
#include "input/input_names.h"

namespace garvish {
namespace {
constexpr double kEngageThreshold = 0.3;
}

std::shared_ptr<GXInputAnalog> GXInputAnalog::create(const HIDElement& element, std::int32_t index,
                                                     std::weak_ptr<GXInputPathElement> parent) {
    // The axis must be owned by a shared_ptr before its halves are made, since they keep a weak
    // pointer to it; the constructor could not supply one.
    auto axis = std::make_shared<GXInputAnalog>(element, index, std::move(parent));
    Children halves;
    halves.push_back(GXInput::create(localizedString("axis low"), "Low", axis));
    halves.push_back(GXInput::create(localizedString("axis high"), "High", axis));
    axis->setChildren(std::move(halves));
    return axis;
}

GXInputAnalog::GXInputAnalog(const HIDElement& element, std::int32_t index,
                             std::weak_ptr<GXInputPathElement> parent)
    : GXInput(localizedNumbered("axis %d", index), numberedEid("Axis", index), &element,
              std::move(parent)),
      rawMin_(element.physicalMin),
      rawMax_(element.physicalMax) {}

float GXInputAnalog::normalize(std::int64_t value) const {
    // Differences in wrapping unsigned arithmetic: no overflow whatever the device sends.
    const auto numerator = static_cast<std::int64_t>(
        2 * (static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(rawMin_)));
    const auto denominator = static_cast<std::int64_t>(static_cast<std::uint64_t>(rawMax_) -
                                                       static_cast<std::uint64_t>(rawMin_));
    // An empty physical range has no position: it rests at the centre.
    if (denominator == 0) return 0.0f;
    // For a range of 0 to 255, the value 51 gives 102 / 255 - 1 = -0.6. Values outside the range
    // are not clamped and land beyond -1 or 1.
    return static_cast<float>(numerator) / static_cast<float>(denominator) - 1.0f;
}

std::shared_ptr<GXInput> GXInputAnalog::findSubInputForValue(const HIDValue& value) {
    const float x = normalize(value.integerValue);
    if (static_cast<double>(x) < -kEngageThreshold) return sharedChildAt(kLow);
    if (static_cast<double>(x) > kEngageThreshold) return sharedChildAt(kHigh);
    return nullptr;
}

void GXInputAnalog::notifyEvent(const HIDValue& value) {
    const float x = normalize(value.integerValue);
    setMagnitude(x);
    GXInput* low = childAt(kLow);
    GXInput* high = childAt(kHigh);
    // Magnitudes follow the axis even below the threshold: x = 0.2 gives the high half 0.2 but
    // leaves it inactive, and x = -0.6 gives the low half 0.6 and activates it.
    if (low) low->setMagnitude(std::fabs(std::min(x, 0.0f)));
    if (high) high->setMagnitude(std::max(x, 0.0f));
    if (low) low->setActive(static_cast<double>(x) < -kEngageThreshold);
    if (high) high->setActive(static_cast<double>(x) > kEngageThreshold);
}

}  // namespace garvish
