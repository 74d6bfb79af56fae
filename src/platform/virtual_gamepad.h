#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garvish {

// The published virtual HID device: created with a report descriptor and a product name,
// it hands every input report it is given to the system's HID clients.
class BrindleDevice {
public:
    virtual ~BrindleDevice() = default;
    virtual void updateHIDState(const std::vector<std::uint8_t>& report) = 0;
};

// Creates the published device; none when the system refuses (the reason is reported by
// the factory itself).
using BrindleDeviceFactory = std::function<std::unique_ptr<BrindleDevice>(
    const std::vector<std::uint8_t>& descriptor, const std::string& productString)>;

// Bus and identifiers the virtual game pad is published with. They are deliberately not
// the physical controller's 045E:02D1, so that no driver takes the virtual pad for a
// controller that speaks the USB protocol (0x1209 is the shared open-source vendor id).
inline constexpr std::uint16_t kVirtualGamepadBus = 0x06;  // BUS_VIRTUAL
inline constexpr std::uint16_t kVirtualGamepadVendorId = 0x1209;
inline constexpr std::uint16_t kVirtualGamepadProductId = 0x7802;
inline constexpr std::uint32_t kVirtualGamepadVersion = 0x0100;

}  // namespace garvish
