#pragma once

#include <cstdint>
#include <span>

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

}  // namespace garvish
