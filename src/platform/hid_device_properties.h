#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace garvish {

// What the system knows about one HID device before its descriptor is parsed.
struct HIDDeviceProperties {
    std::optional<std::string> product;  // "Product"; none when the device names nothing
    std::int32_t vendorId = 0;           // "VendorID"
    std::int32_t productId = 0;          // "ProductID"
    std::string location;                // where the device lives, e.g. its hidraw node
};

}  // namespace garvish
