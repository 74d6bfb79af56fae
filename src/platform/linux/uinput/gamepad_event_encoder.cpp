/*
 * Translates a game pad's raw HID reports into Linux input events. The descriptor is parsed once
 * into fields, each holding where its bits lie and which event it feeds, together with the keys
 * and axes to announce. The event list is also laid out in advance, so encoding a report just
 * extracts the values and writes them into fixed places. Usages with no mapping are left out, and
 * a descriptor that yields no field at all is refused.
 */
#include "platform/linux/uinput/gamepad_event_encoder.h"

#include <endian.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hid/hid_descriptor_parser.h"
#include "hid/hid_hat.h"
#include "hid/hid_usages.h"

namespace garvish {

namespace {

using namespace hid;

Error malformed(const std::string& what) {
    return posixError(EINVAL, "game pad report descriptor: " + what);
}

// The usage (page << 16 | usage) of the application collection that holds `element`, as
// hid-input maps a field by its application; 0 outside any.
std::uint32_t applicationOf(const HIDElement& element, const std::vector<HIDElement>& elements) {
    std::uint32_t parent = element.parentCookie;
    // Cookies count from 1 in element order, and a parent comes before its children.
    while (parent != 0 && parent <= elements.size()) {
        // Cookie 1 is the element at index 0, hence the minus one. The walk ends at the nearest
        // application collection, or at cookie 0 when there is none.
        const HIDElement& collection = elements[parent - 1];
        if (collection.collectionType == HIDCollectionType::Application)
            return (collection.usagePage << 16) | collection.usage;
        parent = collection.parentCookie;
    }
    return 0;
}

}  // namespace

Result<GamepadEventEncoder> GamepadEventEncoder::fromDescriptor(
    std::span<const std::uint8_t> descriptor) {
    auto parsed = parseHIDReportDescriptor(descriptor);
    if (!parsed) return malformed(parsed.error().localizedDescription);
    // A report ID would put one more byte in front of the data, and the bit offsets are used here
    // without such a shift.
    if (parsed->usesReportIds) return malformed("report IDs, which the pad's reports do not carry");
    GamepadEventEncoder encoder;
    for (const HIDElement& element : parsed->elements) {
        // Variable input fields; arrays and constants give no events.
        if (element.type != HIDElementType::InputButton &&
            element.type != HIDElementType::InputMisc)
            continue;
        encoder.addField(element, applicationOf(element, parsed->elements));
    }
    if (encoder.fields_.empty()) return malformed("no button, axis or hat");
    // Has to follow the last addField, since the event places are given out from the complete
    // field list.
    encoder.prepareEvents();
    return encoder;
}

void GamepadEventEncoder::addField(const HIDElement& element, std::uint32_t application) {
    const std::uint32_t at = element.reportBitOffset, size = element.reportBitSize;
    const auto minimum = static_cast<std::int32_t>(element.logicalMin);
    const auto maximum = static_cast<std::int32_t>(element.logicalMax);
    // For 10 bits at bit offset 12 this gives byte 1, shift 4, (4 + 10 + 7) / 8 = 2 bytes and mask
    // 0x3FF. A 32-bit field gets its mask separately because shifting by the full width is
    // undefined. The sign bit is set only when the minimum is negative, here 1 << 9.
    Field field{Kind::Key,
                0,
                at / 8,
                static_cast<std::uint8_t>(at % 8),
                static_cast<std::uint8_t>((at % 8 + size + 7) / 8),
                size == 32 ? 0xFFFFFFFFu : (1u << size) - 1,
                minimum < 0 ? 1u << (size - 1) : 0u,
                minimum,
                maximum};
    const bool gamePad = application == ((kGenericDesktopPage << 16) | kGamePadUsage);
    const bool joystick = application == ((kGenericDesktopPage << 16) | kJoystickUsage);
    const std::uint32_t page = element.usagePage, id = element.usage;
    if (page == kButtonPage && id >= 1 && (gamePad || joystick)) {
        // Button 1 becomes BTN_GAMEPAD or BTN_JOYSTICK, depending on the application, and button
        // 16 the fifteenth code after it. Button 17 starts the BTN_TRIGGER_HAPPY range.
        field.code =
            static_cast<std::uint16_t>(id <= 16 ? (gamePad ? BTN_GAMEPAD : BTN_JOYSTICK) + id - 1
                                                : BTN_TRIGGER_HAPPY1 + id - 17);
        // Button 80 lands exactly on KEY_MAX; button 81 would be past it and is dropped.
        if (field.code > KEY_MAX) return;
        keys_.push_back(field.code);
    } else if (page == kGenericDesktopPage && id >= kXUsage && id <= kRzUsage) {
        field.kind = Kind::Axis;
        // The usages X to Rz and the codes ABS_X to ABS_RZ run in the same order, so an offset is
        // enough.
        field.code = static_cast<std::uint16_t>(ABS_X + id - kXUsage);
        // Taken in 64 bits because the distance between two 32-bit limits can exceed 32 signed
        // bits. A range of -32768 to 32767 has a span of 65535, which gives 255 and 4095 below.
        const std::int64_t span = std::int64_t{maximum} - minimum;
        const bool pad = gamePad || joystick;
        axes_.push_back({field.code, minimum, maximum,
                         pad ? static_cast<std::int32_t>(span >> 8) : 0,
                         pad ? static_cast<std::int32_t>(span >> 4) : 0});
    } else if (page == kLinuxKeyCodePage && id > 0 && id <= KEY_MAX) {
        // The program's own page: the usage is the key's code.
        field.code = static_cast<std::uint16_t>(id);
        keys_.push_back(field.code);
    } else if (page == kLinuxAbsCodePage && id <= ABS_MAX) {
        field.kind = Kind::Axis;
        field.code = static_cast<std::uint16_t>(id);
        axes_.push_back({field.code, minimum, maximum, 0, 0});
    } else if (page == kGenericDesktopPage && id == kHatSwitchUsage) {
        field.kind = Kind::Hat;
        field.code = ABS_HAT0X;
        // One hat field feeds two axes, each -1, 0 or 1, whatever the hat's own logical range is.
        axes_.push_back({ABS_HAT0X, -1, 1, 0, 0});
        axes_.push_back({ABS_HAT0Y, -1, 1, 0, 0});
    } else {
        return;
    }
    fields_.push_back(field);
}

// Every event's type and code are fixed; a report only changes the values.
void GamepadEventEncoder::prepareEvents() {
    const auto add = [this](std::uint16_t type, std::uint16_t code) {
        input_event event{};
        event.type = type;
        event.code = code;
        events_.push_back(event);
    };
    for (Field& field : fields_) {
        // The place is stored in the field, so sorting the fields afterwards does not break the
        // link. A hat's Y event directly follows its X event, which encode() relies on.
        field.event = static_cast<std::uint32_t>(events_.size());
        add(field.kind == Kind::Key ? EV_KEY : EV_ABS, field.code);
        if (field.kind == Kind::Hat) add(EV_ABS, ABS_HAT0Y);
    }
    // Closes the frame: readers of the input device take the events before it as one state.
    add(EV_SYN, SYN_REPORT);
    // The events stay in descriptor order; the fields go keys first, then axes, then hats.
    std::stable_sort(fields_.begin(), fields_.end(),
                     [](const Field& a, const Field& b) { return a.kind < b.kind; });
    const auto count = [this](Kind kind) {
        return static_cast<std::size_t>(std::count_if(
            fields_.begin(), fields_.end(), [kind](const Field& f) { return f.kind == kind; }));
    };
    // These counts mark the borders between the kinds in the sorted list; what lies after keys and
    // axes is hats.
    keyCount_ = count(Kind::Key);
    axisCount_ = count(Kind::Axis);
}

std::int32_t GamepadEventEncoder::read(const Field& field, std::span<const std::uint8_t> report) {
    // The field's bytes, little-endian: one 4-byte read where the report has them, else
    // byte by byte, reading zeros past a short report's end.
    std::uint64_t word = 0;
    // A 32-bit field that does not start on a byte border covers five bytes and takes the slower
    // path, which is why the word has 64 bits.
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
    // Extends the sign without a branch: for 8 bits with sign 0x80, 0xFF becomes 0x7F - 0x80 = -1
    // and 0x7F becomes 0xFF - 0x80 = 127. A sign of 0 leaves the value as it is.
    return static_cast<std::int32_t>((raw ^ field.sign) - field.sign);
}

std::span<const input_event> GamepadEventEncoder::encode(std::span<const std::uint8_t> report) {
    // The fields are sorted by kind: each loop below runs without a branch on it.
    const Field* field = fields_.data();
    const Field* const keysEnd = field + keyCount_;
    const Field* const axesEnd = keysEnd + axisCount_;
    const Field* const end = field + fields_.size();
    // A key's value is 1 for anything but zero, even when its field is wider than one bit.
    for (; field != keysEnd; ++field) events_[field->event].value = read(*field, report) != 0;
    for (; field != axesEnd; ++field) events_[field->event].value = read(*field, report);
    for (; field != end; ++field) {
        // The hat's logical limits go along because the direction depends on where the range
        // starts, not on the raw value alone.
        const HIDHatDirection direction =
            hidHatDirection(read(*field, report), field->minimum, field->maximum);
        events_[field->event].value = direction.x;
        events_[field->event + 1].value = direction.y;
    }
    // The result covers the encoder's own buffer with the whole state, changed or not, and the
    // next call overwrites it.
    return events_;
}

}  // namespace garvish
