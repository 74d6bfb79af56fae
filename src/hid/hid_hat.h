#pragma once

#include <cstdint>

namespace garvish {

// Where a hat switch points, as evdev's ABS_HAT0X and ABS_HAT0Y say it: x and y each -1, 0
// or +1, y growing downwards (up is y -1); both 0 when it is centred.
struct HIDHatDirection {
    std::int8_t x = 0;
    std::int8_t y = 0;
    friend bool operator==(const HIDHatDirection&, const HIDHatDirection&) = default;
};

// The direction of two numbers by their signs alone, as evdev gives a hat's axes.
HIDHatDirection hidHatDirectionOfSigns(std::int64_t x, std::int64_t y);

// The value an eight-way hat field gives `direction`: its logical minimum for up, counting
// clockwise (up-right, right, ... up-left at the minimum + 7), and `nullValue`, outside that
// range, when it is centred (HID Usage Tables, Hat Switch).
std::int32_t hidHatValue(HIDHatDirection direction, std::int32_t logicalMinimum,
                         std::int32_t nullValue);

// The direction a hat field's value names, as the kernel's hid-input reads it: the logical
// range split into eight equal arcs clockwise from up, so that a four-way hat 0..3 names
// up, right, down and left. A value outside the range (the null state) is centred, and so
// is every value of a field whose range is empty.
HIDHatDirection hidHatDirection(std::int32_t value, std::int32_t logicalMinimum,
                                std::int32_t logicalMaximum);

}  // namespace garvish
