#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver/pad_models.h"

namespace garvish {

// The packets that wake the controller up, in sending order. They live in constant
// storage, so their bytes stay valid and unchanged while writes are in flight.
//
//   packet 1        power on                      (no header length)
//   packets 2..13   configuration and LED set-up  (byte 3 = payload length)
//   packet 14       rumble off                    (no header length)
//
// A controller that talks before it is started gets packets 2..13 again.
std::span<const std::span<const std::uint8_t>> startupSequence();
std::span<const std::span<const std::uint8_t>> resendSequence();

// The start-up packets of any other pad of the family, as the kernel's xpad driver sends
// them to that model, in this order and each only to the pads named:
//
//   ack of the identification   PDP Titanfall 2 (0e6f:0165), HORIPAD ONE (0f0d:0067)
//   power on                    every pad
//   power on, second form       One S (045e:02ea), Elite 2 (045e:0b00)
//   extra input reports         Elite 2 (its paddles)
//   LED on                      every pad
//   authentication done         every pad
//   rumble begin, rumble end    the PowerA pads that need it (24c6:541a, 542a, 543a)
//
// Byte 2 of each is its sequence number, counting on from `firstSequence`.
std::vector<std::vector<std::uint8_t>> modelStartupPackets(const PadIdentity& pad,
                                                           std::uint8_t firstSequence);

// Whether the pad keeps the first pad's own sequence above (the 2013 pad, 045e:02d1).
bool usesFirstPadSequence(const PadIdentity& pad);

}  // namespace garvish
