#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace garvish {

class XboxOneController;

// The controller's 6-byte system packet. The one the driver acts on is the guide button's
// ("virtual key") packet:
//
//   byte 0   0x07          command: virtual key
//   byte 1   0x20 | 0x30   flags: 0x20 system; 0x30 also asks for an acknowledgement
//   byte 2   sequence      echoed by the acknowledgement
//   byte 3   0x02          payload length
//   byte 4   bit 0 (bit 1 on some pads): the guide button is down
//   byte 5   0x5b
//
// A controller that asked for an acknowledgement repeats the packet until it gets one and
// reports no further guide presses; the acknowledgement names the command it answers.
inline constexpr std::uint8_t kVirtualKeyCommand = 0x07;
inline constexpr std::uint8_t kAcknowledgementRequested = 0x30;
inline constexpr int kGuideButtonIndex = 14;

// Whether the guide button is down, for a virtual-key packet; none for any other packet.
std::optional<bool> guideButtonDown(const std::uint8_t* bytes, std::uint64_t n);

// The acknowledgement of the virtual-key packet with this sequence number.
std::array<std::uint8_t, 13> guideAcknowledgement(std::uint8_t sequence);

// Decodes a system packet: the guide button reaches virtual button 14 and its picture, and
// a packet that asks for it is acknowledged. Packets of other commands change nothing.
void decodeSystemPacket(XboxOneController& controller, const std::uint8_t* bytes,
                        std::uint64_t n);

}  // namespace garvish
