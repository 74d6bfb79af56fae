#pragma once

#include <cstddef>
#include <cstdint>

// The items a HID report descriptor is made of (HID 1.11, section 6.2.2): the one place
// their tags and bits are named, for the parser and the writer alike.
namespace garvish {

// bType of a short item (section 6.2.2.2).
enum class HIDItemType : std::uint8_t { Main = 0, Global = 1, Local = 2, Reserved = 3 };

// A short item's prefix without its bSize bits: bTag in the high four bits, bType in the
// next two (section 6.2.2.2).
enum class HIDItemTag : std::uint8_t {
    // Main items (section 6.2.2.4).
    Input = 0x80,
    Output = 0x90,
    Collection = 0xA0,
    Feature = 0xB0,
    EndCollection = 0xC0,
    // Global items (section 6.2.2.7).
    UsagePage = 0x04,
    LogicalMinimum = 0x14,
    LogicalMaximum = 0x24,
    PhysicalMinimum = 0x34,
    PhysicalMaximum = 0x44,
    UnitExponent = 0x54,
    Unit = 0x64,
    ReportSize = 0x74,
    ReportId = 0x84,
    ReportCount = 0x94,
    Push = 0xA4,
    Pop = 0xB4,
    // Local items (section 6.2.2.8).
    Usage = 0x08,
    UsageMinimum = 0x18,
    UsageMaximum = 0x28,
    DesignatorIndex = 0x38,
    DesignatorMinimum = 0x48,
    DesignatorMaximum = 0x58,
    StringIndex = 0x78,
    StringMinimum = 0x88,
    StringMaximum = 0x98,
    Delimiter = 0xA8,
};

// The prefix of a long item (section 6.2.2.3), followed by bDataSize and bLongItemTag.
inline constexpr std::uint8_t kHIDLongItemPrefix = 0xFE;

constexpr HIDItemTag hidItemTag(std::uint8_t prefix) {
    return static_cast<HIDItemTag>(prefix & 0xFC);
}

constexpr HIDItemType hidItemType(HIDItemTag tag) {
    return static_cast<HIDItemType>((static_cast<std::uint8_t>(tag) >> 2) & 0x3);
}

// The number of data bytes a short item's prefix announces: bSize 3 means four.
constexpr std::size_t hidItemDataSize(std::uint8_t prefix) {
    constexpr std::size_t kSizes[4] = {0, 1, 2, 4};
    return kSizes[prefix & 0x3];
}

// Whether an item's data is a two's-complement number: the extents and the unit exponent
// (section 6.2.2.7). Every other item's data is unsigned.
constexpr bool hidItemIsSigned(HIDItemTag tag) {
    return tag == HIDItemTag::LogicalMinimum || tag == HIDItemTag::LogicalMaximum ||
           tag == HIDItemTag::PhysicalMinimum || tag == HIDItemTag::PhysicalMaximum ||
           tag == HIDItemTag::UnitExponent;
}

namespace hid {

// The data bits of an Input, Output or Feature item (section 6.2.2.5). A clear bit is the
// opposite: data, array, absolute, no null state.
inline constexpr std::uint32_t kConstant = 0x01;
inline constexpr std::uint32_t kVariable = 0x02;
inline constexpr std::uint32_t kRelative = 0x04;
inline constexpr std::uint32_t kNullState = 0x40;

// Unit (section 6.2.2.7): degrees, the system nibble 4 (English Rotation) with its first
// dimension, rotation, to the power 1.
inline constexpr std::uint32_t kUnitDegrees = 0x14;

}  // namespace hid
}  // namespace garvish
