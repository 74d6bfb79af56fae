#include "platform/linux/uinput/gamepad_event_encoder.h"

#include <endian.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/format.h"
#include "hid/hid_usages.h"

namespace garvish {

namespace {

using namespace hid;
constexpr std::uint8_t kConstantFlag = 0x01;
constexpr std::uint8_t kLongItemPrefix = 0xFE;
// hid-input's table from a hat direction (0 centred, 1 up, clockwise to 8 up-left) to x, y.
constexpr std::int8_t kHatAxes[9][2] = {{0, 0}, {0, -1}, {1, -1}, {1, 0},  {1, 1},
                                        {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

Error malformed(std::size_t offset, const char* what) {
    return posixError(EINVAL,
                      formatString("game pad report descriptor: %s at byte %zu", what, offset));
}

std::int32_t signExtend(std::uint32_t value, unsigned bits) {
    if (bits == 0 || bits >= 32) return static_cast<std::int32_t>(value);
    const std::uint32_t sign = std::uint32_t{1} << (bits - 1);
    return static_cast<std::int32_t>((value ^ sign) - sign);
}

}  // namespace

Result<GamepadEventEncoder> GamepadEventEncoder::fromDescriptor(
    std::span<const std::uint8_t> descriptor) {
    GamepadEventEncoder encoder;
    std::uint32_t usagePage = 0, reportSize = 0, reportCount = 0;
    std::int32_t logicalMinimum = 0;
    std::uint32_t logicalMaximumRaw = 0;
    unsigned logicalMaximumBits = 0;
    std::vector<std::uint32_t> usages;
    std::uint32_t usageMinimum = 0, usageMaximum = 0;
    bool haveUsageRange = false;
    std::uint32_t application = 0;
    std::uint32_t bitOffset = 0;

    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == kLongItemPrefix) {
            if (at + 1 >= descriptor.size()) return malformed(at, "truncated long item");
            at += 3 + descriptor[at + 1];
            continue;
        }
        const unsigned size = (prefix & 3u) == 3 ? 4 : (prefix & 3u);
        if (at + 1 + size > descriptor.size()) return malformed(at, "truncated item");
        std::uint32_t data = 0;
        for (unsigned i = 0; i < size; ++i)
            data |= static_cast<std::uint32_t>(descriptor[at + 1 + i]) << (8 * i);
        const unsigned type = (prefix >> 2) & 3u;
        const unsigned tag = prefix >> 4;
        const std::size_t itemOffset = at;
        at += 1 + size;
        // A short usage takes the usage page; a four-byte one names its own.
        const auto fullUsage = [&](std::uint32_t u) {
            return size == 4 ? u : (usagePage << 16) | u;
        };

        if (type == 1) {  // global
            switch (tag) {
                case 0:
                    usagePage = data;
                    break;
                case 1:
                    logicalMinimum = signExtend(data, size * 8);
                    break;
                case 2:
                    logicalMaximumRaw = data;
                    logicalMaximumBits = size * 8;
                    break;
                case 7:
                    reportSize = data;
                    break;
                case 9:
                    reportCount = data;
                    break;
                default:
                    break;
            }
            continue;
        }
        if (type == 2) {  // local
            if (tag == 0) usages.push_back(fullUsage(data));
            if (tag == 1) {
                usageMinimum = fullUsage(data);
                haveUsageRange = true;
            }
            if (tag == 2) usageMaximum = fullUsage(data);
            continue;
        }
        if (type != 0) return malformed(itemOffset, "reserved item type");
        // Main items.
        if (tag == 10 && application == 0 && !usages.empty()) application = usages.back();
        if (tag == 8) {  // Input
            if (reportSize > 32 || reportCount > 1024)
                return malformed(itemOffset, "field too large");
            const std::int32_t logicalMaximum =
                logicalMinimum < 0 ? signExtend(logicalMaximumRaw, logicalMaximumBits)
                                   : static_cast<std::int32_t>(logicalMaximumRaw);
            for (std::uint32_t i = 0; i < reportCount && reportSize > 0 && !(data & kConstantFlag);
                 ++i) {
                std::uint32_t usage = 0;
                if (i < usages.size())
                    usage = usages[i];
                else if (haveUsageRange && usageMinimum + i <= usageMaximum)
                    usage = usageMinimum + i;
                else if (!usages.empty())
                    usage = usages.back();
                else
                    continue;
                const std::uint32_t page = usage >> 16, id = usage & 0xFFFF;
                const std::uint32_t at = bitOffset + i * reportSize;
                Field field{Kind::Key,
                            0,
                            at / 8,
                            static_cast<std::uint8_t>(at % 8),
                            static_cast<std::uint8_t>((at % 8 + reportSize + 7) / 8),
                            reportSize == 32 ? 0xFFFFFFFFu : (1u << reportSize) - 1,
                            logicalMinimum < 0 ? 1u << (reportSize - 1) : 0u,
                            logicalMinimum,
                            logicalMaximum};
                const bool gamePad = application == ((kGenericDesktopPage << 16) | kGamePadUsage);
                const bool joystick = application == ((kGenericDesktopPage << 16) | kJoystickUsage);
                if (page == kButtonPage && id >= 1 && (gamePad || joystick)) {
                    field.code = static_cast<std::uint16_t>(
                        id <= 16 ? (gamePad ? BTN_GAMEPAD : BTN_JOYSTICK) + id - 1
                                 : BTN_TRIGGER_HAPPY1 + id - 17);
                    if (field.code > KEY_MAX) continue;
                    encoder.keys_.push_back(field.code);
                } else if (page == kGenericDesktopPage && id >= kXUsage && id <= kRzUsage) {
                    field.kind = Kind::Axis;
                    field.code = static_cast<std::uint16_t>(ABS_X + id - kXUsage);
                    const std::int32_t span = logicalMaximum - logicalMinimum;
                    const bool pad = gamePad || joystick;
                    encoder.axes_.push_back({field.code, logicalMinimum, logicalMaximum,
                                             pad ? span >> 8 : 0, pad ? span >> 4 : 0});
                } else if (page == kGenericDesktopPage && id == kHatSwitchUsage) {
                    field.kind = Kind::Hat;
                    field.code = ABS_HAT0X;
                    encoder.axes_.push_back({ABS_HAT0X, -1, 1, 0, 0});
                    encoder.axes_.push_back({ABS_HAT0Y, -1, 1, 0, 0});
                } else {
                    continue;
                }
                encoder.fields_.push_back(field);
            }
            bitOffset += reportSize * reportCount;
        }
        // Every main item ends the local items before it.
        usages.clear();
        haveUsageRange = false;
        usageMinimum = usageMaximum = 0;
    }
    if (encoder.fields_.empty()) return malformed(descriptor.size(), "no button, axis or hat");
    // Every event's type and code are fixed; a report only changes the values.
    const auto add = [&encoder](std::uint16_t type, std::uint16_t code) {
        input_event event{};
        event.type = type;
        event.code = code;
        encoder.events_.push_back(event);
    };
    for (Field& field : encoder.fields_) {
        field.event = static_cast<std::uint32_t>(encoder.events_.size());
        add(EV_ABS, field.code);
        if (field.kind == Kind::Key) encoder.events_.back().type = EV_KEY;
        if (field.kind == Kind::Hat) add(EV_ABS, ABS_HAT0Y);
    }
    add(EV_SYN, SYN_REPORT);
    return encoder;
}

std::span<const input_event> GamepadEventEncoder::encode(std::span<const std::uint8_t> report) {
    for (const Field& field : fields_) {
        // The field's bytes, little-endian: one 4-byte read where the report has them, else
        // byte by byte, reading zeros past a short report's end.
        std::uint64_t word = 0;
        if (field.bytes <= 4 && field.byte + 4 <= report.size()) {
            std::uint32_t four;
            std::memcpy(&four, report.data() + field.byte, sizeof four);
            word = le32toh(four);
        } else {
            for (std::uint32_t i = 0; i < field.bytes; ++i) {
                if (field.byte + i < report.size())
                    word |= std::uint64_t{report[field.byte + i]} << (8 * i);
            }
        }
        const std::uint32_t raw = static_cast<std::uint32_t>(word >> field.shift) & field.mask;
        const auto value = static_cast<std::int32_t>((raw ^ field.sign) - field.sign);
        switch (field.kind) {
            case Kind::Key:
                events_[field.event].value = value != 0 ? 1 : 0;
                break;
            case Kind::Axis:
                events_[field.event].value = value;
                break;
            case Kind::Hat: {
                const std::int64_t range = std::int64_t{field.maximum} - field.minimum + 1;
                std::int64_t direction =
                    range > 0 ? (std::int64_t{value} - field.minimum) * 8 / range + 1 : 0;
                if (direction < 0 || direction > 8) direction = 0;
                events_[field.event].value = kHatAxes[direction][0];
                events_[field.event + 1].value = kHatAxes[direction][1];
                break;
            }
        }
    }
    return events_;
}

}  // namespace garvish
