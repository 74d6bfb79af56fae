#pragma once

#include <cstdint>
#include <string>

namespace garvish {

// The virtual key code that stands for no key.
inline constexpr std::uint16_t kNoKeyCode = 0xFFFF;

// The short name of a key shown in the key field: the empty text for kNoKeyCode, the key's
// name for a named code from 0 to 127, and "key 0x%x" for any other code. Names are fixed
// by key position and do not follow the keyboard layout; the modifier, keypad, Menu and
// Insert names and the "key 0x%x" format go through the string table.
std::string displayNameForKeyCode(std::uint16_t keyCode);

// The same name with no translation (the string-table keys as they stand), for tools and
// files that must not depend on the user's language.
std::string untranslatedDisplayNameForKeyCode(std::uint16_t keyCode);

}  // namespace garvish
