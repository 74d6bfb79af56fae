#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/hid_device.h"
#include "platform/hid_device_source.h"
#include "unit/hid/hid_fixtures.h"

namespace garvish::testing {

// A listener for tests that only open and close a source.
struct SilentSourceListener final : HIDDeviceSourceListener {
    void hidDeviceAttached(const HIDSourceDevice&) override {}
    void hidDeviceDetached(std::uint64_t) override {}
    void hidInputReport(std::uint64_t, std::span<const std::uint8_t>) override {}
};

// A device built from `descriptor`; null when the descriptor is invalid.
inline HIDDeviceRef deviceFrom(const std::vector<std::uint8_t>& descriptor,
                               std::string product = "Test Pad", std::int32_t vendor = 1,
                               std::int32_t productId = 2) {
    HIDDeviceProperties properties;
    properties.product = std::move(product);
    properties.vendorId = vendor;
    properties.productId = productId;
    return makeHIDDevice(properties, descriptor).valueOr(nullptr);
}

}  // namespace garvish::testing
