#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/driver_streams.h"
#include "platform/usb.h"

namespace garvish {

// A thin wrapper of one USB device and its interfaces. Every operation that touches the
// device does nothing and answers failure (false or 0) while there is no matched device or
// no opened handle; every operation that takes an interface index does the same for an
// index that is not below interfaceCount(). True means the USB service reported success.
class USBDevice {
public:
    USBDevice(UsbBus& bus, DriverStreams streams);
    virtual ~USBDevice();
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    bool openDevice();
    // Selects the configuration and, on success, rebuilds the interface list.
    bool setConfiguration(std::uint8_t configuration);
    std::uint8_t interfaceCount() const;
    bool openInterface(std::uint8_t i);
    bool closeInterface(std::uint8_t i);
    bool setAlternateInterface(std::uint8_t i, std::uint8_t alternateSetting);
    std::uint8_t numEndpoints(std::uint8_t i);
    // Properties of pipe reference j + 1 of interface i.
    bool pipeProperties(std::uint8_t i, std::uint8_t j, std::uint8_t* direction,
                        std::uint8_t* number, std::uint8_t* transferType,
                        std::uint16_t* maxPacketSize, std::uint8_t* interval);
    // Queues a write on pipe reference j + 1 of interface i; its completion is traced by
    // writeCompleted.
    bool writePipeAsync(std::uint8_t i, std::uint8_t j, const std::uint8_t* bytes,
                        std::uint32_t length);

    void setStreams(DriverStreams streams) { m_Streams = streams; }

    bool hasService() const { return m_Service != nullptr; }
    // Closes the interfaces and the handle and lets the device go, so that it may be found
    // again (or by another driver object) later.
    void releaseDevice();
    bool hasDeviceInterface() const { return m_DeviceInterface != nullptr; }

protected:
    bool deviceReady() const { return m_Service && m_DeviceInterface; }
    UsbInterface* interfaceAt(std::uint8_t i) const;
    // Looks up the first device the match accepts and opens a handle on it; false (and no
    // service) on failure.
    bool obtainDeviceInterface(const UsbDeviceMatch& match);

    UsbBus& m_Bus;
    DriverStreams m_Streams;
    std::unique_ptr<UsbService> m_Service;
    std::unique_ptr<UsbDeviceInterface> m_DeviceInterface;
    std::vector<std::unique_ptr<UsbInterface>> m_Interfaces;

private:
    bool rebuildInterfaces();
};

// Traces the completion of one asynchronous write; without the packet trace, only a failed
// one, in a single line.
void writeCompleted(std::FILE* trace, const UsbResult& result, std::uint32_t bytesWritten,
                    bool packetTrace = true);

// The one line that tells a user without the rights to the controller how to get them.
extern const char* const kUsbAccessHint;

}  // namespace garvish
