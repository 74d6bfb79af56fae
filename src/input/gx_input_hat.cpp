/*
 * Translates the single number a hat switch reports into its four direction children. Selecting a
 * sub-input accepts only the four straight directions, whereas the live state comes from lookup
 * tables in which a diagonal engages two children at once. The logical maximum tells how many
 * positions the hat has and whether they count from 0 or 1.
 */
#include "input/gx_input_hat.h"

#include "foundation/localized_strings.h"
#include "input/input_names.h"

namespace garvish {
namespace {

// Rows by value of a hat counting from 1 (0 is centred); columns Up, Down, Left, Right.
constexpr std::array<std::array<bool, 4>, 9> kEightWay = {{
    {0, 0, 0, 0},
    {1, 0, 0, 0},
    {1, 0, 0, 1},
    {0, 0, 0, 1},
    {0, 1, 0, 1},
    {0, 1, 0, 0},
    {0, 1, 1, 0},
    {0, 0, 1, 0},
    {1, 0, 1, 0},
}};
// The four-way counterpart with the same columns; its rows run centred, up, right, down, left.
constexpr std::array<std::array<bool, 4>, 5> kFourWay = {{
    {0, 0, 0, 0},
    {1, 0, 0, 0},
    {0, 0, 0, 1},
    {0, 1, 0, 0},
    {0, 0, 1, 0},
}};

}  // namespace

std::shared_ptr<GXInputHat> GXInputHat::create(const HIDElement& element, std::int32_t index,
                                               std::weak_ptr<GXInputPathElement> parent) {
    auto hat = std::make_shared<GXInputHat>(element, index, std::move(parent));
    Children directions;
    // The order must match kUp to kRight and the table columns, because children are found by
    // position.
    directions.push_back(GXInput::create(localizedString("hat up"), "Up", hat));
    directions.push_back(GXInput::create(localizedString("hat down"), "Down", hat));
    directions.push_back(GXInput::create(localizedString("hat left"), "Left", hat));
    directions.push_back(GXInput::create(localizedString("hat right"), "Right", hat));
    hat->setChildren(std::move(directions));
    return hat;
}

GXInputHat::GXInputHat(const HIDElement& element, std::int32_t index,
                       std::weak_ptr<GXInputPathElement> parent)
    : GXInput(localizedNumbered("hat switch %d", index), numberedEid("Hat Switch", index), &element,
              std::move(parent)),
      max_(element.logicalMax) {}

std::shared_ptr<GXInput> GXInputHat::findSubInputForValue(const HIDValue& value) {
    // Unsigned, so that negative values select nothing.
    const auto v = static_cast<std::uint64_t>(value.integerValue);
    std::uint64_t up, right, down, left;
    // The straight directions lie one step apart on a four-way hat and two on an eight-way one.
    // With a maximum of 7, the value 2 is right, while 1 is the diagonal up-right and selects
    // nothing.
    switch (max_) {
        case 3:
            up = 0, right = 1, down = 2, left = 3;
            break;
        case 4:
            up = 1, right = 2, down = 3, left = 4;
            break;
        case 7:
            up = 0, right = 2, down = 4, left = 6;
            break;
        case 8:
            up = 1, right = 3, down = 5, left = 7;
            break;
        default:
            return nullptr;
    }
    if (v == up) return sharedChildAt(kUp);
    if (v == right) return sharedChildAt(kRight);
    if (v == down) return sharedChildAt(kDown);
    if (v == left) return sharedChildAt(kLeft);
    return nullptr;
}

std::array<bool, 4> GXInputHat::directionsForValue(std::int64_t value) const {
    auto v = static_cast<std::uint64_t>(value);
    auto max = static_cast<std::uint64_t>(max_);
    // A hat counting from 0 is read as one counting from 1.
    if (max % 2 == 1) {
        // With a maximum of 7, the value 1 becomes row 2, up and right. A value of -1 wraps round
        // to row 0, and 8 becomes 9, past the table; both read as centred.
        v += 1;
        max += 1;
    }
    if (max == 8) return v < kEightWay.size() ? kEightWay[v] : std::array<bool, 4>{};
    return v < kFourWay.size() ? kFourWay[v] : std::array<bool, 4>{};
}

void GXInputHat::notifyEvent(const HIDValue& value) {
    const auto directions = directionsForValue(value.integerValue);
    for (std::size_t i = 0; i < directions.size(); ++i) {
        // Directions that are not engaged are written too, which releases those held by the
        // previous value. The hat's own active flag and magnitude are left alone.
        if (GXInput* direction = childAt(i)) {
            direction->setActive(directions[i]);
            direction->setMagnitude(directions[i] ? 1.0f : 0.0f);
        }
    }
}

}  // namespace garvish
