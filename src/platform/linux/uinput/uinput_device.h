#pragma once

#include <linux/input.h>

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/result.h"
#include "platform/linux/uinput/uinput_device_description.h"

namespace garvish {

// One virtual input device made through /dev/uinput; destroyed with the object (the kernel
// then releases whatever it still held down).
class UinputDevice {
public:
    // Creates the device, or answers why it could not be made. Where /dev/uinput cannot be
    // opened, the error's description is one line that says why and names the fix.
    static Result<std::unique_ptr<UinputDevice>> create(const UinputDeviceDescription& description,
                                                        const char* node = "/dev/uinput");

    ~UinputDevice();
    UinputDevice(const UinputDevice&) = delete;
    UinputDevice& operator=(const UinputDevice&) = delete;

    // Writes one input event; false (logged once) when the kernel refused it.
    bool emit(std::uint16_t type, std::uint16_t code, std::int32_t value);
    // Writes the events in one write; false (logged once) when the kernel refused them.
    bool emitAll(std::span<const input_event> events);

    // The open /dev/uinput: readable for a device with force feedback, where the kernel
    // queues the games' requests.
    int fd() const { return fd_; }

private:
    explicit UinputDevice(int fd) : fd_(fd) {}
    int fd_;
    bool writeFailed_ = false;
};

}  // namespace garvish
