#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "foundation/run_loop.h"
#include "platform/usb.h"

namespace garvish {

// An opened usbfs node (/dev/bus/usb/BBB/DDD): its file descriptor for the run loop and its
// ioctls. The one seam between the usbfs device below and the kernel, so that tests can
// stand in for the kernel.
class UsbfsPort {
public:
    virtual ~UsbfsPort() = default;
    virtual int fd() const = 0;
    // ioctl(2) on the node: 0 or more on success, -errno on failure.
    virtual int control(unsigned long request, void* argument) = 0;
};

// The node at `path`, opened for reading and writing; EACCES when this user may not.
Result<std::unique_ptr<UsbfsPort>> openUsbfsPort(const std::string& path);

// What the device's descriptors say: read elsewhere (libusb parses them), used here.
class UsbDescriptorSource {
public:
    virtual ~UsbDescriptorSource() = default;
    // The configuration the device is in, or none when it cannot be read.
    virtual std::optional<std::uint8_t> activeConfiguration() = 0;
    // The interface numbers of the active configuration, in order.
    virtual std::vector<std::uint8_t> interfaceNumbers() = 0;
    // The endpoints of one alternate setting, or none when the configuration has no such
    // interface or setting.
    virtual std::optional<std::vector<UsbPipeProperties>> pipes(std::uint8_t interface,
                                                                std::uint8_t alternate) = 0;
};

// An opened device whose transfers go straight to usbfs: a read is one URB submitted, and
// its completion is reaped in the loop's wake-up that usbfs signals (the node turns
// writable), one reap per wake-up and nothing else before the completion runs. Claiming an
// interface takes it from the kernel driver bound to it; closing gives it back.
std::unique_ptr<UsbDeviceInterface> makeUsbfsDevice(
    RunLoop& loop, std::unique_ptr<UsbfsPort> port,
    std::shared_ptr<UsbDescriptorSource> descriptors);

}  // namespace garvish
