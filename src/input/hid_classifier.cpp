#include "input/hid_classifier.h"

#include "input/hid_descriptor_parser.h"

namespace garvish {
namespace {

constexpr std::uint32_t kGenericDesktop = 0x01;
constexpr std::uint32_t kKeyboardKeypad = 0x07;
constexpr std::uint32_t kFidoAlliance = 0xF1D0;

bool isController(const HIDUsagePair& pair) {
    return pair.usagePage == kGenericDesktop &&
           (pair.usage == 0x04 || pair.usage == 0x05 || pair.usage == 0x08);
}

// Applications whose reports the seat's user must not read through hidraw: mouse (0x02),
// keyboard (0x06), keypad (0x07) and security keys.
bool isPrivate(const HIDUsagePair& pair) {
    return (pair.usagePage == kGenericDesktop &&
            (pair.usage == 0x02 || pair.usage == 0x06 || pair.usage == 0x07)) ||
           pair.usagePage == kFidoAlliance;
}

// Keys and security-key messages are private in whatever collection a device puts them.
bool isPrivatePage(std::uint32_t page) { return page == kKeyboardKeypad || page == kFidoAlliance; }

}  // namespace

bool isGameControllerDescriptor(std::span<const std::uint8_t> descriptor) {
    const auto parsed = parseHIDReportDescriptor(descriptor);
    if (!parsed) return false;
    for (const std::uint32_t page : parsed->inputUsagePages) {
        if (isPrivatePage(page)) return false;
    }
    bool controller = false;
    for (const auto& pair : parsed->applicationUsages) {
        if (isPrivate(pair)) return false;
        controller = controller || isController(pair);
    }
    return controller;
}

}  // namespace garvish
