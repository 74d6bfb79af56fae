#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "hid/hid_element.h"
#include "hid/hid_usage_pair.h"

namespace garvish {

// The domain of errors about malformed report descriptors.
inline constexpr const char* kHIDDescriptorErrorDomain = "Garvish.HIDDescriptor";

// What a report descriptor declares.
struct HIDParsedDescriptor {
    std::vector<HIDElement> elements;  // cookie order; elements[i].cookie == i + 1
    std::vector<HIDUsagePair> applicationUsages;
    // Every usage page named by an Input item, padding and fields without elements included,
    // in ascending order: what reading the device's reports can reveal.
    std::vector<std::uint32_t> inputUsagePages;
    bool usesReportIds = false;
};

// Parses a HID 1.11 report descriptor. A malformed or truncated descriptor gives an error
// that says what is wrong and at which byte offset; nothing is read past its end. Usages
// are resolved as the Linux kernel resolves them: at each main item, the short (1- or
// 2-byte) usages before it take the last Usage Page. Fields wider than 32 bits keep their
// place in the report but give no elements.
Result<HIDParsedDescriptor> parseHIDReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace garvish
