#include "input/hid_classifier.h"

#include "hid/hid_descriptor_parser.h"
#include "hid/hid_usages.h"

namespace garvish {
namespace {

using namespace hid;

bool isController(const HIDUsagePair& pair) {
    return pair.usagePage == kGenericDesktopPage &&
           (pair.usage == kJoystickUsage || pair.usage == kGamePadUsage ||
            pair.usage == kMultiAxisControllerUsage);
}

// Applications whose reports the seat's user must not read through hidraw: mouse (0x02),
// keyboard (0x06), keypad (0x07) and security keys.
bool isPrivate(const HIDUsagePair& pair) {
    return (pair.usagePage == kGenericDesktopPage &&
            (pair.usage == kMouseUsage || pair.usage == kKeyboardUsage ||
             pair.usage == kKeypadUsage)) ||
           pair.usagePage == kFidoAlliancePage;
}

// Keys and security-key messages are private in whatever collection a device puts them.
bool isPrivatePage(std::uint32_t page) {
    return page == kKeyboardPage || page == kFidoAlliancePage;
}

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
