#pragma once

#include <cstdint>

#include "hid/hid_element.h"
#include "input/hid_device.h"

namespace garvish {

// The new state of one input element of a device. `element` points into `device`'s element
// list, which the value keeps alive.
struct HIDValue {
    HIDDeviceRef device;
    const HIDElement* element = nullptr;
    std::int64_t integerValue = 0;

    std::uint32_t cookie() const { return element ? element->cookie : 0; }
};

}  // namespace garvish
