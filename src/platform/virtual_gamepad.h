#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garvish {

// How many force-feedback effects a game may keep on the published pad at once (the
// number the kernel's memory-less effects give xpad's pad); effect ids run from 0 below it.
inline constexpr int kVirtualGamepadEffects = 16;

// One rumble effect as a game uploads it (Linux FF_RUMBLE): the two motors' magnitudes,
// how long one play lasts (0: until stopped) and the wait before each play, in ms.
struct RumbleEffect {
    std::uint16_t strong = 0;
    std::uint16_t weak = 0;
    std::uint16_t length = 0;
    std::uint16_t delay = 0;
};

// Plays what games ask of the published pad's force feedback. Effect ids are the system's,
// 0 to kVirtualGamepadEffects - 1; failures answer a negative errno value, which the game
// gets back.
class GamepadForceFeedback {
public:
    virtual ~GamepadForceFeedback() = default;
    // Stores effect `id`, new or replacing the one with that id.
    virtual int uploadEffect(int id, const RumbleEffect& effect) = 0;
    virtual int eraseEffect(int id) = 0;
    // Plays the effect `count` times; 0 stops it.
    virtual int playEffect(int id, int count) = 0;
    virtual void setEffectGain(std::uint16_t gain) = 0;
};

// The published virtual HID device: created with a report descriptor, a product name and
// the input report of the state it appears in, it hands every input report it is given to
// the system's game clients.
class BrindleDevice {
public:
    virtual ~BrindleDevice() = default;
    virtual void updateHIDState(const std::vector<std::uint8_t>& report) = 0;
    // Where the games' force-feedback requests go from now on; none refuses them. A device
    // that offers no force feedback ignores it.
    virtual void setForceFeedback(GamepadForceFeedback* /*handler*/) {}
};

// Creates the published device; none when the system refuses (the reason is reported by
// the factory itself).
using BrindleDeviceFactory = std::function<std::unique_ptr<BrindleDevice>(
    const std::vector<std::uint8_t>& descriptor, const std::string& productString,
    const std::vector<std::uint8_t>& initialState)>;

// Bus and identifiers the virtual game pad is published with. They are deliberately not
// the physical controller's 045E:02D1, so that no driver takes the virtual pad for a
// controller that speaks the USB protocol (0x1209 is the shared open-source vendor id).
inline constexpr std::uint16_t kVirtualGamepadBus = 0x06;  // BUS_VIRTUAL
inline constexpr std::uint16_t kVirtualGamepadVendorId = 0x1209;
inline constexpr std::uint16_t kVirtualGamepadProductId = 0x7802;
inline constexpr std::uint32_t kVirtualGamepadVersion = 0x0100;

}  // namespace garvish
