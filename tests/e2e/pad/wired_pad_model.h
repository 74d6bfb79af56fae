// What a wired Xbox One pad (045E:02D1, or another product of the family it poses as) shows
// on its control endpoint: its descriptors and its answers to the standard requests,
// stalling what the real pad stalls (vendor requests, the device qualifier of a full-speed
// device, alternate settings it does not have).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "usbip_wire.h"

namespace garvish::e2e {

struct ControlReply {
    bool stall = false;
    std::vector<uint8_t> data;  // for IN requests, already cut to wLength
};

class WiredPadModel {
public:
    static constexpr uint16_t kVendorId = 0x045E;
    static constexpr uint16_t kProductId = 0x02D1;
    static constexpr uint8_t kOutEndpoint = 0x01;
    static constexpr uint8_t kInEndpoint = 0x81;

    static std::span<const uint8_t> deviceDescriptor();
    static std::span<const uint8_t> configurationDescriptor();

    // Poses as another pad of the family: its product id and release (bcdDevice) go into
    // the device descriptor it answers with.
    void poseAs(uint16_t productId, uint16_t bcdDevice) {
        productId_ = productId;
        bcdDevice_ = bcdDevice;
    }

    ControlReply handleControl(const SetupPacket& setup, std::span<const uint8_t> outData);

    // Whether the endpoint (with its direction bit) uses isochronous transfers.
    static bool isIsochronous(uint8_t endpointAddress);

    uint8_t configuration() const { return configuration_; }
    uint8_t alternateSetting(uint8_t interfaceNumber) const;

private:
    std::optional<std::vector<uint8_t>> descriptor(uint8_t type, uint8_t index) const;

    uint16_t productId_ = kProductId;
    uint16_t bcdDevice_ = 0x0203;
    uint8_t configuration_ = 0;
    uint8_t alternate_[3] = {0, 0, 0};
};

}  // namespace garvish::e2e
