/*
 * Turns a node's capabilities into a HID report descriptor and keeps one matching report up to
 * date. The constructor chooses the axes and direction pads, describes buttons, axes and hats in
 * that order, and records where each event code lands in the report. From then on apply() works
 * from those tables alone and changes bytes in place. It sets `changed_` only when a byte really
 * differs, so events without effect cause no report. Descriptor items and byte offsets advance
 * together, so a change to one needs the same change to the other.
 */
#include "platform/linux/pads/evdev_report_encoder.h"

#include <libevdev/libevdev.h>

#include <algorithm>

#include "foundation/format.h"
#include "hid/hid_descriptor_writer.h"
#include "hid/hid_hat.h"
#include "hid/hid_usages.h"

namespace garvish {
namespace {

using namespace hid;
// The hat counts 1 (up) to 8 (up-left) clockwise, 0 when centred.
constexpr std::int32_t kHatUp = 1, kHatUpLeft = 8, kHatCentred = 0;

std::string absName(std::uint16_t code) {
    const char* name = libevdev_event_code_get_name(EV_ABS, code);
    return name ? std::string(name) : formatString("axis 0x%02x", code);
}

bool isHatCode(std::uint16_t code) { return code >= ABS_HAT0X && code <= ABS_HAT3Y; }

const EvdevAxis* findAxis(const std::vector<EvdevAxis>& axes, std::uint16_t code) {
    for (const EvdevAxis& axis : axes)
        if (axis.code == code) return &axis;
    return nullptr;
}

// A direction pad: a hat code whose range is exactly -1 to 1.
bool isDirectionRange(const EvdevAxis* axis) {
    // A null axis counts as no direction pad, so a hat code whose partner is absent becomes an
    // ordinary axis.
    return axis && axis->minimum == -1 && axis->maximum == 1;
}

// The absolute axes the pad offers: axes, and hat pairs that are direction pads.
struct OfferedAbs {
    // These point into the vector given to offeredAbs(), which must outlive them.
    std::vector<const EvdevAxis*> axes;
    std::vector<std::uint16_t> hatPairs;  // the X code of each pair
    std::vector<std::string> problems;
};

OfferedAbs offeredAbs(const std::vector<EvdevAxis>& all) {
    OfferedAbs offered;
    for (const EvdevAxis& axis : all) {
        if (axis.code >= ABS_MT_SLOT) continue;
        if (isHatCode(axis.code)) {
            // Hat codes alternate X and Y from ABS_HAT0X, so an odd distance marks a Y code.
            // ABS_HAT1Y lies 3 above ABS_HAT0X; 3 % 2 is 1, and stepping back 1 gives ABS_HAT1X.
            const std::uint16_t xCode = axis.code - (axis.code - ABS_HAT0X) % 2;
            if (isDirectionRange(findAxis(all, xCode)) &&
                isDirectionRange(findAxis(all, xCode + 1))) {
                // Both codes of a pair come through here, but only the X code records it, or the
                // hat would be described twice.
                if (axis.code == xCode) offered.hatPairs.push_back(xCode);
                continue;
            }
        }
        // Hat codes that form no direction pad are checked here too. writeAxis() relies on this
        // test, since std::clamp needs a minimum that is not above the maximum.
        if (axis.minimum >= axis.maximum) {
            offered.problems.push_back(
                formatString("%s has the range %d to %d, which is %s; it is left out",
                             absName(axis.code).c_str(), axis.minimum, axis.maximum,
                             axis.minimum == axis.maximum ? "empty" : "inverted"));
            continue;
        }
        offered.axes.push_back(&axis);
    }
    return offered;
}

// One bit per button on the Button page, padded to a byte; answers the bytes they take.
std::uint32_t writeButtons(HIDDescriptorWriter& d, std::size_t count) {
    if (count == 0) return 0;
    d.item(HIDItemTag::UsagePage, kButtonPage)
        .item(HIDItemTag::UsageMinimum, 1)
        .item(HIDItemTag::UsageMaximum, static_cast<std::int64_t>(count))
        .item(HIDItemTag::LogicalMinimum, 0)
        .item(HIDItemTag::LogicalMaximum, 1)
        .item(HIDItemTag::ReportSize, 1)
        .item(HIDItemTag::ReportCount, static_cast<std::int64_t>(count))
        .item(HIDItemTag::Input, kVariable);
    // The padding lets the axes start on a whole byte, as their offsets assume. With 11 buttons, 5
    // bits are added and (11 + 7) / 8 gives 2 bytes.
    if (count % 8 != 0) {
        d.item(HIDItemTag::ReportSize, static_cast<std::int64_t>(8 - count % 8))
            .item(HIDItemTag::ReportCount, 1)
            .item(HIDItemTag::Input, kConstant | kVariable);
    }
    return static_cast<std::uint32_t>((count + 7) / 8);
}

}  // namespace

EvdevReportEncoder::EvdevReportEncoder(const EvdevCapabilities& capabilities) {
    // Bit 0 is a real button, so an undeclared key needs -1 rather than 0.
    buttonBit_.fill(-1);
    OfferedAbs abs = offeredAbs(capabilities.axes);
    problems_ = std::move(abs.problems);
    std::size_t buttons = 0;
    bool gamePad = false;
    // A code listed twice keeps its first bit and uses up no second one. A single code from
    // BTN_GAMEPAD to BTN_THUMBR is enough to call the device a game pad.
    for (std::uint16_t code : capabilities.buttons)
        if (code >= BTN_MISC && code < KEY_CNT && buttonBit_[code] < 0) {
            buttonBit_[code] = static_cast<std::int16_t>(buttons++);
            gamePad = gamePad || (code >= BTN_GAMEPAD && code <= BTN_THUMBR);
        }

    HIDDescriptorWriter d;
    d.item(HIDItemTag::UsagePage, kGenericDesktopPage)
        .item(HIDItemTag::Usage, gamePad ? kGamePadUsage : kJoystickUsage)
        .collection(HIDCollectionType::Application);
    std::uint32_t offset = writeButtons(d, buttons);  // bytes
    offset = writeAxes(d, abs.axes, offset);
    offset = writeHats(d, abs.hatPairs, offset);
    d.endCollection();
    descriptor_ = d.takeBytes();

    // The state the node was opened in.
    report_.assign(offset, 0);
    // This must follow the layout and the sizing of the report, as apply() uses both. It also
    // brings each axis into its range, which the zero bytes may lie outside.
    for (std::uint16_t code : capabilities.buttonsDown) apply(EV_KEY, code, 1);
    for (const EvdevAxis& axis : capabilities.axes)
        if (axis.code < ABS_CNT) apply(EV_ABS, axis.code, axis.value);
    // The opening state does not count as a change; it is available from report().
    changed_ = false;
}

// One signed 32-bit field per axis with the axis's own range, written in four bytes
// whatever the range needs.
std::uint32_t EvdevReportEncoder::writeAxes(HIDDescriptorWriter& d,
                                            const std::vector<const EvdevAxis*>& axes,
                                            std::uint32_t offset) {
    // Size and count are global HID items and stay in force until replaced. They are written even
    // without axes, because writeHats() sets its own size but relies on this count of 1.
    d.item(HIDItemTag::ReportSize, 32).item(HIDItemTag::ReportCount, 1);
    for (const EvdevAxis* axis : axes) {
        const bool named = axis->code <= ABS_RZ;
        // ABS_X to ABS_RZ are codes 0 to 5 and map straight onto X to Rz. The others wrap round
        // the same six usages: ABS_GAS, code 9, gets 9 % 6 = 3, the usage of ABS_RX but on the
        // vendor page. Codes six apart therefore share a usage, and only their order tells them
        // apart.
        d.item(HIDItemTag::UsagePage, named ? kGenericDesktopPage : kFirstVendorPage)
            .item(HIDItemTag::Usage, kXUsage + (named ? axis->code : axis->code % 6))
            .item(HIDItemTag::LogicalMinimum, axis->minimum, HIDItemSize::Four)
            .item(HIDItemTag::LogicalMaximum, axis->maximum, HIDItemSize::Four)
            .item(HIDItemTag::Input, kVariable);
        absTarget_[axis->code] = {Slot::Axis, static_cast<std::uint16_t>(axes_.size())};
        axes_.push_back(AxisField{offset, axis->minimum, axis->maximum});
        offset += 4;
    }
    return offset;
}

// One 8-bit hat switch per direction pad, counting 1 to 8 from up clockwise, 0 centred.
std::uint32_t EvdevReportEncoder::writeHats(HIDDescriptorWriter& d,
                                            const std::vector<std::uint16_t>& hatPairs,
                                            std::uint32_t offset) {
    if (!hatPairs.empty()) {
        d.item(HIDItemTag::UsagePage, kGenericDesktopPage)
            .item(HIDItemTag::LogicalMinimum, kHatUp)
            .item(HIDItemTag::LogicalMaximum, kHatUpLeft)
            .item(HIDItemTag::ReportSize, 8);
    }
    for (std::uint16_t xCode : hatPairs) {
        // The logical range starts at 1, so the centred value 0 lies outside it, which the null
        // state flag declares to be valid.
        d.item(HIDItemTag::Usage, kHatSwitchUsage).item(HIDItemTag::Input, kVariable | kNullState);
        const auto index = static_cast<std::uint16_t>(hats_.size());
        absTarget_[xCode] = {Slot::HatX, index};
        absTarget_[xCode + 1] = {Slot::HatY, index};
        hats_.push_back(HatField{offset});
        offset += 1;
    }
    return offset;
}

bool EvdevReportEncoder::apply(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    if (type == EV_KEY) {
        if (code >= KEY_CNT || buttonBit_[code] < 0) return false;
        // Bits fill each byte from the lowest up, as HID orders them: bit 10 is in byte 1 with
        // mask 4.
        const int bit = buttonBit_[code];
        std::uint8_t& byte = report_[static_cast<std::size_t>(bit / 8)];
        const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
        // 1 is a press and 2 its auto-repeat; both hold the button down.
        const auto next = static_cast<std::uint8_t>(value != 0 ? byte | mask : byte & ~mask);
        if (next == byte) return false;
        byte = next;
        changed_ = true;
        return true;
    }
    if (type != EV_ABS || code >= ABS_CNT) return false;
    const AbsTarget target = absTarget_[code];
    switch (target.slot) {
        case Slot::None:
            return false;
        case Slot::Axis: {
            // The comparison is made on the bytes after clamping, so moving between two values
            // beyond the same end of the range is no change.
            const AxisField& field = axes_[target.index];
            std::uint8_t before[4];
            std::copy_n(report_.begin() + field.byteOffset, 4, before);
            writeAxis(field, value);
            if (std::equal(before, before + 4, report_.begin() + field.byteOffset)) return false;
            changed_ = true;
            return true;
        }
        case Slot::HatX:
        case Slot::HatY: {
            // An event carries only one of the two coordinates, so the other is remembered in the
            // hat and the direction is worked out from both.
            HatField& hat = hats_[target.index];
            (target.slot == Slot::HatX ? hat.x : hat.y) = value;
            const std::uint8_t before = report_[hat.byteOffset];
            writeHat(hat);
            if (report_[hat.byteOffset] == before) return false;
            changed_ = true;
            return true;
        }
    }
    return false;
}

void EvdevReportEncoder::writeAxis(const AxisField& field, std::int32_t value) {
    // The value is stored in two's complement, lowest byte first, as HID requires: -2 becomes FE
    // FF FF FF.
    const auto bits = static_cast<std::uint32_t>(std::clamp(value, field.minimum, field.maximum));
    for (std::uint32_t i = 0; i < 4; ++i)
        report_[field.byteOffset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void EvdevReportEncoder::writeHat(HatField& hat) {
    report_[hat.byteOffset] = static_cast<std::uint8_t>(
        hidHatValue(hidHatDirectionOfSigns(hat.x, hat.y), kHatUp, kHatCentred));
}

bool EvdevReportEncoder::releaseAll() {
    const std::vector<std::uint8_t> before = report_;
    // Zero means released for a button and centred for a hat, so only the axes need a value of
    // their own.
    std::fill(report_.begin(), report_.end(), 0);
    for (const AxisField& field : axes_) {
        // The width of a full 32-bit range does not fit in 32 bits, hence the 64-bit sum. The
        // division rounds down: 0 to 255 rests at 127, and -32768 to 32767 at -32768 + 32767 = -1.
        const std::int64_t middle =
            field.minimum + (std::int64_t{field.maximum} - field.minimum) / 2;
        writeAxis(field, static_cast<std::int32_t>(middle));
    }
    // The remembered coordinates must go with the bytes, or the next event on one code would be
    // combined with the old value of the other.
    for (HatField& hat : hats_) hat.x = hat.y = 0;
    // `changed_` is left as it is here, so a change still waiting for takeReport() is not lost.
    if (report_ == before) return false;
    changed_ = true;
    return true;
}

}  // namespace garvish
