#pragma once

#include <cstdint>
#include <memory>

#include "input/gx_input.h"
#include "input/gx_input_path_element.h"
#include "input/hid_device.h"
#include "input/hid_value.h"

namespace garvish {

// The root of a device's input tree: one input per usable element of the HID device, in
// element order, numbered per kind from 1 ("Button 1", "Axis 1", "Hat Switch 1").
class GXDevice final : public GXInputPathElement {
public:
    // initWithDevice:. The tree is built from the device's elements; index is 1.
    static std::shared_ptr<GXDevice> create(HIDDeviceRef device);

    explicit GXDevice(HIDDeviceRef device);

    // Another device with the same display name (product and index).
    bool isEqual(const GXInputPathElement& other) const override;
    // The product name, " #" and the index.
    std::string name() const override;
    // Vendor, product and index in decimal, joined by colons.
    std::string uid() const override;

    // The first input (direct child) whose cookie is `cookie`, or none.
    std::shared_ptr<GXInput> findInputByCookie(std::uint32_t cookie) const;
    // The sub-input (or input) that `value` selects, or none.
    std::shared_ptr<GXInput> handlerForEvent(const HIDValue& value) const;
    // The input of the value's element, or none.
    std::shared_ptr<GXInput> inputForEvent(const HIDValue& value) const;

    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t index) {
        index_ = index;
        forgetCachedUID();
    }

    const HIDDeviceRef& device() const { return device_; }
    void setDevice(HIDDeviceRef device) { device_ = std::move(device); }

    std::int32_t vendorId() const { return vendorId_; }
    std::int32_t productId() const { return productId_; }

private:
    void buildInputs();

    HIDDeviceRef device_;
    std::int32_t vendorId_ = 0;
    std::int32_t productId_ = 0;
    std::int32_t index_ = 1;
};

}  // namespace garvish
