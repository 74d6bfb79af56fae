#pragma once

#include <cstdint>
#include <string>

namespace garvish {

// The kind of a HID element, numbered as the mapper's input tree expects them.
enum class HIDElementType : std::uint32_t {
    InputMisc = 1,       // a variable input field wider than one bit
    InputButton = 2,     // a variable one-bit input field
    InputAxis = 3,       // not produced by the descriptor parser; kept for completeness
    InputScanCodes = 4,  // one slot of an array input field
    Output = 129,
    Feature = 257,
    Collection = 513,
};

// Collection kinds of HID 1.11, 6.2.2.6.
enum class HIDCollectionType : std::uint8_t {
    Physical = 0,
    Application = 1,
    Logical = 2,
    Report = 3,
    NamedArray = 4,
    UsageSwitch = 5,
    UsageModifier = 6,
};

// One element of a HID device: a field of a report (or one slot of an array field), or a
// collection. Built by the report-descriptor parser; immutable afterwards.
struct HIDElement {
    std::uint32_t cookie = 0;  // unique within the device, in descriptor order, from 1
    HIDElementType type = HIDElementType::InputMisc;
    std::uint32_t usagePage = 0;
    std::uint32_t usage = 0;
    std::int64_t logicalMin = 0;
    std::int64_t logicalMax = 0;
    std::int64_t physicalMin = 0;
    std::int64_t physicalMax = 0;
    std::uint32_t reportId = 0;         // 0 when the device uses no report IDs
    std::uint32_t reportBitOffset = 0;  // from the first bit after the report ID byte
    std::uint32_t reportBitSize = 0;    // 0 for collections
    bool isRelative = false;
    bool hasNullState = false;
    std::uint32_t parentCookie = 0;  // the enclosing collection; 0 at the top level
    HIDCollectionType collectionType = HIDCollectionType::Physical;  // collections only
    std::string name;  // the element's own name; empty when the device gives none

    bool isInput() const {
        return type == HIDElementType::InputMisc || type == HIDElementType::InputButton ||
               type == HIDElementType::InputAxis || type == HIDElementType::InputScanCodes;
    }
};

}  // namespace garvish
