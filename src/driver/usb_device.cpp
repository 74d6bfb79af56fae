/*
 * Holds one matched USB device as a chain of service, handle and interfaces, and forwards checked
 * calls to it. obtainDeviceInterface finds the device and creates the handle, openDevice opens it,
 * and setConfiguration fills the interface list, without which calls by index fail. Platform
 * errors shrink to false or 0, some with a line on the error stream. Teardown runs the other way:
 * interfaces, then handle, then service.
 */
#include "driver/usb_device.h"

#include <cerrno>
#include <limits>

namespace garvish {

const char* const kUsbAccessHint =
    "garvish: no permission to open the controller's USB device; install "
    "resources/udev/70-garvish.rules (see README) and plug the controller in again\n";

USBDevice::USBDevice(UsbBus& bus, DriverStreams streams) : m_Bus(bus), m_Streams(streams) {}

USBDevice::~USBDevice() { releaseDevice(); }

// A second call finds an empty list and null pointers and does nothing, so the destructor may
// follow an explicit release.
void USBDevice::releaseDevice() {
    for (std::size_t i = 0; i < m_Interfaces.size(); ++i)
        closeInterface(static_cast<std::uint8_t>(i));
    m_Interfaces.clear();
    if (m_DeviceInterface) m_DeviceInterface->close();
    m_DeviceInterface.reset();
    m_Service.reset();
}

// The pointer is borrowed from the list and dies when the list is cleared or rebuilt, so it must
// not be kept across those calls.
UsbInterface* USBDevice::interfaceAt(std::uint8_t i) const {
    if (!deviceReady() || i >= interfaceCount()) return nullptr;
    return m_Interfaces[i].get();
}

bool USBDevice::openDevice() { return deviceReady() && m_DeviceInterface->open().ok(); }

// False does not prove that the old configuration is still active: the selection may have
// succeeded and building the list failed, which leaves no interfaces.
bool USBDevice::setConfiguration(std::uint8_t configuration) {
    if (!deviceReady()) return false;
    if (!m_DeviceInterface->setConfiguration(configuration)) return false;
    return rebuildInterfaces();
}

bool USBDevice::rebuildInterfaces() {
    for (std::size_t i = 0; i < m_Interfaces.size(); ++i)
        closeInterface(static_cast<std::uint8_t>(i));
    m_Interfaces.clear();
    auto created = m_DeviceInterface->createInterfaces();
    if (!created) {
        std::fputs("failed to create enumerator for interfaces\n", m_Streams.errors);
        return false;
    }
    std::vector<std::unique_ptr<UsbInterface>> found = std::move(*created);
    // The count is 8-bit; a device cannot have more interfaces than that anyway.
    if (found.size() > std::numeric_limits<std::uint8_t>::max()) found.resize(255);
    // With at most 255 entries the highest index is 254, so the 8-bit casts in the closing loops
    // and in interfaceCount cannot wrap.
    m_Interfaces = std::move(found);
    return true;
}

std::uint8_t USBDevice::interfaceCount() const {
    if (!deviceReady()) return 0;
    return static_cast<std::uint8_t>(m_Interfaces.size());
}

bool USBDevice::openInterface(std::uint8_t i) {
    UsbInterface* interface = interfaceAt(i);
    return interface && interface->open().ok();
}

bool USBDevice::closeInterface(std::uint8_t i) {
    // Closing must work while the device goes away too, so it does not ask for a service.
    if (i >= m_Interfaces.size() || !m_Interfaces[i]) return false;
    return m_Interfaces[i]->close().ok();
}

bool USBDevice::setAlternateInterface(std::uint8_t i, std::uint8_t alternateSetting) {
    UsbInterface* interface = interfaceAt(i);
    return interface && interface->setAlternateInterface(alternateSetting).ok();
}

// An answer of 0 can mean no such interface, a failed query or no endpoints; only the failed query
// writes a line.
std::uint8_t USBDevice::numEndpoints(std::uint8_t i) {
    UsbInterface* interface = interfaceAt(i);
    if (!interface) return 0;
    const Result<std::uint8_t> count = interface->getNumEndpoints();
    if (!count) std::fputs("failed to get endpoints\n", m_Streams.errors);
    return count.valueOr(0);
}

bool USBDevice::pipeProperties(std::uint8_t i, std::uint8_t j, std::uint8_t* direction,
                               std::uint8_t* number, std::uint8_t* transferType,
                               std::uint16_t* maxPacketSize, std::uint8_t* interval) {
    UsbInterface* interface = interfaceAt(i);
    // Index 255 is refused because j + 1 would wrap to 0 in eight bits; j 0 asks for pipe
    // reference 1 and j 254 for 255.
    if (!interface || j == std::numeric_limits<std::uint8_t>::max()) return false;
    const Result<UsbPipeProperties> found =
        interface->getPipeProperties(static_cast<std::uint8_t>(j + 1));
    // The out parameters are written only after this check, so on failure they keep the caller's
    // values; on success none may be null.
    if (!found) return false;
    const UsbPipeProperties& properties = *found;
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
    // The callback copies the stream and the flag instead of holding this object, so a completion
    // does not depend on the wrapper still existing; the stream itself must still be open. True
    // means only that the write was queued, and a later failure shows up in writeCompleted.
    std::FILE* trace = m_Streams.trace;
    const bool packetTrace = m_Streams.packetTrace;
    return interface->writePipeAsync(static_cast<std::uint8_t>(j + 1), bytes, length,
                                     [trace, packetTrace](const UsbResult& result,
                                                          std::uint32_t written) {
                                         writeCompleted(trace, result, written, packetTrace);
                                     })
        .ok();
}

bool USBDevice::obtainDeviceInterface(const UsbDeviceMatch& match) {
    // Interfaces of a previous device belong to its handle: they go before it does.
    for (std::size_t i = 0; i < m_Interfaces.size(); ++i)
        closeInterface(static_cast<std::uint8_t>(i));
    m_Interfaces.clear();
    m_DeviceInterface.reset();
    m_Service = m_Bus.firstMatchingService(match);
    if (!m_Service) return false;
    auto opened = m_Service->createDeviceInterface();
    if (!opened || !*opened) {
        std::fputs("failed to open device plugin interface\n", m_Streams.errors);
        // A successful result may still hold a null handle, and then there is no error to read,
        // hence the first test. The hint is only for a lack of permission.
        if (!opened && opened.error().code == EACCES) std::fputs(kUsbAccessHint, m_Streams.errors);
        m_Service.reset();
        return false;
    }
    m_DeviceInterface = std::move(*opened);
    return true;
}

void writeCompleted(std::FILE* trace, const UsbResult& result, std::uint32_t bytesWritten,
                    bool packetTrace) {
    // Without the packet trace only a failure is worth a line.
    if (packetTrace) std::fputs("Asynchronous write complete\n", trace);
    if (!result) {
        // The code appears as at least eight hexadecimal digits, so 13 prints as 0000000d.
        std::fprintf(trace, "error from asynchronous bulk write (%08x)\n",
                     static_cast<unsigned>(result.error().code));
    } else if (packetTrace) {
        std::fprintf(trace, "Wrote (%u bytes) to bulk endpoint\n", bytesWritten);
    }
}

}  // namespace garvish
