#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "hid/hid_element.h"
#include "hid/hid_usage_pair.h"
#include "platform/hid_device_properties.h"

namespace garvish {

// One HID device: its properties and its elements in descriptor order. Immutable once built,
// so values may point at its elements for as long as they hold the device.
class HIDDevice {
public:
    HIDDevice(HIDDeviceProperties properties, std::vector<HIDElement> elements);

    const HIDDeviceProperties& properties() const { return properties_; }

    // Every element, collections included, in descriptor order (cookie order).
    const std::vector<HIDElement>& elements() const { return elements_; }

    // The element with `cookie`, or null.
    const HIDElement* elementWithCookie(std::uint32_t cookie) const;

    // The usage pairs of the top-level application collections, in descriptor order; the
    // first one is the device's "DeviceUsagePage" and "DeviceUsage".
    const std::vector<HIDUsagePair>& applicationUsages() const { return applicationUsages_; }

    // Whether every report starts with its report ID byte.
    bool usesReportIds() const { return usesReportIds_; }

    // Integer properties by their matching key: "VendorID", "ProductID", "DeviceUsagePage",
    // "DeviceUsage", "PrimaryUsagePage", "PrimaryUsage". None for an unknown key or a device
    // without an application collection.
    std::optional<std::int64_t> integerProperty(std::string_view key) const;

    // String properties by key: "Product" and "Location".
    std::optional<std::string> stringProperty(std::string_view key) const;

private:
    HIDDeviceProperties properties_;
    std::vector<HIDElement> elements_;
    std::vector<HIDUsagePair> applicationUsages_;
    bool usesReportIds_ = false;
};

using HIDDeviceRef = std::shared_ptr<const HIDDevice>;

// Parses the report descriptor (parseHIDReportDescriptor) and builds the device; an error
// when the descriptor is malformed.
Result<HIDDeviceRef> makeHIDDevice(HIDDeviceProperties properties,
                                   std::span<const std::uint8_t> descriptor);

}  // namespace garvish
