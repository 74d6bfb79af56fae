#include "hid/hid_hat.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace garvish {
namespace {

constexpr HIDHatDirection kCentred{0, 0};
constexpr HIDHatDirection kUp{0, -1}, kUpRight{1, -1}, kRight{1, 0}, kDownRight{1, 1};
constexpr HIDHatDirection kDown{0, 1}, kDownLeft{-1, 1}, kLeft{-1, 0}, kUpLeft{-1, -1};
constexpr HIDHatDirection kClockwise[] = {kUp,   kUpRight,  kRight, kDownRight,
                                          kDown, kDownLeft, kLeft,  kUpLeft};

std::string describe(HIDHatDirection d) {
    return "(" + std::to_string(d.x) + ", " + std::to_string(d.y) + ")";
}

struct ValueCase {
    std::int32_t value, minimum, maximum;
    HIDHatDirection expected;
};

// hid-input's reading of a hat field: the range in eight arcs clockwise from up, anything
// outside it centred.
TEST(HIDHat, ValuesNameTheirDirections) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const ValueCase cases[] = {
        // Eight-way, counting from 0 with 8 as the null state.
        {0, 0, 7, kUp},
        {1, 0, 7, kUpRight},
        {2, 0, 7, kRight},
        {3, 0, 7, kDownRight},
        {4, 0, 7, kDown},
        {5, 0, 7, kDownLeft},
        {6, 0, 7, kLeft},
        {7, 0, 7, kUpLeft},
        {8, 0, 7, kCentred},
        {15, 0, 7, kCentred},
        {-1, 0, 7, kCentred},
        // Eight-way, counting from 1 with 0 as the null state.
        {1, 1, 8, kUp},
        {3, 1, 8, kRight},
        {8, 1, 8, kUpLeft},
        {0, 1, 8, kCentred},
        {9, 1, 8, kCentred},
        // Four-way: every value is a whole quarter.
        {0, 0, 3, kUp},
        {1, 0, 3, kRight},
        {2, 0, 3, kDown},
        {3, 0, 3, kLeft},
        {4, 0, 3, kCentred},
        {4, 1, 4, kLeft},
        // A signed range.
        {-4, -4, 3, kUp},
        {0, -4, 3, kDown},
        {-5, -4, 3, kCentred},
        // Extremes of the field and empty or inverted ranges.
        {kMax, 0, 7, kCentred},
        {kMin, 0, 7, kCentred},
        {kMin, kMin, kMax, kUp},
        {kMax, kMin, kMax, kUpLeft},
        {3, 5, 4, kCentred},
        {0, 7, 0, kCentred},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(hidHatDirection(c.value, c.minimum, c.maximum), c.expected)
            << c.value << " in " << c.minimum << ".." << c.maximum << " gave "
            << describe(hidHatDirection(c.value, c.minimum, c.maximum));
    }
}

struct DirectionCase {
    HIDHatDirection direction;
    std::int32_t fromZero;  // up 0, centred 8
    std::int32_t fromOne;   // up 1, centred 0
};

TEST(HIDHat, DirectionsGiveTheirValues) {
    const DirectionCase cases[] = {
        {kUp, 0, 1},       {kUpRight, 1, 2}, {kRight, 2, 3},  {kDownRight, 3, 4}, {kDown, 4, 5},
        {kDownLeft, 5, 6}, {kLeft, 6, 7},    {kUpLeft, 7, 8}, {kCentred, 8, 0},
    };
    for (const DirectionCase& c : cases) {
        EXPECT_EQ(hidHatValue(c.direction, 0, 8), c.fromZero) << describe(c.direction);
        EXPECT_EQ(hidHatValue(c.direction, 1, 0), c.fromOne) << describe(c.direction);
    }
    // Only the signs count.
    EXPECT_EQ(hidHatValue(HIDHatDirection{5, -100}, 0, 8), 1);
    EXPECT_EQ(hidHatValue(HIDHatDirection{-3, 0}, 1, 0), 7);
}

TEST(HIDHat, DirectionsOfSignsKeepOnlyTheSigns) {
    EXPECT_EQ(hidHatDirectionOfSigns(0, 0), kCentred);
    EXPECT_EQ(hidHatDirectionOfSigns(32767, -1), kUpRight);
    EXPECT_EQ(hidHatDirectionOfSigns(-2, 99), kDownLeft);
    EXPECT_EQ(hidHatDirectionOfSigns(std::numeric_limits<std::int64_t>::min(), 0), kLeft);
}

// What a writer puts in a field, a reader of the same range gets back.
TEST(HIDHat, ValueAndDirectionRoundTrip) {
    for (const std::int32_t minimum : {0, 1, -4, 100}) {
        const std::int32_t maximum = minimum + 7, nullValue = maximum + 1;
        for (const HIDHatDirection& direction : kClockwise) {
            const std::int32_t value = hidHatValue(direction, minimum, nullValue);
            EXPECT_EQ(hidHatDirection(value, minimum, maximum), direction)
                << describe(direction) << " from " << minimum;
        }
        EXPECT_EQ(hidHatDirection(hidHatValue(kCentred, minimum, nullValue), minimum, maximum),
                  kCentred);
    }
}

}  // namespace
}  // namespace garvish
