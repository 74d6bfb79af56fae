#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace garvish {

// A point of two coordinates; the game pad's pointers are absolute, each within -1 to +1.
struct VHIDPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const VHIDPoint&, const VHIDPoint&) = default;
};

class VHIDDevice;

// Told about every new state of a virtual device, as an input report that matches the
// device's descriptor.
class VHIDDeviceDelegate {
public:
    virtual ~VHIDDeviceDelegate() = default;
    virtual void VHIDDeviceStateChanged(VHIDDevice& device,
                                        const std::vector<std::uint8_t>& state) = 0;
};

// A virtual HID game pad as a value: its buttons and pointers, the report descriptor that
// describes them and the input report for the current state. Nothing here talks to a
// kernel; the published device (BrindleDevice) takes the descriptor and the reports.
//
// Report layout (no report id): the buttons as bits, button i in bit i % 8 of byte i / 8,
// padded to whole bytes; then for every pointer its x and y as signed 16-bit little-endian
// values, -1..+1 scaled to -32767..+32767, y with its sign changed: a stick pushed up
// (y = +1) reads as the axis minimum, as games expect of a pad, and a released right
// trigger (y = +1) rests at its minimum like the left one (x = -1).
class VHIDDevice {
public:
    static constexpr int kGamepadType = 1;
    static constexpr int kMaxButtons = 32;
    static constexpr int kMaxPointers = 3;
    static constexpr int kLogicalLimit = 32767;

    // `type` 1 is a game pad (any other a joystick); the counts are clamped to what the
    // descriptor can name.
    VHIDDevice(int type, int pointerCount, int buttonCount, bool isRelative);

    const std::vector<std::uint8_t>& descriptor() const { return descriptor_; }
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    int pointerCount() const { return static_cast<int>(pointers_.size()); }

    // Each setter reports the new state to the delegate when, and only when, it changed
    // something. Indices outside the device are ignored.
    void setButtonPressed(int index, bool pressed);
    void setPointerPosition(int index, VHIDPoint position);

    bool buttonPressed(int index) const;
    VHIDPoint pointerPosition(int index) const;
    std::vector<std::uint8_t> state() const;
    std::size_t reportSize() const;

    void setDelegate(std::weak_ptr<VHIDDeviceDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    void stateChanged();

    int type_;
    bool relative_;
    std::vector<bool> buttons_;
    std::vector<VHIDPoint> pointers_;
    std::vector<std::uint8_t> descriptor_;
    std::weak_ptr<VHIDDeviceDelegate> delegate_;
};

}  // namespace garvish
