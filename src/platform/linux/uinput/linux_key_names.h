#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace garvish {

// The name of a Linux input key code as <linux/input-event-codes.h> spells it ("KEY_A"),
// for every key that a virtual key code stands for; nothing for any other code.
std::optional<std::string_view> linuxKeyName(std::uint16_t linuxKeyCode);

}  // namespace garvish
