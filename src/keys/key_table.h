#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace garvish {

// Mapping files store keys by virtual key code: a code that names a key position on the
// keyboard ("the key right of Caps Lock" is 0, A on a US layout). These are the Linux input
// key codes (KEY_*) of the same positions, as numbers: the kernel's codes are a fixed
// interface, and the table serves the windows too, which must not depend on the system's
// headers.
struct VirtualKeyCodeEntry {
    std::uint16_t virtualKeyCode;
    std::uint16_t linuxKeyCode;
};

// Every virtual key code with a name, and its Linux key code.
std::span<const VirtualKeyCodeEntry> virtualKeyCodeTable();

// The Linux key code of a virtual key code; nothing for a code with no key.
std::optional<std::uint16_t> linuxKeyCodeForVirtualKeyCode(std::uint16_t virtualKeyCode);
// The virtual key code of a Linux key code; nothing for a key no virtual code stands for.
std::optional<std::uint16_t> virtualKeyCodeForLinuxKeyCode(std::uint16_t linuxKeyCode);

}  // namespace garvish
