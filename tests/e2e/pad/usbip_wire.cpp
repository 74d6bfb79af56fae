/*
 * Translates between USB/IP bytes and the structs the pad server works with. Incoming headers are
 * decoded first, and the result's payloadSize then tells the caller how many more bytes to read
 * before the next header. Replies are built whole, as a zero-padded 48-byte header followed by any
 * IN data and isochronous descriptors. Integers are big-endian except inside the setup packet.
 */
#include "usbip_wire.h"

namespace garvish::e2e {
namespace {

// Widening each byte first keeps the shift by 24 unsigned, so a top byte of 0x80 or more does not
// overflow int.
uint32_t readBig32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t readLittle16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void appendBig32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Writes the 20 bytes that begin both kinds of reply; the caller's next field lands at offset 20.
void appendBasic(std::vector<uint8_t>& out, UsbipCommand command, uint32_t seqnum) {
    appendBig32(out, static_cast<uint32_t>(command));
    appendBig32(out, seqnum);
    appendBig32(out, 0);  // devid, direction and endpoint are zero in replies
    appendBig32(out, 0);
    appendBig32(out, 0);
}

}  // namespace

int32_t UsbipRequest::isoPacketCount() const {
    // Non-isochronous requests carry 0 or, from newer hosts, 0xffffffff.
    if (command != UsbipCommand::cmdSubmit || numberOfPackets <= 0) return 0;
    return numberOfPackets;
}

// Descriptors count in both directions, data only for OUT: 228 OUT bytes in 2 packets give 228 + 2
// * 16 = 260, and the same transfer IN gives 32.
std::size_t UsbipRequest::payloadSize() const {
    if (command != UsbipCommand::cmdSubmit) return 0;
    std::size_t size = 0;
    if (direction == kDirectionOut && transferLength > 0) size += std::size_t(transferLength);
    size += std::size_t(isoPacketCount()) * kIsoDescriptorSize;
    return size;
}

UsbipRequest decodeRequestHeader(std::span<const uint8_t, kUsbipHeaderSize> header) {
    const uint8_t* p = header.data();
    UsbipRequest r;
    // An unknown command value survives the cast, which lets the caller reject it; the
    // command-specific fields then keep their defaults.
    r.command = static_cast<UsbipCommand>(readBig32(p));
    r.seqnum = readBig32(p + 4);
    r.devid = readBig32(p + 8);
    r.direction = readBig32(p + 12);
    r.endpoint = readBig32(p + 16);
    if (r.command == UsbipCommand::cmdSubmit) {
        r.transferFlags = readBig32(p + 20);
        r.transferLength = static_cast<int32_t>(readBig32(p + 24));
        r.numberOfPackets = static_cast<int32_t>(readBig32(p + 32));
        // The setup packet keeps USB's own little-endian layout.
        const uint8_t* s = p + 40;
        r.setup.requestType = s[0];
        r.setup.request = s[1];
        r.setup.value = readLittle16(s + 2);
        r.setup.index = readLittle16(s + 4);
        r.setup.length = readLittle16(s + 6);
    } else if (r.command == UsbipCommand::cmdUnlink) {
        r.unlinkSeqnum = readBig32(p + 20);
    }
    return r;
}

// actualLength is separate from inData because an OUT reply reports the bytes taken yet carries
// none back.
std::vector<uint8_t> encodeRetSubmit(uint32_t seqnum, int32_t status,
                                     std::span<const uint8_t> inData, uint32_t actualLength,
                                     std::span<const IsoPacketResult> isoPackets) {
    std::vector<uint8_t> out;
    out.reserve(kUsbipHeaderSize + inData.size() + isoPackets.size() * kIsoDescriptorSize);
    appendBasic(out, UsbipCommand::retSubmit, seqnum);
    appendBig32(out, static_cast<uint32_t>(status));
    appendBig32(out, actualLength);
    appendBig32(out, 0);  // start frame
    appendBig32(out, static_cast<uint32_t>(isoPackets.size()));
    appendBig32(out, 0);  // error count
    // The fields above end at byte 40; zeros fill the rest so that data starts at 48.
    out.resize(kUsbipHeaderSize, 0);
    out.insert(out.end(), inData.begin(), inData.end());
    for (const IsoPacketResult& iso : isoPackets) {
        appendBig32(out, iso.offset);
        appendBig32(out, iso.length);
        appendBig32(out, iso.actualLength);
        appendBig32(out, static_cast<uint32_t>(iso.status));
    }
    return out;
}

std::vector<uint8_t> encodeRetUnlink(uint32_t seqnum, int32_t status) {
    std::vector<uint8_t> out;
    appendBasic(out, UsbipCommand::retUnlink, seqnum);
    appendBig32(out, static_cast<uint32_t>(status));
    // Status ends at byte 24, and the header must still be 48 bytes long.
    out.resize(kUsbipHeaderSize, 0);
    return out;
}

}  // namespace garvish::e2e
