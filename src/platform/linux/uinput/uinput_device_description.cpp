#include "platform/linux/uinput/uinput_device_description.h"

#include <linux/input.h>

#include <algorithm>

#include "keys/key_table.h"

namespace garvish {

namespace {

// Identity of the virtual devices: on the virtual bus with no maker's id, so that no driver
// or quirk table takes them for real hardware.
constexpr std::uint16_t kVendor = 0;
constexpr std::uint16_t kKeyboardProduct = 1;

}  // namespace

std::vector<std::uint16_t> linuxMouseButtons() {
    return {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA, BTN_FORWARD, BTN_BACK};
}

UinputDeviceDescription keyboardAndMouseDescription() {
    UinputDeviceDescription description;
    description.name = kKeyboardAndMouseDeviceName;
    description.busType = BUS_VIRTUAL;
    description.vendor = kVendor;
    description.product = kKeyboardProduct;
    description.version = 1;
    description.eventTypes = {EV_SYN, EV_KEY, EV_REL};
    for (const auto& entry : virtualKeyCodeTable()) description.keys.push_back(entry.linuxKeyCode);
    for (const auto button : linuxMouseButtons()) description.keys.push_back(button);
    std::sort(description.keys.begin(), description.keys.end());
    description.relativeAxes = {
        REL_X, REL_Y, REL_HWHEEL, REL_WHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES};
    return description;
}

}  // namespace garvish
