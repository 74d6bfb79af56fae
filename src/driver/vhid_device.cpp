#include "driver/vhid_device.h"

#include <algorithm>
#include <cmath>

#include "hid/hid_usages.h"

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

using namespace hid;
constexpr std::uint8_t kApplicationCollection = 0x01;
constexpr std::uint8_t kPhysicalCollection = 0x00;
// Input item flags (HID 1.11, 6.2.2.5): bit 0 constant, bit 1 variable, bit 2 relative,
// bit 6 null state (a value outside the logical range means "no position").
constexpr std::uint8_t kDataVariableAbsolute = 0x02;
constexpr std::uint8_t kDataVariableRelative = 0x06;
constexpr std::uint8_t kDataVariableAbsoluteNull = 0x42;
constexpr std::uint8_t kConstant = 0x03;
constexpr std::uint8_t kPhysicalMinimum8 = 0x35;
constexpr std::uint8_t kPhysicalMaximum8 = 0x45;
constexpr std::uint8_t kPhysicalMaximum16 = 0x46;
constexpr std::uint8_t kUnit8 = 0x65;
// HID 1.11, 6.2.2.7: English Rotation, degrees.
constexpr std::uint8_t kUnitDegrees = 0x14;

// The two usages of each pointer: pointer 0 is the right stick, 1 the left stick, 2 the
// triggers. hid-input turns them into ABS_RX/ABS_RY, ABS_X/ABS_Y and ABS_Z/ABS_RZ.
constexpr std::uint8_t kPointerAxes[VHIDDevice::kMaxPointers][2] = {
    {kRxUsage, kRyUsage},
    {kXUsage, kYUsage},
    {kZUsage, kRzUsage},
};

// hid-input gives Button usage u of a Game Pad application the code BTN_GAMEPAD + u - 1
// for u up to 16: 1 BTN_A, 2 BTN_B, 4 BTN_X, 5 BTN_Y, 7 BTN_TL, 8 BTN_TR, 11 BTN_SELECT,
// 12 BTN_START, 13 BTN_MODE, 14 BTN_THUMBL, 15 BTN_THUMBR; 17 and on become
// BTN_TRIGGER_HAPPY1 and on. Indices 4..7 are the d-pad (the hat), index 14 the guide button.
constexpr int kPadButtons = 15;
constexpr std::uint8_t kPadButtonUsages[kPadButtons] = {1,  2,  4,  5,  0, 0, 0, 0,
                                                        12, 11, 14, 15, 7, 8, 13};
constexpr int kFirstExtraUsage = 17;

bool isPadDirection(int index) {
    return index >= VHIDDevice::kPadUp && index <= VHIDDevice::kPadRight;
}

// The Button-page usage of button `index` on a game pad.
std::uint8_t padButtonUsage(int index, bool hasHat) {
    if (index < kPadButtons && !isPadDirection(index)) return kPadButtonUsages[index];
    // Without a hat (fewer than eight buttons) the d-pad's buttons are plain extra buttons.
    if (!hasHat && isPadDirection(index)) {
        return static_cast<std::uint8_t>(kFirstExtraUsage + index - VHIDDevice::kPadUp);
    }
    return static_cast<std::uint8_t>(kFirstExtraUsage + index - kPadButtons);
}

void appendButtonBits(std::vector<std::uint8_t>& d, std::size_t count) {
    d.insert(d.end(), {kLogicalMinimum8, 0, kLogicalMaximum8, 1, kReportSize, 1, kReportCount,
                       static_cast<std::uint8_t>(count), kInput, kDataVariableAbsolute});
}

std::vector<std::uint8_t> makeDescriptor(int type, const std::vector<int>& buttonBits, bool hasHat,
                                         int pointers, bool relative) {
    const bool gamePad = type == VHIDDevice::kGamepadType;
    std::vector<std::uint8_t> d = {
        kUsagePage,  kGenericDesktopPage,
        kUsage,      static_cast<std::uint8_t>(gamePad ? kGamePadUsage : kJoystickUsage),
        kCollection, kApplicationCollection,
    };
    const std::size_t buttons = buttonBits.size();
    if (buttons > 0) {
        d.insert(d.end(), {kUsagePage, kButtonPage});
        if (gamePad) {
            // One usage per bit, in the order of the bits (HID 1.11, 6.2.2.8).
            for (int index : buttonBits) d.insert(d.end(), {kUsage, padButtonUsage(index, hasHat)});
        } else {
            d.insert(d.end(),
                     {kUsageMinimum, 1, kUsageMaximum, static_cast<std::uint8_t>(buttons)});
        }
        appendButtonBits(d, buttons);
    }
    std::size_t bits = buttons;
    if (hasHat) {
        // Eight directions clockwise from up, 45 degrees apart; 8 is the null state.
        d.insert(d.end(),
                 {kUsagePage, kGenericDesktopPage, kUsage, kHatSwitchUsage, kLogicalMinimum8, 0,
                  kLogicalMaximum8, 7, kPhysicalMinimum8, 0, kPhysicalMaximum16, 0x3B, 0x01, kUnit8,
                  kUnitDegrees, kReportSize, 4, kReportCount, 1, kInput, kDataVariableAbsoluteNull,
                  // The axes below have no unit, and physical = logical again.
                  kUnit8, 0, kPhysicalMaximum8, 0});
        bits += 4;
    }
    if (const std::size_t padding = (8 - bits % 8) % 8; padding > 0) {
        d.insert(d.end(), {kReportSize, static_cast<std::uint8_t>(padding), kReportCount, 1, kInput,
                           kConstant});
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

// std::lround (halves away from zero) without the library call: the scaled value is
// within +-32767, so the truncation and the difference from it are exact.
long roundHalfAway(double v) {
    long whole = static_cast<long>(v);
    const double fraction = v - static_cast<double>(whole);
    if (fraction >= 0.5) ++whole;
    if (fraction <= -0.5) --whole;
    return whole;
}

void putInt16(std::vector<std::uint8_t>& out, std::size_t at, double v) {
    const auto value = static_cast<std::int16_t>(roundHalfAway(v * VHIDDevice::kLogicalLimit));
    const auto bits = static_cast<std::uint16_t>(value);
    out[at] = static_cast<std::uint8_t>(bits & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace

VHIDDevice::VHIDDevice(int type, int pointerCount, int buttonCount, bool isRelative)
    : type_(type),
      relative_(isRelative),
      buttonCount_(std::clamp(buttonCount, 0, kMaxButtons)),
      pointers_(static_cast<std::size_t>(std::clamp(pointerCount, 0, kMaxPointers))) {
    hasHat_ = type_ == kGamepadType && this->buttonCount() > kPadRight;
    for (int i = 0; i < this->buttonCount(); ++i) {
        if (!(hasHat_ && isPadDirection(i))) buttonBits_.push_back(i);
    }
    descriptor_ = makeDescriptor(type_, buttonBits_, hasHat_, this->pointerCount(), relative_);
}

void VHIDDevice::setButtonPressed(int index, bool pressed) {
    if (index < 0 || index >= buttonCount()) return;
    const std::uint32_t mask = std::uint32_t{1} << index;
    if (((buttons_ & mask) != 0) == pressed) return;
    buttons_ ^= mask;
    changed();
}

void VHIDDevice::setPointerPosition(int index, VHIDPoint position) {
    if (index < 0 || index >= pointerCount()) return;
    const VHIDPoint clean{sanitize(position.x), sanitize(position.y)};
    if (pointers_[static_cast<std::size_t>(index)] == clean) return;
    pointers_[static_cast<std::size_t>(index)] = clean;
    changed();
}

void VHIDDevice::setButtonsPressed(std::uint32_t which, std::uint32_t pressed) {
    if (buttonCount() < 32) which &= (std::uint32_t{1} << buttonCount()) - 1;
    const std::uint32_t next = (buttons_ & ~which) | (pressed & which);
    if (next == buttons_) return;
    buttons_ = next;
    changed();
}

bool VHIDDevice::buttonPressed(int index) const {
    return index >= 0 && index < buttonCount() && button(index);
}

VHIDPoint VHIDDevice::pointerPosition(int index) const {
    if (index < 0 || index >= pointerCount()) return {};
    return pointers_[static_cast<std::size_t>(index)];
}

std::size_t VHIDDevice::reportSize() const {
    return (buttonBits_.size() + (hasHat_ ? 4 : 0) + 7) / 8 + pointers_.size() * 4;
}

int VHIDDevice::hatValue() const {
    // Opposite directions held together cancel out, as on a pad whose d-pad rocks.
    const int x = int{button(kPadRight)} - int{button(kPadLeft)};
    const int y = int{button(kPadDown)} - int{button(kPadUp)};
    // Clockwise from up: up, up-right, right, down-right, down, down-left, left, up-left.
    static constexpr int kByDirection[3][3] = {
        {7, 0, 1},            // y = -1 (up): x = -1, 0, +1
        {6, kHatCentred, 2},  // y = 0
        {5, 4, 3},            // y = +1 (down)
    };
    return kByDirection[y + 1][x + 1];
}

std::vector<std::uint8_t> VHIDDevice::state() const {
    std::vector<std::uint8_t> report;
    fillState(report);
    return report;
}

void VHIDDevice::fillState(std::vector<std::uint8_t>& report) const {
    report.assign(reportSize(), 0);
    std::size_t bit = 0;
    for (int index : buttonBits_) {
        if (button(index)) report[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        ++bit;
    }
    if (hasHat_) {
        const auto hat = static_cast<unsigned>(hatValue());
        for (int i = 0; i < 4; ++i, ++bit) {
            if ((hat >> i) & 1u) report[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
    }
    std::size_t at = (bit + 7) / 8;
    for (const VHIDPoint& p : pointers_) {
        putInt16(report, at, p.x);
        // HID and evdev clients take a smaller y as "up", and the pads' y grows upwards.
        putInt16(report, at + 2, -p.y);
        at += 4;
    }
}

void VHIDDevice::endChanges() {
    batching_ = false;
    if (!changedWhileBatching_) return;
    changedWhileBatching_ = false;
    stateChanged();
}

void VHIDDevice::stateChanged() {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    fillState(report_);
    delegate->VHIDDeviceStateChanged(*this, report_);
}

}  // namespace garvish
