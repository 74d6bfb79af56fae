/*
 * Gives the replay readable names for what a pad would send through evdev. The factory at the end
 * builds a GamepadEventEncoder from a report descriptor and wraps it in an object that owns it.
 * That object lists the encoder's keys and axes once as a line of capabilities, and turns each
 * report into pairs of name and value. Both go through the same lookup, so a code has the same
 * name in either output.
 */
#include "replay_evdev_names.h"

#include <linux/input.h>

#include "foundation/format.h"
#include "platform/linux/uinput/gamepad_event_encoder.h"

namespace garvish {

namespace {

// The names <linux/input-event-codes.h> gives the codes a game pad uses; others show as
// KEY_0xNNN or ABS_0xNN.
struct CodeName {
    std::uint16_t code;
    const char* name;
};

// A code with several kernel names shows the one given here: 0x130 prints as BTN_A, not BTN_SOUTH.
// The grip buttons are written as numbers, so they build with kernel headers that lack those
// names.
constexpr CodeName kKeyNames[] = {
    {BTN_A, "BTN_A"},           {BTN_B, "BTN_B"},           {BTN_C, "BTN_C"},
    {BTN_X, "BTN_X"},           {BTN_Y, "BTN_Y"},           {BTN_Z, "BTN_Z"},
    {BTN_TL, "BTN_TL"},         {BTN_TR, "BTN_TR"},         {BTN_TL2, "BTN_TL2"},
    {BTN_TR2, "BTN_TR2"},       {BTN_SELECT, "BTN_SELECT"}, {BTN_START, "BTN_START"},
    {BTN_MODE, "BTN_MODE"},     {BTN_THUMBL, "BTN_THUMBL"}, {BTN_THUMBR, "BTN_THUMBR"},
    {KEY_RECORD, "KEY_RECORD"}, {0x224, "BTN_GRIPL"},       {0x225, "BTN_GRIPR"},
    {0x226, "BTN_GRIPL2"},      {0x227, "BTN_GRIPR2"},
};

constexpr CodeName kAbsNames[] = {
    {ABS_X, "ABS_X"},         {ABS_Y, "ABS_Y"},         {ABS_Z, "ABS_Z"},
    {ABS_RX, "ABS_RX"},       {ABS_RY, "ABS_RY"},       {ABS_RZ, "ABS_RZ"},
    {ABS_HAT0X, "ABS_HAT0X"}, {ABS_HAT0Y, "ABS_HAT0Y"}, {ABS_PROFILE, "ABS_PROFILE"},
};

// Tries the table first, then the numbered trigger buttons, then falls back to the prefix and the
// code in hexadecimal, so no code goes without a name.
template <std::size_t N>
std::string nameOf(const CodeName (&names)[N], std::uint16_t code, const char* prefix) {
    for (const CodeName& n : names) {
        if (n.code == code) return n.name;
    }
    // The K of "KEY_" limits this range to keys. Code 0x2c2 is two past BTN_TRIGGER_HAPPY1 and
    // becomes BTN_TRIGGER_HAPPY3, as the kernel counts from 1.
    if (code >= BTN_TRIGGER_HAPPY1 && code <= BTN_TRIGGER_HAPPY40 && prefix[0] == 'K')
        return formatString("BTN_TRIGGER_HAPPY%d", code - BTN_TRIGGER_HAPPY1 + 1);
    return formatString("%s0x%x", prefix, code);
}

class EncoderNames final : public ReplayEvdevNames {
public:
    explicit EncoderNames(GamepadEventEncoder encoder) : encoder_(std::move(encoder)) {}

    // Keys come first, then axes with their range, as in "BTN_A ABS_X:0:255". The space depends on
    // whether the line is empty, so a pad without keys gets no leading blank.
    std::string capabilities() const override {
        std::string line;
        for (std::uint16_t key : encoder_.keys()) line += (line.empty() ? "" : " ") + keyName(key);
        for (const GamepadEventEncoder::Axis& axis : encoder_.axes()) {
            line += formatString("%s%s:%d:%d", line.empty() ? "" : " ", absName(axis.code).c_str(),
                                 axis.minimum, axis.maximum);
        }
        return line;
    }

    std::vector<std::pair<std::string, int>> values(
        const std::vector<std::uint8_t>& report) override {
        std::vector<std::pair<std::string, int>> written;
        // Keeps the encoder's order and drops every other event type, such as the EV_SYN markers
        // that end a batch.
        for (const input_event& e : encoder_.encode(report)) {
            if (e.type == EV_KEY) written.emplace_back(keyName(e.code), e.value);
            if (e.type == EV_ABS) written.emplace_back(absName(e.code), e.value);
        }
        return written;
    }

private:
    static std::string keyName(std::uint16_t code) { return nameOf(kKeyNames, code, "KEY_"); }
    static std::string absName(std::uint16_t code) { return nameOf(kAbsNames, code, "ABS_"); }

    GamepadEventEncoder encoder_;
};

}  // namespace

// Each call of the returned function builds a separate encoder, so replays share no state. A
// descriptor the encoder refuses gives a null pointer, which the caller must check for.
ReplayEvdevFactory replayEvdevNames() {
    return [](const std::vector<std::uint8_t>& descriptor) -> std::unique_ptr<ReplayEvdevNames> {
        auto encoder = GamepadEventEncoder::fromDescriptor(descriptor);
        if (!encoder) return nullptr;
        return std::make_unique<EncoderNames>(std::move(*encoder));
    };
}

}  // namespace garvish
