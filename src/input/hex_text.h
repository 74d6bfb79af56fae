#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace garvish {

struct HexTextResult {
    std::vector<std::uint8_t> bytes;
    std::optional<Error> error;
};

// Reads bytes written as hexadecimal text: pairs of hex digits, optionally prefixed with
// "0x", separated by blanks, line breaks or commas, with "//" and "#" comments running to
// the end of the line. "0x5" is one byte; a bare token must have an even number of digits.
HexTextResult parseHexText(std::string_view text);

// Whether `data` looks like hexadecimal text rather than binary bytes.
bool looksLikeHexText(std::string_view data);

}  // namespace garvish
