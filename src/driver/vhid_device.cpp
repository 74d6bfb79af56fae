#include "driver/vhid_device.h"

#include <algorithm>
#include <cmath>

namespace garvish {
namespace {

// HID 1.11, 6.2.2: short items are a prefix byte (tag, type, size) and 0, 1, 2 or 4 data
// bytes. Only the items a game pad needs are named here.
enum HidItem : std::uint8_t {
    kUsagePage = 0x05,
    kUsage = 0x09,
    kUsageMinimum = 0x19,
    kUsageMaximum = 0x29,
    kLogicalMinimum8 = 0x15,
    kLogicalMaximum8 = 0x25,
    kLogicalMinimum16 = 0x16,
    kLogicalMaximum16 = 0x26,
    kReportSize = 0x75,
    kReportCount = 0x95,
    kInput = 0x81,
    kCollection = 0xA1,
    kEndCollection = 0xC0,
};

constexpr std::uint8_t kGenericDesktopPage = 0x01;
constexpr std::uint8_t kButtonPage = 0x09;
constexpr std::uint8_t kJoystickUsage = 0x04;
constexpr std::uint8_t kGamePadUsage = 0x05;
constexpr std::uint8_t kPointerUsage = 0x01;
constexpr std::uint8_t kApplicationCollection = 0x01;
constexpr std::uint8_t kPhysicalCollection = 0x00;
// Input item flags (HID 1.11, 6.2.2.5): bit 0 constant, bit 1 variable, bit 2 relative.
constexpr std::uint8_t kDataVariableAbsolute = 0x02;
constexpr std::uint8_t kDataVariableRelative = 0x06;
constexpr std::uint8_t kConstant = 0x03;

// The two usages of each pointer: pointer 0 is the right stick, 1 the left stick, 2 the
// triggers. Distinct usages let evdev clients see the usual stick and trigger axes.
constexpr std::uint8_t kPointerAxes[VHIDDevice::kMaxPointers][2] = {
    {0x33, 0x34},  // Rx, Ry
    {0x30, 0x31},  // X, Y
    {0x32, 0x35},  // Z, Rz
};

std::vector<std::uint8_t> makeDescriptor(int type, int buttons, int pointers, bool relative) {
    std::vector<std::uint8_t> d = {
        kUsagePage,  kGenericDesktopPage,
        kUsage,      type == VHIDDevice::kGamepadType ? kGamePadUsage : kJoystickUsage,
        kCollection, kApplicationCollection,
    };
    if (buttons > 0) {
        const auto count = static_cast<std::uint8_t>(buttons);
        d.insert(d.end(), {kUsagePage, kButtonPage, kUsageMinimum, 1, kUsageMaximum, count,
                           kLogicalMinimum8, 0, kLogicalMaximum8, 1, kReportSize, 1, kReportCount,
                           count, kInput, kDataVariableAbsolute});
        if (const int padding = (8 - buttons % 8) % 8; padding > 0) {
            d.insert(d.end(), {kReportSize, static_cast<std::uint8_t>(padding), kReportCount, 1,
                               kInput, kConstant});
        }
    }
    if (pointers > 0) {
        d.insert(d.end(), {kUsagePage, kGenericDesktopPage, kLogicalMinimum16, 0x01, 0x80,
                           kLogicalMaximum16, 0xFF, 0x7F, kReportSize, 16, kReportCount, 2});
        for (int i = 0; i < pointers; ++i) {
            d.insert(d.end(),
                     {kUsage, kPointerUsage, kCollection, kPhysicalCollection, kUsage,
                      kPointerAxes[i][0], kUsage, kPointerAxes[i][1], kInput,
                      relative ? kDataVariableRelative : kDataVariableAbsolute, kEndCollection});
        }
    }
    d.push_back(kEndCollection);
    return d;
}

// Coordinates outside -1..+1 are held at the limit, and a NaN counts as 0, so that the
// state always maps onto the logical range.
double sanitize(double v) {
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, -1.0, 1.0);
}

void putInt16(std::vector<std::uint8_t>& out, std::size_t at, double v) {
    const auto value = static_cast<std::int16_t>(std::lround(v * VHIDDevice::kLogicalLimit));
    const auto bits = static_cast<std::uint16_t>(value);
    out[at] = static_cast<std::uint8_t>(bits & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace

VHIDDevice::VHIDDevice(int type, int pointerCount, int buttonCount, bool isRelative)
    : type_(type),
      relative_(isRelative),
      buttons_(static_cast<std::size_t>(std::clamp(buttonCount, 0, kMaxButtons)), false),
      pointers_(static_cast<std::size_t>(std::clamp(pointerCount, 0, kMaxPointers))),
      descriptor_(makeDescriptor(type_, this->buttonCount(), this->pointerCount(), relative_)) {}

void VHIDDevice::setButtonPressed(int index, bool pressed) {
    if (index < 0 || index >= buttonCount()) return;
    if (buttons_[static_cast<std::size_t>(index)] == pressed) return;
    buttons_[static_cast<std::size_t>(index)] = pressed;
    stateChanged();
}

void VHIDDevice::setPointerPosition(int index, VHIDPoint position) {
    if (index < 0 || index >= pointerCount()) return;
    const VHIDPoint clean{sanitize(position.x), sanitize(position.y)};
    if (pointers_[static_cast<std::size_t>(index)] == clean) return;
    pointers_[static_cast<std::size_t>(index)] = clean;
    stateChanged();
}

bool VHIDDevice::buttonPressed(int index) const {
    return index >= 0 && index < buttonCount() && buttons_[static_cast<std::size_t>(index)];
}

VHIDPoint VHIDDevice::pointerPosition(int index) const {
    if (index < 0 || index >= pointerCount()) return {};
    return pointers_[static_cast<std::size_t>(index)];
}

std::size_t VHIDDevice::reportSize() const {
    return (buttons_.size() + 7) / 8 + pointers_.size() * 4;
}

std::vector<std::uint8_t> VHIDDevice::state() const {
    std::vector<std::uint8_t> report(reportSize(), 0);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]) report[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    std::size_t at = (buttons_.size() + 7) / 8;
    for (const VHIDPoint& p : pointers_) {
        putInt16(report, at, p.x);
        // HID and evdev clients take a smaller y as "up", and the pads' y grows upwards.
        putInt16(report, at + 2, -p.y);
        at += 4;
    }
    return report;
}

void VHIDDevice::stateChanged() {
    if (auto delegate = delegate_.lock()) delegate->VHIDDeviceStateChanged(*this, state());
}

}  // namespace garvish
