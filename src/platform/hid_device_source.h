#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "platform/hid_device_properties.h"

namespace garvish {

// A HID device as the system announces it: its properties and its report descriptor, not yet
// parsed. `openError` says why the device's node could not be opened, in which case no
// report of it will ever come.
struct HIDSourceDevice {
    std::uint64_t id = 0;  // unique for the life of the source
    HIDDeviceProperties properties;
    std::vector<std::uint8_t> reportDescriptor;
    std::optional<Error> openError;
};

// What a HID device source tells its listener; every call arrives on the run loop.
class HIDDeviceSourceListener {
public:
    virtual ~HIDDeviceSourceListener() = default;
    virtual void hidDeviceAttached(const HIDSourceDevice& device) = 0;
    virtual void hidDeviceDetached(std::uint64_t id) = 0;
    // One whole input report, the report ID byte included when the device uses report IDs.
    virtual void hidInputReport(std::uint64_t id, std::span<const std::uint8_t> report) = 0;
};

// The system's HID devices: which exist, which come and go, and their input reports.
class HIDDeviceSource {
public:
    virtual ~HIDDeviceSource() = default;

    // Starts watching. The devices already attached are announced afterwards from the run
    // loop, never from inside open(). Answers an error when the system cannot be watched.
    virtual Result<void> open(HIDDeviceSourceListener& listener) = 0;

    // Stops watching and closes every device; the listener hears nothing more.
    virtual void close() = 0;

    // Starts delivering the input reports of an announced device.
    virtual void startReports(std::uint64_t id) = 0;

    // The listener has no use for the device: close it and deliver none of its reports.
    virtual void release(std::uint64_t id) = 0;
};

}  // namespace garvish
