#include "input/hid_classifier.h"

#include "input/hid_descriptor_parser.h"

namespace garvish {
namespace {

constexpr std::uint32_t kGenericDesktop = 0x01;
constexpr std::uint32_t kFidoAlliance = 0xF1D0;

bool isController(const HIDUsagePair& pair) {
    return pair.usagePage == kGenericDesktop &&
           (pair.usage == 0x04 || pair.usage == 0x05 || pair.usage == 0x08);
}

bool isPrivate(const HIDUsagePair& pair) {
    return (pair.usagePage == kGenericDesktop && (pair.usage == 0x06 || pair.usage == 0x07)) ||
           pair.usagePage == kFidoAlliance;
}

}  // namespace

bool isGameControllerDescriptor(std::span<const std::uint8_t> descriptor) {
    const auto parsed = parseHIDReportDescriptor(descriptor);
    if (!parsed) return false;
    bool controller = false;
    for (const auto& pair : parsed->applicationUsages) {
        if (isPrivate(pair)) return false;
        controller = controller || isController(pair);
    }
    return controller;
}

}  // namespace garvish
