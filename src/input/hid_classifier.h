#pragma once

#include <cstdint>
#include <span>

namespace garvish {

// Whether a report descriptor belongs to a game controller that the mapper may read: it has
// an application collection of usage page 1 (Generic Desktop) with usage 4 (Joystick),
// 5 (Game Pad) or 8 (Multi-axis Controller). A descriptor that also declares a mouse, a
// keyboard, a keypad or a security key (FIDO) application is refused, since reading the
// node would read those too; so is one with an Input item on the Keyboard/Keypad or FIDO
// page in any collection, and one that cannot be parsed. Usages are read as the kernel
// reads them (see parseHIDReportDescriptor).
bool isGameControllerDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace garvish
