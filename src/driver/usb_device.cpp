#include "driver/usb_device.h"

#include <limits>

namespace garvish {

const char* const kUsbAccessHint =
    "garvish: no permission to open the controller's USB device; install "
    "resources/udev/70-garvish.rules (see README) and plug the controller in again\n";

USBDevice::USBDevice(UsbBus& bus, DriverStreams streams) : m_Bus(bus), m_Streams(streams) {}

USBDevice::~USBDevice() {
    m_Service.reset();
    for (std::size_t i = 0; i < m_Interfaces.size(); ++i)
        closeInterface(static_cast<std::uint8_t>(i));
    if (m_DeviceInterface) m_DeviceInterface->close();
    m_Interfaces.clear();
}

UsbInterface* USBDevice::interfaceAt(std::uint8_t i) const {
    if (!deviceReady() || i >= interfaceCount()) return nullptr;
    return m_Interfaces[i].get();
}

bool USBDevice::openDevice() { return deviceReady() && m_DeviceInterface->open() == kUsbSuccess; }

bool USBDevice::setConfiguration(std::uint8_t configuration) {
    if (!deviceReady()) return false;
    if (m_DeviceInterface->setConfiguration(configuration) != kUsbSuccess) return false;
    return rebuildInterfaces();
}

bool USBDevice::rebuildInterfaces() {
    for (std::size_t i = 0; i < m_Interfaces.size(); ++i)
        closeInterface(static_cast<std::uint8_t>(i));
    m_Interfaces.clear();
    std::vector<std::unique_ptr<UsbInterface>> found;
    if (m_DeviceInterface->createInterfaces(&found) != kUsbSuccess) {
        std::fputs("failed to create enumerator for interfaces\n", m_Streams.errors);
        return false;
    }
    // The count is 8-bit; a device cannot have more interfaces than that anyway.
    if (found.size() > std::numeric_limits<std::uint8_t>::max()) found.resize(255);
    m_Interfaces = std::move(found);
    return true;
}

std::uint8_t USBDevice::interfaceCount() const {
    if (!deviceReady()) return 0;
    return static_cast<std::uint8_t>(m_Interfaces.size());
}

bool USBDevice::openInterface(std::uint8_t i) {
    UsbInterface* interface = interfaceAt(i);
    return interface && interface->open() == kUsbSuccess;
}

bool USBDevice::closeInterface(std::uint8_t i) {
    // Closing must work while the device goes away too, so it does not ask for a service.
    if (i >= m_Interfaces.size() || !m_Interfaces[i]) return false;
    return m_Interfaces[i]->close() == kUsbSuccess;
}

bool USBDevice::setAlternateInterface(std::uint8_t i, std::uint8_t alternateSetting) {
    UsbInterface* interface = interfaceAt(i);
    return interface && interface->setAlternateInterface(alternateSetting) == kUsbSuccess;
}

std::uint8_t USBDevice::numEndpoints(std::uint8_t i) {
    UsbInterface* interface = interfaceAt(i);
    if (!interface) return 0;
    std::uint8_t count = 0;
    if (interface->getNumEndpoints(&count) != kUsbSuccess) {
        std::fputs("failed to get endpoints\n", m_Streams.errors);
    }
    return count;
}

bool USBDevice::pipeProperties(std::uint8_t i, std::uint8_t j, std::uint8_t* direction,
                               std::uint8_t* number, std::uint8_t* transferType,
                               std::uint16_t* maxPacketSize, std::uint8_t* interval) {
    UsbInterface* interface = interfaceAt(i);
    if (!interface || j == std::numeric_limits<std::uint8_t>::max()) return false;
    UsbPipeProperties properties;
    if (interface->getPipeProperties(static_cast<std::uint8_t>(j + 1), &properties) !=
        kUsbSuccess) {
        return false;
    }
    *direction = properties.direction;
    *number = properties.number;
    *transferType = properties.transferType;
    *maxPacketSize = properties.maxPacketSize;
    *interval = properties.interval;
    return true;
}

bool USBDevice::writePipeAsync(std::uint8_t i, std::uint8_t j, const std::uint8_t* bytes,
                               std::uint32_t length) {
    UsbInterface* interface = interfaceAt(i);
    if (!interface || j == std::numeric_limits<std::uint8_t>::max()) return false;
    std::FILE* trace = m_Streams.trace;
    return interface->writePipeAsync(static_cast<std::uint8_t>(j + 1), bytes, length,
                                     [trace](int result, std::uint32_t written) {
                                         writeCompleted(trace, result, written);
                                     }) == kUsbSuccess;
}

bool USBDevice::obtainDeviceInterface(std::uint16_t vendorId, std::uint16_t productId) {
    // Interfaces of a previous device belong to its handle: they go before it does.
    for (std::size_t i = 0; i < m_Interfaces.size(); ++i)
        closeInterface(static_cast<std::uint8_t>(i));
    m_Interfaces.clear();
    m_DeviceInterface.reset();
    m_Service = m_Bus.firstMatchingService(vendorId, productId);
    if (!m_Service) return false;
    const int result = m_Service->createDeviceInterface(&m_DeviceInterface);
    if (result != kUsbSuccess || !m_DeviceInterface) {
        std::fputs("failed to open device plugin interface\n", m_Streams.errors);
        if (result == kUsbErrorAccess) std::fputs(kUsbAccessHint, m_Streams.errors);
        m_DeviceInterface.reset();
        m_Service.reset();
        return false;
    }
    return true;
}

void writeCompleted(std::FILE* trace, int result, std::uint32_t bytesWritten) {
    std::fputs("Asynchronous write complete\n", trace);
    if (result != kUsbSuccess) {
        std::fprintf(trace, "error from asynchronous bulk write (%08x)\n",
                     static_cast<unsigned>(result));
    } else {
        std::fprintf(trace, "Wrote (%u bytes) to bulk endpoint\n", bytesWritten);
    }
}

}  // namespace garvish
