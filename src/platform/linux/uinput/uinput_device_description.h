#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace garvish {

// Everything /dev/uinput is told about a virtual input device before it is created: a plain
// value, built and checked on its own; UinputDevice only hands it to the kernel.
struct UinputDeviceDescription {
    struct AbsoluteAxis {
        std::uint16_t code = 0;
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t resolution = 0;  // units per millimetre; 0 when it has no size
        std::int32_t fuzz = 0;        // changes smaller than this are noise
        std::int32_t flat = 0;        // the dead zone around the centre
        std::int32_t value = 0;       // where it is when the device appears
    };

    std::string name;
    std::uint16_t busType = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;
    std::vector<std::uint16_t> eventTypes;  // EV_*
    std::vector<std::uint16_t> keys;        // KEY_* and BTN_*
    std::vector<std::uint16_t> relativeAxes;
    std::vector<AbsoluteAxis> absoluteAxes;
    std::vector<std::uint16_t> properties;  // INPUT_PROP_*
    // Force feedback (with EV_FF among the event types): the FF_* it offers and how many
    // effects a game may upload at once. With effects the device is opened for reading too,
    // for the kernel's requests.
    std::vector<std::uint16_t> forceFeedback;
    std::uint32_t effectsMax = 0;
    // What the device is for, in the message when /dev/uinput cannot be opened.
    std::string purpose = "to post keyboard and mouse events";
};

inline constexpr const char* kKeyboardAndMouseDeviceName = "Garvish Virtual Keyboard and Mouse";

// The Linux buttons of mouse button numbers 0 to 6: left, right, middle, side, extra,
// forward, back. Other numbers have none.
std::vector<std::uint16_t> linuxMouseButtons();

// The keyboard and relative mouse: every key of the virtual key code table, the mouse
// buttons, relative motion and the line and high-resolution wheels.
UinputDeviceDescription keyboardAndMouseDescription();

}  // namespace garvish
