#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/result.h"

namespace garvish {

// Failures of the USB service are Errors of the POSIX domain: EACCES when this user may not
// open the device, ENODEV when it is gone, EPIPE for a stalled pipe, ENOENT for a pipe or
// descriptor that does not exist, EINVAL for a request the pipe cannot take, EIO otherwise.
using UsbResult = Result<void>;

// Transfer types and directions as the endpoint descriptors give them.
enum UsbTransferType : std::uint8_t {
    kUsbControl = 0,
    kUsbIsochronous = 1,
    kUsbBulk = 2,
    kUsbInterrupt = 3,
};
enum UsbDirection : std::uint8_t { kUsbOut = 0, kUsbIn = 1 };

// One pipe (endpoint) of an interface's current alternate setting.
struct UsbPipeProperties {
    std::uint8_t direction = kUsbOut;
    std::uint8_t number = 0;  // endpoint number without the direction bit
    std::uint8_t transferType = kUsbControl;
    std::uint16_t maxPacketSize = 0;
    std::uint8_t interval = 0;
};

// Completion of an asynchronous transfer: how it ended and the bytes moved (a failed
// transfer may still have moved some). Always delivered later on the run loop, never from
// inside the call that queued the transfer.
using UsbCompletion = std::function<void(const UsbResult& result, std::uint32_t bytes)>;

// One interface of an opened device. Pipe references count from 1: reference j + 1 is the
// j-th endpoint of the interface's current alternate setting.
class UsbInterface {
public:
    virtual ~UsbInterface() = default;

    // Claims the interface for this process (detaching a kernel driver) / gives it back.
    virtual UsbResult open() = 0;
    virtual UsbResult close() = 0;
    virtual UsbResult setAlternateInterface(std::uint8_t alternateSetting) = 0;
    virtual Result<std::uint8_t> getNumEndpoints() = 0;
    virtual Result<UsbPipeProperties> getPipeProperties(std::uint8_t pipeRef) = 0;

    // Queues a read of up to `length` bytes into `buffer`, which must stay valid until the
    // completion has run. Destroying or closing the interface drops its pending transfers
    // without running their completions.
    virtual UsbResult readPipeAsync(std::uint8_t pipeRef, std::uint8_t* buffer,
                                    std::uint32_t length, UsbCompletion completion) = 0;
    // Queues a write; the bytes are copied, so the caller's buffer may go at once.
    virtual UsbResult writePipeAsync(std::uint8_t pipeRef, const std::uint8_t* bytes,
                                     std::uint32_t length, UsbCompletion completion) = 0;
};

// An opened USB device.
class UsbDeviceInterface {
public:
    virtual ~UsbDeviceInterface() = default;

    virtual UsbResult open() = 0;
    virtual UsbResult close() = 0;
    virtual UsbResult setConfiguration(std::uint8_t configuration) = 0;
    // Every interface of the current configuration, in interface order.
    virtual Result<std::vector<std::unique_ptr<UsbInterface>>> createInterfaces() = 0;
};

// What a device tells about itself before it is opened: its device descriptor's
// identifiers and release number (bcdDevice), the class of its first interface, and where
// it is plugged in (bus and port path, as "1-2.3"), which tells two devices of one model
// apart while both are there.
struct UsbDeviceIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t bcdDevice = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t interfaceSubClass = 0;
    std::uint8_t interfaceProtocol = 0;
    std::string location;
};

// Which devices a look-up or a notification is about: `accepts` decides from a device's
// identity; `description` names the match in traces.
struct UsbDeviceMatch {
    std::string description;
    std::function<bool(const UsbDeviceIdentity&)> accepts;

    // Exactly these identifiers.
    static UsbDeviceMatch identifiers(std::uint16_t vendorId, std::uint16_t productId);
};

// A device found on the bus, not opened yet.
class UsbService {
public:
    virtual ~UsbService() = default;
    virtual UsbDeviceIdentity identity() const = 0;
    // Opens a handle on the device; EACCES when this user may not.
    virtual Result<std::unique_ptr<UsbDeviceInterface>> createDeviceInterface() = 0;
};

// Keeps an arrival or removal notification registered while it lives.
class UsbNotification {
public:
    virtual ~UsbNotification() = default;
};

// The USB bus: finding devices by what they tell about themselves and following their
// arrival and removal. Callbacks run on the run loop.
class UsbBus {
public:
    using Callback = std::function<void()>;

    virtual ~UsbBus() = default;

    // The first attached device the match accepts, or none.
    virtual std::unique_ptr<UsbService> firstMatchingService(const UsbDeviceMatch& match) = 0;
    // Calls `callback` for every later arrival (or removal) of a device the match accepts;
    // devices present at registration are not reported. None on failure.
    virtual std::unique_ptr<UsbNotification> addArrivalNotification(UsbDeviceMatch match,
                                                                    Callback callback) = 0;
    virtual std::unique_ptr<UsbNotification> addRemovalNotification(UsbDeviceMatch match,
                                                                    Callback callback) = 0;
};

}  // namespace garvish
