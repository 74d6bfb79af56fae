// The USB/IP wire format between vhci_hcd (the host side, in the kernel under test) and a
// device server: 48-byte big-endian headers, followed by OUT data and isochronous packet
// descriptors. Only the parts a device server answers are here: CMD_SUBMIT and CMD_UNLINK
// in, RET_SUBMIT and RET_UNLINK out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace garvish::e2e {

inline constexpr std::size_t kUsbipHeaderSize = 48;
inline constexpr std::size_t kIsoDescriptorSize = 16;

enum class UsbipCommand : uint32_t {
    cmdSubmit = 0x1,
    cmdUnlink = 0x2,
    retSubmit = 0x3,
    retUnlink = 0x4,
};

inline constexpr uint32_t kDirectionOut = 0;
inline constexpr uint32_t kDirectionIn = 1;

// Status codes travel as negative errno values, as the kernel's URB status does.
inline constexpr int32_t kStatusStall = -32;      // -EPIPE
inline constexpr int32_t kStatusUnlinked = -104;  // -ECONNRESET

struct SetupPacket {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
};

// One request from the host, decoded from its header.
struct UsbipRequest {
    UsbipCommand command = UsbipCommand::cmdSubmit;
    uint32_t seqnum = 0;
    uint32_t devid = 0;
    uint32_t direction = kDirectionOut;
    uint32_t endpoint = 0;  // endpoint number without the direction bit
    // CMD_SUBMIT
    uint32_t transferFlags = 0;
    int32_t transferLength = 0;
    int32_t numberOfPackets = 0;
    SetupPacket setup;
    // CMD_UNLINK
    uint32_t unlinkSeqnum = 0;

    // Bytes that follow the header on the wire: OUT data, then isochronous descriptors.
    std::size_t payloadSize() const;
    int32_t isoPacketCount() const;
};

UsbipRequest decodeRequestHeader(std::span<const uint8_t, kUsbipHeaderSize> header);

struct IsoPacketResult {
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t actualLength = 0;
    int32_t status = 0;
};

std::vector<uint8_t> encodeRetSubmit(uint32_t seqnum, int32_t status,
                                     std::span<const uint8_t> inData, uint32_t actualLength,
                                     std::span<const IsoPacketResult> isoPackets = {});
std::vector<uint8_t> encodeRetUnlink(uint32_t seqnum, int32_t status);

}  // namespace garvish::e2e
