#pragma once

#include <linux/input.h>

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "hid/hid_element.h"

namespace garvish {

// Turns the input reports of a HID game pad into the evdev events the kernel's generic HID
// driver (hid-input) would make of them, so that a pad published through /dev/uinput looks
// to games exactly as the same pad published as a HID device would: the same codes, ranges,
// fuzz and flat, and the same values.
//
// What it reads of the report descriptor (through the HID codec's parser), as hid-input
// maps it under a Game Pad (or Joystick) application: Button-page usage u becomes
// BTN_GAMEPAD + u - 1 (BTN_JOYSTICK for a joystick) up to u = 16, BTN_TRIGGER_HAPPY1 + u - 17
// after; Generic Desktop X to Rz become ABS_X to ABS_RZ with the field's logical range, fuzz
// (max - min) / 256 and flat (max - min) / 16; a hat switch becomes ABS_HAT0X/ABS_HAT0Y,
// -1..1, counting clockwise from up over its logical range, centred outside it. On the
// program's own pages (kLinuxKeyCodePage, kLinuxAbsCodePage) the usage is the key's or the
// axis's code, with the field's logical range and no fuzz or flat. Other
// fields, array fields among them, keep their place in the report and give no events.
// Reports carry no report id: a descriptor that declares report IDs is refused.
class GamepadEventEncoder {
public:
    struct Axis {
        std::uint16_t code = 0;
        std::int32_t minimum = 0, maximum = 0, fuzz = 0, flat = 0;
    };

    // An error for a malformed descriptor, or one that declares no control at all.
    static Result<GamepadEventEncoder> fromDescriptor(std::span<const std::uint8_t> descriptor);

    // The codes the device offers, in descriptor order.
    const std::vector<std::uint16_t>& keys() const { return keys_; }
    const std::vector<Axis>& axes() const { return axes_; }

    // The events for `report`: every control's value, then SYN_REPORT, as hid-input hands
    // every field to the input core (which passes on only what changed). A report shorter
    // than the descriptor's reads as zeros past its end, as the kernel pads it. The storage
    // is the encoder's, reused from one report to the next, so that a report costs no
    // allocation; it stays valid until the next call.
    std::span<const input_event> encode(std::span<const std::uint8_t> report);

private:
    enum class Kind : std::uint8_t { Key, Axis, Hat };

    // Adds the events of one variable input field of the application `application`
    // (page << 16 | usage), when hid-input would give it any.
    void addField(const HIDElement& element, std::uint32_t application);
    // Fixes every event's type and code (a report only changes the values), and sorts the
    // fields by kind.
    void prepareEvents();

    // Where a field lies: the value is (the `bytes` bytes from `byte`, little-endian) >>
    // shift, masked; `sign` is its top bit when the field is signed, else 0.
    struct Field {
        Kind kind;
        std::uint16_t code;
        std::uint32_t byte;
        std::uint8_t shift;
        std::uint8_t bytes;
        std::uint32_t mask;
        std::uint32_t sign;
        std::int32_t minimum, maximum;  // a hat's logical range
        std::uint32_t event = 0;        // its (first) event in events_
    };

    // A field's value, sign-extended when the field is signed.
    static std::int32_t read(const Field& field, std::span<const std::uint8_t> report);

    std::vector<Field> fields_;  // keys, then axes, then hats, once the events are prepared
    std::size_t keyCount_ = 0, axisCount_ = 0;
    std::vector<std::uint16_t> keys_;
    std::vector<Axis> axes_;
    std::vector<input_event> events_;
};

}  // namespace garvish
