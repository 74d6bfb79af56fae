/*
 * Converts between the values of a hat switch field and x/y directions, both ways through one
 * clockwise table: encoding adds a direction's index to the logical minimum, decoding scales the
 * value to an arc and looks that up.
 */
#include "hid/hid_hat.h"

namespace garvish {
namespace {

// The eight directions clockwise from up, then centred: what hid-input numbers 1 to 8 and 0.
constexpr HIDHatDirection kClockwise[9] = {{0, -1}, {1, -1}, {1, 0},   {1, 1}, {0, 1},
                                           {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}};
constexpr int kCentred = 8;

std::int8_t sign(std::int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

}  // namespace

HIDHatDirection hidHatDirectionOfSigns(std::int64_t x, std::int64_t y) {
    return HIDHatDirection{sign(x), sign(y)};
}

std::int32_t hidHatValue(HIDHatDirection direction, std::int32_t logicalMinimum,
                         std::int32_t nullValue) {
    const HIDHatDirection clean = hidHatDirectionOfSigns(direction.x, direction.y);
    // The search stops before the centred entry, so {0, 0} falls through to nullValue.
    for (int octant = 0; octant < kCentred; ++octant)
        if (kClockwise[octant] == clean) return logicalMinimum + octant;
    return nullValue;
}

HIDHatDirection hidHatDirection(std::int32_t value, std::int32_t logicalMinimum,
                                std::int32_t logicalMaximum) {
    const std::int64_t range = std::int64_t{logicalMaximum} - logicalMinimum + 1;
    if (range <= 0) return kClockwise[kCentred];
    // hid-input's arithmetic, truncating division included: 1 to 8 clockwise from up.
    const std::int64_t arc = (std::int64_t{value} - logicalMinimum) * 8 / range + 1;
    // In a 0..3 hat the value 1 gives 1 * 8 / 4 + 1 = 3, right; in a 0..7 hat the value 8 gives 9,
    // centred.
    if (arc < 1 || arc > 8) return kClockwise[kCentred];
    return kClockwise[arc - 1];
}

}  // namespace garvish
