#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace garvish {

// Reads bytes written as hexadecimal text: pairs of hex digits, optionally prefixed with
// "0x", separated by blanks, line breaks or commas, with "//" and "#" comments running to
// the end of the line. "0x5" is one byte; a bare token must have an even number of digits.
Result<std::vector<std::uint8_t>> parseHexText(std::string_view text);

// Whether `data` looks like hexadecimal text rather than binary bytes.
bool looksLikeHexText(std::string_view data);

}  // namespace garvish
