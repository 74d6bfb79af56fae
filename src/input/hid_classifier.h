#pragma once

#include <cstdint>
#include <span>

namespace garvish {

// Whether a report descriptor belongs to a game controller that the mapper may read: it has
// an application collection of usage page 1 (Generic Desktop) with usage 4 (Joystick),
// 5 (Game Pad) or 8 (Multi-axis Controller). A descriptor that also declares a keyboard,
// a keypad or a security key (FIDO) is refused, since reading the node would read those
// too; so is one that cannot be parsed.
bool isGameControllerDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace garvish
