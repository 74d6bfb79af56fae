#include "platform/linux/pads/evdev_report_encoder.h"

#include <libevdev/libevdev.h>

#include <algorithm>

#include "foundation/format.h"
#include "hid/hid_usages.h"

namespace garvish {
namespace {

// Item prefixes of HID 1.11, section 6.2.2, without their size bits.
enum Item : std::uint8_t {
    kInput = 0x80,
    kCollection = 0xA0,
    kEndCollection = 0xC0,
    kUsagePage = 0x04,
    kLogicalMinimum = 0x14,
    kLogicalMaximum = 0x24,
    kReportSize = 0x74,
    kReportCount = 0x94,
    kUsage = 0x08,
    kUsageMinimum = 0x18,
    kUsageMaximum = 0x28,
};
using namespace hid;
constexpr std::uint32_t kDataVariable = 0x02, kConstant = 0x03, kDataVariableNull = 0x42;

// Appends one short item with `bytes` (0, 1, 2 or 4) data bytes, least significant first.
void item(std::vector<std::uint8_t>& out, std::uint8_t prefix, std::int64_t value, int bytes) {
    const std::uint8_t sizeCode = bytes == 4 ? 3 : static_cast<std::uint8_t>(bytes);
    out.push_back(static_cast<std::uint8_t>(prefix | sizeCode));
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// The smallest size that holds an unsigned number.
int unsignedBytes(std::uint32_t value) { return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : 4; }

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
    return axis && axis->minimum == -1 && axis->maximum == 1;
}

std::int8_t direction(std::int32_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// 1 (up) to 8 (up-left) clockwise, 0 when centred; y grows downwards as in evdev.
std::uint8_t hatValue(std::int8_t x, std::int8_t y) {
    static constexpr std::uint8_t kTable[3][3] = {
        // x = -1, 0, +1
        {8, 1, 2},  // y = -1 (up)
        {7, 0, 3},  // y = 0
        {6, 5, 4},  // y = +1 (down)
    };
    return kTable[y + 1][x + 1];
}

}  // namespace

EvdevReportEncoder::EvdevReportEncoder(const EvdevCapabilities& capabilities) {
    buttonBit_.fill(-1);

    // Which axes are offered, and which hat pairs are direction pads.
    std::vector<const EvdevAxis*> axes;
    std::vector<std::uint16_t> hatPairs;  // the X code of each pair
    for (const EvdevAxis& axis : capabilities.axes) {
        if (axis.code >= ABS_MT_SLOT) continue;
        if (isHatCode(axis.code)) {
            const std::uint16_t xCode = axis.code - (axis.code - ABS_HAT0X) % 2;
            const EvdevAxis* x = findAxis(capabilities.axes, xCode);
            const EvdevAxis* y = findAxis(capabilities.axes, xCode + 1);
            if (isDirectionRange(x) && isDirectionRange(y)) {
                if (axis.code == xCode) hatPairs.push_back(xCode);
                continue;
            }
        }
        if (axis.minimum >= axis.maximum) {
            problems_.push_back(
                formatString("%s has the range %d to %d, which is %s; it is left out",
                             absName(axis.code).c_str(), axis.minimum, axis.maximum,
                             axis.minimum == axis.maximum ? "empty" : "inverted"));
            continue;
        }
        axes.push_back(&axis);
    }

    std::vector<std::uint16_t> buttons;
    for (std::uint16_t code : capabilities.buttons)
        if (code >= BTN_MISC && code < KEY_CNT && buttonBit_[code] < 0) {
            buttonBit_[code] = static_cast<std::int16_t>(buttons.size());
            buttons.push_back(code);
        }
    const bool gamePad = std::any_of(buttons.begin(), buttons.end(), [](std::uint16_t code) {
        return code >= BTN_GAMEPAD && code <= BTN_THUMBR;
    });

    std::vector<std::uint8_t>& d = descriptor_;
    item(d, kUsagePage, kGenericDesktopPage, 1);
    item(d, kUsage, gamePad ? kGamePadUsage : kJoystickUsage, 1);
    item(d, kCollection, 0x01, 1);  // Application
    std::uint32_t offset = 0;       // bytes
    if (!buttons.empty()) {
        const auto count = static_cast<std::uint32_t>(buttons.size());
        item(d, kUsagePage, kButtonPage, 1);
        item(d, kUsageMinimum, 1, 1);
        item(d, kUsageMaximum, count, unsignedBytes(count));
        item(d, kLogicalMinimum, 0, 1);
        item(d, kLogicalMaximum, 1, 1);
        item(d, kReportSize, 1, 1);
        item(d, kReportCount, count, unsignedBytes(count));
        item(d, kInput, kDataVariable, 1);
        if (count % 8 != 0) {
            item(d, kReportSize, 8 - count % 8, 1);
            item(d, kReportCount, 1, 1);
            item(d, kInput, kConstant, 1);
        }
        offset = (count + 7) / 8;
    }
    item(d, kReportSize, 32, 1);
    item(d, kReportCount, 1, 1);
    for (const EvdevAxis* axis : axes) {
        const bool named = axis->code <= ABS_RZ;
        const std::uint32_t page = named ? kGenericDesktopPage : kFirstVendorPage;
        item(d, kUsagePage, page, unsignedBytes(page));
        item(d, kUsage, kXUsage + (named ? axis->code : axis->code % 6), 1);
        item(d, kLogicalMinimum, axis->minimum, 4);
        item(d, kLogicalMaximum, axis->maximum, 4);
        item(d, kInput, kDataVariable, 1);
        absTarget_[axis->code] = {Slot::Axis, static_cast<std::uint16_t>(axes_.size())};
        axes_.push_back(AxisField{offset, axis->minimum, axis->maximum});
        offset += 4;
    }
    if (!hatPairs.empty()) {
        item(d, kUsagePage, kGenericDesktopPage, 1);
        item(d, kLogicalMinimum, 1, 1);
        item(d, kLogicalMaximum, 8, 1);
        item(d, kReportSize, 8, 1);
    }
    for (std::uint16_t xCode : hatPairs) {
        item(d, kUsage, kHatSwitchUsage, 1);
        item(d, kInput, kDataVariableNull, 1);
        const auto index = static_cast<std::uint16_t>(hats_.size());
        absTarget_[xCode] = {Slot::HatX, index};
        absTarget_[xCode + 1] = {Slot::HatY, index};
        hats_.push_back(HatField{offset});
        offset += 1;
    }
    item(d, kEndCollection, 0, 0);

    // The state the node was opened in.
    report_.assign(offset, 0);
    for (std::uint16_t code : capabilities.buttonsDown) apply(EV_KEY, code, 1);
    for (const EvdevAxis& axis : capabilities.axes)
        if (axis.code < ABS_CNT) apply(EV_ABS, axis.code, axis.value);
    changed_ = false;
}

bool EvdevReportEncoder::apply(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    if (type == EV_KEY) {
        if (code >= KEY_CNT || buttonBit_[code] < 0) return false;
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
            HatField& hat = hats_[target.index];
            (target.slot == Slot::HatX ? hat.x : hat.y) = direction(value);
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
    const auto bits = static_cast<std::uint32_t>(std::clamp(value, field.minimum, field.maximum));
    for (std::uint32_t i = 0; i < 4; ++i)
        report_[field.byteOffset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void EvdevReportEncoder::writeHat(HatField& hat) {
    report_[hat.byteOffset] = hatValue(hat.x, hat.y);
}

bool EvdevReportEncoder::releaseAll() {
    const std::vector<std::uint8_t> before = report_;
    std::fill(report_.begin(), report_.end(), 0);
    for (const AxisField& field : axes_) {
        const std::int64_t middle =
            field.minimum + (std::int64_t{field.maximum} - field.minimum) / 2;
        writeAxis(field, static_cast<std::int32_t>(middle));
    }
    for (HatField& hat : hats_) hat.x = hat.y = 0;
    if (report_ == before) return false;
    changed_ = true;
    return true;
}

}  // namespace garvish
