#include "wired_pad_model.h"

#include <algorithm>
#include <string_view>

namespace garvish::e2e {
namespace {

// One descriptor a line.
// clang-format off
constexpr uint8_t kDeviceDescriptor[] = {
    18, 0x01,          // bLength, DEVICE
    0x00, 0x02,        // bcdUSB 2.00
    0xFF, 0x47, 0xD0,  // vendor class, subclass, protocol
    64,                // bMaxPacketSize0
    0x5E, 0x04,        // idVendor 045E
    0xD1, 0x02,        // idProduct 02D1
    0x03, 0x02,        // bcdDevice 2.03
    1, 2, 3,           // manufacturer, product, serial number strings
    1,                 // one configuration
};

constexpr uint8_t kConfigurationDescriptor[] = {
    9, 0x02, 96, 0, 3, 1, 0, 0xA0, 0xFA,  // three interfaces, value 1, bus powered, 500 mA

    // Interface 0: the game pad's interrupt pipes, OUT first.
    9, 0x04, 0, 0, 2, 0xFF, 0x47, 0xD0, 0,
    7, 0x05, 0x01, 0x03, 64, 0, 4,    // EP 1 OUT, interrupt, 64 bytes, every 4 ms
    7, 0x05, 0x81, 0x03, 64, 0, 4,    // EP 1 IN, interrupt, 64 bytes, every 4 ms

    // Interface 1: audio, idle in setting 0, isochronous pipes in setting 1.
    9, 0x04, 1, 0, 0, 0xFF, 0x47, 0xD0, 0,
    9, 0x04, 1, 1, 2, 0xFF, 0x47, 0xD0, 0,
    7, 0x05, 0x03, 0x01, 0xE4, 0, 1,  // EP 3 OUT, isochronous, 228 bytes
    7, 0x05, 0x83, 0x01, 0x40, 0, 1,  // EP 3 IN, isochronous, 64 bytes

    // Interface 2: firmware pipes, idle in setting 0, bulk in setting 1.
    9, 0x04, 2, 0, 0, 0xFF, 0x47, 0xD0, 0,
    9, 0x04, 2, 1, 2, 0xFF, 0x47, 0xD0, 0,
    7, 0x05, 0x04, 0x02, 64, 0, 0,    // EP 4 OUT, bulk
    7, 0x05, 0x84, 0x02, 64, 0, 0,    // EP 4 IN, bulk
};
// clang-format on
static_assert(sizeof(kConfigurationDescriptor) == 96);

constexpr uint8_t kRequestGetStatus = 0x00;
constexpr uint8_t kRequestClearFeature = 0x01;
constexpr uint8_t kRequestSetFeature = 0x03;
constexpr uint8_t kRequestGetDescriptor = 0x06;
constexpr uint8_t kRequestGetConfiguration = 0x08;
constexpr uint8_t kRequestSetConfiguration = 0x09;
constexpr uint8_t kRequestGetInterface = 0x0A;
constexpr uint8_t kRequestSetInterface = 0x0B;

constexpr uint8_t kTypeMask = 0x60;
constexpr uint8_t kTypeStandard = 0x00;

std::vector<uint8_t> stringDescriptor(std::string_view text) {
    std::vector<uint8_t> d{static_cast<uint8_t>(2 + 2 * text.size()), 0x03};
    for (char c : text) {
        d.push_back(static_cast<uint8_t>(c));
        d.push_back(0);
    }
    return d;
}

ControlReply inReply(std::vector<uint8_t> data, uint16_t length) {
    if (data.size() > length) data.resize(length);
    return ControlReply{false, std::move(data)};
}

ControlReply stall() { return ControlReply{true, {}}; }

}  // namespace

std::span<const uint8_t> WiredPadModel::deviceDescriptor() { return kDeviceDescriptor; }
std::span<const uint8_t> WiredPadModel::configurationDescriptor() {
    return kConfigurationDescriptor;
}

bool WiredPadModel::isIsochronous(uint8_t endpointAddress) {
    return (endpointAddress & 0x0F) == 0x03;
}

uint8_t WiredPadModel::alternateSetting(uint8_t interfaceNumber) const {
    return interfaceNumber < 3 ? alternate_[interfaceNumber] : 0;
}

std::optional<std::vector<uint8_t>> WiredPadModel::descriptor(uint8_t type, uint8_t index) const {
    switch (type) {
        case 0x01: {
            std::vector<uint8_t> device(std::begin(kDeviceDescriptor), std::end(kDeviceDescriptor));
            device[10] = static_cast<uint8_t>(productId_ & 0xFF);
            device[11] = static_cast<uint8_t>(productId_ >> 8);
            device[12] = static_cast<uint8_t>(bcdDevice_ & 0xFF);
            device[13] = static_cast<uint8_t>(bcdDevice_ >> 8);
            return device;
        }
        case 0x02:
            if (index != 0) return std::nullopt;
            return std::vector<uint8_t>(std::begin(kConfigurationDescriptor),
                                        std::end(kConfigurationDescriptor));
        case 0x03:
            switch (index) {
                case 0:
                    return std::vector<uint8_t>{4, 0x03, 0x09, 0x04};  // US English
                case 1:
                    return stringDescriptor("Microsoft");
                case 2:
                    return stringDescriptor("Controller");
                case 3:
                    return stringDescriptor("7EED8B110FA8");
                default:
                    return std::nullopt;
            }
        default:
            // A full-speed-only device stalls the device qualifier and everything else.
            return std::nullopt;
    }
}

ControlReply WiredPadModel::handleControl(const SetupPacket& setup,
                                          std::span<const uint8_t> /*outData*/) {
    if ((setup.requestType & kTypeMask) != kTypeStandard) return stall();
    const uint8_t recipient = setup.requestType & 0x1F;
    switch (setup.request) {
        case kRequestGetDescriptor: {
            auto d = descriptor(static_cast<uint8_t>(setup.value >> 8),
                                static_cast<uint8_t>(setup.value & 0xFF));
            if (!d) return stall();
            return inReply(std::move(*d), setup.length);
        }
        case kRequestGetStatus:
            return inReply({0, 0}, setup.length);
        case kRequestGetConfiguration:
            return inReply({configuration_}, setup.length);
        case kRequestSetConfiguration:
            if (setup.value > 1) return stall();
            configuration_ = static_cast<uint8_t>(setup.value);
            std::fill(std::begin(alternate_), std::end(alternate_), uint8_t{0});
            return {};
        case kRequestGetInterface:
            if (recipient != 1 || setup.index >= 3 || configuration_ == 0) return stall();
            return inReply({alternate_[setup.index]}, setup.length);
        case kRequestSetInterface: {
            // Interface 0 has only setting 0; interfaces 1 and 2 have settings 0 and 1.
            const bool exists =
                setup.index < 3 && (setup.value == 0 || (setup.value == 1 && setup.index != 0));
            if (recipient != 1 || !exists || configuration_ == 0) return stall();
            alternate_[setup.index] = static_cast<uint8_t>(setup.value);
            return {};
        }
        case kRequestClearFeature:
        case kRequestSetFeature:
            return {};  // endpoint halt and remote wake-up are accepted
        default:
            return stall();
    }
}

}  // namespace garvish::e2e
