#include "driver/system_packet.h"

#include "driver/xbox_one_controller.h"
#include "driver/zuzoroz_oderez.h"

namespace garvish {

namespace {
constexpr std::uint64_t kSystemPacketLength = 6;
constexpr std::uint8_t kGuideBits = 0x03;
}  // namespace

std::optional<bool> guideButtonDown(const std::uint8_t* bytes, std::uint64_t n) {
    if (!bytes || n < kSystemPacketLength || bytes[0] != kVirtualKeyCommand) return std::nullopt;
    return (bytes[4] & kGuideBits) != 0;
}

std::array<std::uint8_t, 13> guideAcknowledgement(std::uint8_t sequence) {
    // Acknowledgement (0x01), system, the packet's sequence, 9 payload bytes: the answered
    // command (0x07) with its flags (0x20) and length (0x02), then zeros.
    return {0x01, 0x20, sequence, 0x09, 0x00, kVirtualKeyCommand, 0x20, 0x02,
            0x00, 0x00,     0x00, 0x00, 0x00};
}

void decodeSystemPacket(XboxOneController& c, const std::uint8_t* bytes, std::uint64_t n) {
    const std::optional<bool> down = guideButtonDown(bytes, n);
    if (!down) return;
    if (bytes[1] == kAcknowledgementRequested) c.writePacket(guideAcknowledgement(bytes[2]));
    ZuzorozOderez* f = c.frontEnd();
    if (!f) return;
    f->beginPacket();
    if (f->m_VHID) f->m_VHID->setButtonPressed(kGuideButtonIndex, *down);
    f->xboxButton.hidden = !*down;
    f->endPacket();
}

}  // namespace garvish
