#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace garvish {

// Length of the well-formed UTF-8 sequence at the start of `text` (overlong forms,
// surrogates and code points past U+10FFFF are not well formed), or 0.
std::size_t utf8SequenceLength(std::string_view text);

bool isValidUTF8(std::string_view text);

// `text` with every byte that is not part of a well-formed sequence replaced by U+FFFD,
// for text from outside (window titles, file names) that must be stored as JSON.
std::string validUTF8(std::string_view text);

// The same with each stray byte replaced by what `replacement` makes of it.
std::string validUTF8(std::string_view text,
                      const std::function<std::string(unsigned char)>& replacement);

}  // namespace garvish
