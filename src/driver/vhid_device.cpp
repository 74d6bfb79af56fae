#include "driver/vhid_device.h"

#include <algorithm>
#include <cmath>

#include "hid/hid_descriptor_writer.h"
#include "hid/hid_hat.h"
#include "hid/hid_usages.h"

namespace garvish {
namespace {

using namespace hid;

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

void appendButtons(HIDDescriptorWriter& d, const std::vector<int>& buttonBits, bool gamePad,
                   bool hasHat) {
    d.item(HIDItemTag::UsagePage, kButtonPage);
    if (gamePad) {
        // One usage per bit, in the order of the bits (HID 1.11, 6.2.2.8).
        for (int index : buttonBits) d.item(HIDItemTag::Usage, padButtonUsage(index, hasHat));
    } else {
        d.item(HIDItemTag::UsageMinimum, 1)
            .item(HIDItemTag::UsageMaximum, static_cast<std::int64_t>(buttonBits.size()));
    }
    d.item(HIDItemTag::LogicalMinimum, 0)
        .item(HIDItemTag::LogicalMaximum, 1)
        .item(HIDItemTag::ReportSize, 1)
        .item(HIDItemTag::ReportCount, static_cast<std::int64_t>(buttonBits.size()))
        .item(HIDItemTag::Input, kVariable);
}

// Eight directions clockwise from up, 45 degrees apart; 8 is the null state.
void appendHat(HIDDescriptorWriter& d) {
    d.item(HIDItemTag::UsagePage, kGenericDesktopPage)
        .item(HIDItemTag::Usage, kHatSwitchUsage)
        .item(HIDItemTag::LogicalMinimum, 0)
        .item(HIDItemTag::LogicalMaximum, 7)
        .item(HIDItemTag::PhysicalMinimum, 0)
        .item(HIDItemTag::PhysicalMaximum, 315)
        .item(HIDItemTag::Unit, kUnitDegrees)
        .item(HIDItemTag::ReportSize, 4)
        .item(HIDItemTag::ReportCount, 1)
        .item(HIDItemTag::Input, kVariable | kNullState)
        // The axes below have no unit, and physical = logical again.
        .item(HIDItemTag::Unit, 0)
        .item(HIDItemTag::PhysicalMaximum, 0);
}

// Each pointer a physical collection of two signed 16-bit axes over -1..+1 scaled.
void appendPointers(HIDDescriptorWriter& d, int pointers, bool relative) {
    d.item(HIDItemTag::UsagePage, kGenericDesktopPage)
        .item(HIDItemTag::LogicalMinimum, -VHIDDevice::kLogicalLimit)
        .item(HIDItemTag::LogicalMaximum, VHIDDevice::kLogicalLimit)
        .item(HIDItemTag::ReportSize, 16)
        .item(HIDItemTag::ReportCount, 2);
    for (int i = 0; i < pointers; ++i) {
        d.item(HIDItemTag::Usage, kPointerUsage)
            .collection(HIDCollectionType::Physical)
            .item(HIDItemTag::Usage, kPointerAxes[i][0])
            .item(HIDItemTag::Usage, kPointerAxes[i][1])
            .item(HIDItemTag::Input, relative ? kVariable | kRelative : kVariable)
            .endCollection();
    }
}

// The extra buttons present, one bit each, named by their input codes.
void appendExtraButtons(HIDDescriptorWriter& d, const std::vector<std::uint16_t>& keys) {
    std::int64_t count = 0;
    d.item(HIDItemTag::UsagePage, kLinuxKeyCodePage);
    for (std::uint16_t code : keys) {
        if (code == 0) continue;
        d.item(HIDItemTag::Usage, code);
        ++count;
    }
    d.item(HIDItemTag::LogicalMinimum, 0)
        .item(HIDItemTag::LogicalMaximum, 1)
        .item(HIDItemTag::ReportSize, 1)
        .item(HIDItemTag::ReportCount, count)
        .item(HIDItemTag::Input, kVariable);
}

// One byte per extra axis, within its own range.
void appendExtraAxes(HIDDescriptorWriter& d, const std::vector<VHIDExtraAxis>& axes) {
    d.item(HIDItemTag::UsagePage, kLinuxAbsCodePage);
    for (const VHIDExtraAxis& axis : axes) {
        d.item(HIDItemTag::Usage, axis.code)
            .item(HIDItemTag::LogicalMinimum, axis.minimum)
            .item(HIDItemTag::LogicalMaximum, axis.maximum)
            .item(HIDItemTag::ReportSize, 8)
            .item(HIDItemTag::ReportCount, 1)
            .item(HIDItemTag::Input, kVariable);
    }
}

std::vector<std::uint8_t> makeDescriptor(int type, const std::vector<int>& buttonBits, bool hasHat,
                                         int pointers, bool relative, const VHIDExtras& extras,
                                         std::size_t extraButtons) {
    const bool gamePad = type == VHIDDevice::kGamepadType;
    HIDDescriptorWriter d;
    d.item(HIDItemTag::UsagePage, kGenericDesktopPage)
        .item(HIDItemTag::Usage, gamePad ? kGamePadUsage : kJoystickUsage)
        .collection(HIDCollectionType::Application);
    const std::vector<int> plainBits(buttonBits.begin(),
                                     buttonBits.end() - static_cast<std::ptrdiff_t>(extraButtons));
    if (!plainBits.empty()) appendButtons(d, plainBits, gamePad, hasHat);
    if (extraButtons > 0) appendExtraButtons(d, extras.keys);
    std::size_t bits = buttonBits.size();
    if (hasHat) {
        appendHat(d);
        bits += 4;
    }
    if (const std::size_t padding = (8 - bits % 8) % 8; padding > 0) {
        d.item(HIDItemTag::ReportSize, static_cast<std::int64_t>(padding))
            .item(HIDItemTag::ReportCount, 1)
            .item(HIDItemTag::Input, kConstant | kVariable);
    }
    if (pointers > 0) appendPointers(d, pointers, relative);
    if (!extras.axes.empty()) appendExtraAxes(d, extras.axes);
    d.endCollection();
    return d.takeBytes();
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

VHIDDevice::VHIDDevice(int type, int pointerCount, int buttonCount, bool isRelative,
                       VHIDExtras extras)
    : type_(type),
      relative_(isRelative),
      buttonCount_(std::clamp(buttonCount, 0, kMaxButtons)),
      pointers_(static_cast<std::size_t>(std::clamp(pointerCount, 0, kMaxPointers))),
      extras_(std::move(extras)) {
    hasHat_ = type_ == kGamepadType && this->buttonCount() > kPadRight;
    for (int i = 0; i < this->buttonCount(); ++i) {
        if (!(hasHat_ && isPadDirection(i))) buttonBits_.push_back(i);
    }
    // The extra buttons that fit the state's 32 bits; the rest are left out.
    const int plain = buttonCount_;
    const int room = kMaxButtons - plain;
    if (static_cast<int>(extras_.keys.size()) > room)
        extras_.keys.resize(static_cast<std::size_t>(room));
    std::size_t extraButtons = 0;
    for (std::size_t k = 0; k < extras_.keys.size(); ++k) {
        const int index = plain + static_cast<int>(k);
        if (extras_.keys[k] == 0) {
            missingButtons_ |= std::uint32_t{1} << index;
            continue;
        }
        buttonBits_.push_back(index);
        ++extraButtons;
    }
    buttonCount_ += static_cast<int>(extras_.keys.size());
    for (VHIDExtraAxis& axis : extras_.axes) axis.maximum = std::max(axis.minimum, axis.maximum);
    extraValues_.reserve(extras_.axes.size());
    for (const VHIDExtraAxis& axis : extras_.axes) extraValues_.push_back(axis.minimum);
    descriptor_ = makeDescriptor(type_, buttonBits_, hasHat_, this->pointerCount(), relative_,
                                 extras_, extraButtons);
}

bool VHIDDevice::hasButton(int index) const {
    return index >= 0 && index < buttonCount() && ((missingButtons_ >> index) & 1u) == 0;
}

void VHIDDevice::setExtraValue(int index, std::int32_t value) {
    if (index < 0 || index >= static_cast<int>(extraValues_.size())) return;
    const VHIDExtraAxis& axis = extras_.axes[static_cast<std::size_t>(index)];
    const std::int32_t clean = std::clamp(value, axis.minimum, axis.maximum);
    if (extraValues_[static_cast<std::size_t>(index)] == clean) return;
    extraValues_[static_cast<std::size_t>(index)] = clean;
    changed();
}

std::int32_t VHIDDevice::extraValue(int index) const {
    if (index < 0 || index >= static_cast<int>(extraValues_.size())) return 0;
    return extraValues_[static_cast<std::size_t>(index)];
}

void VHIDDevice::setButtonPressed(int index, bool pressed) {
    if (!hasButton(index)) return;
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
    which &= ~missingButtons_;  // an extra button this pad lacks stays released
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
    return (buttonBits_.size() + (hasHat_ ? 4 : 0) + 7) / 8 + pointers_.size() * 4 +
           extraValues_.size();
}

int VHIDDevice::hatValue() const {
    // Opposite directions held together cancel out, as on a pad whose d-pad rocks.
    const int x = int{button(kPadRight)} - int{button(kPadLeft)};
    const int y = int{button(kPadDown)} - int{button(kPadUp)};
    return hidHatValue(hidHatDirectionOfSigns(x, y), 0, kHatCentred);
}

std::vector<std::uint8_t> VHIDDevice::state() const {
    std::vector<std::uint8_t> report;
    fillState(report);
    return report;
}

void VHIDDevice::fillState(std::vector<std::uint8_t>& report) const {
    report.resize(reportSize());
    // The buttons and the hat, at most 32 + 4 bits, gathered into one word without a branch
    // (the held buttons change from one report to the next), then stored byte by byte.
    std::uint64_t bits = 0;
    std::size_t bit = 0;
    for (int index : buttonBits_) bits |= std::uint64_t{button(index)} << bit++;
    if (hasHat_) {
        bits |= std::uint64_t{static_cast<unsigned>(hatValue()) & 0xFu} << bit;
        bit += 4;
    }
    std::size_t at = (bit + 7) / 8;
    for (std::size_t i = 0; i < at; ++i) report[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (const VHIDPoint& p : pointers_) {
        putInt16(report, at, p.x);
        // HID and evdev clients take a smaller y as "up", and the pads' y grows upwards.
        putInt16(report, at + 2, -p.y);
        at += 4;
    }
    for (std::int32_t value : extraValues_) report[at++] = static_cast<std::uint8_t>(value);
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
