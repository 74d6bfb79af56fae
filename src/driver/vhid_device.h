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

// The inputs some pads add to the common ones, each published under an input code of its
// own (the Linux input codes, which the published device hands on as they are):
//   keys   extra buttons, from index `buttonCount` on; code 0 marks an index that this pad
//          lacks (no bit in the report, its setter does nothing)
//   axes   small absolute controls, one report byte each, within their own range
struct VHIDExtraAxis {
    std::uint16_t code = 0;
    std::int32_t minimum = 0, maximum = 0;
};
struct VHIDExtras {
    std::vector<std::uint16_t> keys;
    std::vector<VHIDExtraAxis> axes;
};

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
// A game pad (type 1) follows the layout of the usual console pad, so that the kernel's
// generic HID input driver gives it the Linux game pad codes a game expects:
//   button  0 A  1 B  2 X  3 Y  4..7 d-pad up, down, left, right  8 Menu (start)
//           9 View (select)  10 left stick press  11 right stick press  12 LB  13 RB
//           14 guide
// The d-pad goes out as one eight-way hat switch; every other button is one bit with the
// Button-page usage that hid-input turns into BTN_A, BTN_B, BTN_X, BTN_Y, BTN_START,
// BTN_SELECT, BTN_THUMBL, BTN_THUMBR, BTN_TL, BTN_TR and BTN_MODE (buttons past 14 become
// BTN_TRIGGER_HAPPY1 and on). Any other type numbers its buttons 1..n in index order.
//
// Report layout (no report id): the button bits in index order (the d-pad's left out),
// the hat's four bits when there is one, padding to whole bytes; then for every pointer its
// x and y as signed 16-bit little-endian values, -1..+1 scaled to -32767..+32767, y with
// its sign changed: a stick pushed up (y = +1) reads as the axis minimum, as games expect
// of a pad, and a released right trigger (y = +1) rests at its minimum like the left one
// (x = -1). Pointer 0's axes are Rx/Ry, pointer 1's X/Y, pointer 2's Z/Rz.
class VHIDDevice {
public:
    static constexpr int kGamepadType = 1;
    static constexpr int kMaxButtons = 32;
    static constexpr int kMaxPointers = 3;
    static constexpr int kLogicalLimit = 32767;

    // Button indices of the d-pad on a game pad.
    static constexpr int kPadUp = 4, kPadDown = 5, kPadLeft = 6, kPadRight = 7;
    // The hat's value when no direction is held: outside its logical range 0..7.
    static constexpr int kHatCentred = 8;

    // `type` 1 is a game pad (any other a joystick); the counts are clamped to what the
    // descriptor can name. The extras come after the buttons and pointers, in the report
    // as in the button indices.
    VHIDDevice(int type, int pointerCount, int buttonCount, bool isRelative,
               VHIDExtras extras = {});

    const std::vector<std::uint8_t>& descriptor() const { return descriptor_; }
    int buttonCount() const { return buttonCount_; }
    int pointerCount() const { return static_cast<int>(pointers_.size()); }

    // Each setter reports the new state to the delegate when, and only when, it changed
    // something. Indices outside the device are ignored.
    void setButtonPressed(int index, bool pressed);
    // The buttons whose bits are set in `which` take their state from `pressed` (bit i is
    // button i); the others keep theirs.
    void setButtonsPressed(std::uint32_t which, std::uint32_t pressed);
    void setPointerPosition(int index, VHIDPoint position);
    // Extra axis `index` to `value`, held within its range.
    void setExtraValue(int index, std::int32_t value);

    // Between beginChanges() and endChanges() the setters only record what they change;
    // endChanges() reports the resulting state once, when anything changed, so that a
    // packet that moves several inputs costs one report and shows no half-updated state.
    void beginChanges() { batching_ = true; }
    void endChanges();

    bool buttonPressed(int index) const;
    VHIDPoint pointerPosition(int index) const;
    std::int32_t extraValue(int index) const;
    const VHIDExtras& extras() const { return extras_; }
    // Whether button `index` exists on this pad (an extra button may not).
    bool hasButton(int index) const;
    std::vector<std::uint8_t> state() const;
    // Writes the input report of the current state into `report`, resized to reportSize();
    // reuses its storage, so that a state change costs no allocation.
    void fillState(std::vector<std::uint8_t>& report) const;
    std::size_t reportSize() const;

    // True when the d-pad goes out as a hat switch (a game pad with all four directions).
    bool hasHat() const { return hasHat_; }

    void setDelegate(std::weak_ptr<VHIDDeviceDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    // Reports the state now, or once the batch of changes ends.
    void changed() {
        if (batching_)
            changedWhileBatching_ = true;
        else
            stateChanged();
    }
    void stateChanged();
    bool button(int index) const { return (buttons_ >> index) & 1u; }

    int type_;
    bool relative_;
    int hatValue() const;

    int buttonCount_;
    // Bit i is button i: every report reads them all.
    std::uint32_t buttons_ = 0;
    std::vector<VHIDPoint> pointers_;
    bool hasHat_ = false;
    bool batching_ = false;
    bool changedWhileBatching_ = false;
    // Button indices in the order of their report bits, the extra buttons last.
    std::vector<int> buttonBits_;
    VHIDExtras extras_;
    // Bit i: extra button i is not on this pad.
    std::uint32_t missingButtons_ = 0;
    std::vector<std::int32_t> extraValues_;
    // The report last handed to the delegate, kept to reuse its storage.
    std::vector<std::uint8_t> report_;
    std::vector<std::uint8_t> descriptor_;
    std::weak_ptr<VHIDDeviceDelegate> delegate_;
};

}  // namespace garvish
