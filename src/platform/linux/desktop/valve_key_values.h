#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace garvish {

// One entry of Valve's KeyValues text, the format of Steam's .vdf and .acf files: a key with
// either a text value or a block of further entries.
//
//   "AppState"            <- a block
//   {
//       "appid"  "367520" <- a text value
//       "name"   "Hollow Knight"
//   }
struct KeyValuesEntry {
    std::string key;
    std::string text;
    std::vector<KeyValuesEntry> children;
    bool isBlock = false;

    // The first child whose key equals `key`, ignoring ASCII letter case as Steam does.
    const KeyValuesEntry* child(std::string_view key) const;
    // The text of that child, when it is one with a text value.
    std::optional<std::string> childText(std::string_view key) const;
};

inline constexpr const char* kKeyValuesErrorDomain = "Garvish.KeyValues";

// Why KeyValues text was refused (the error's code).
enum class KeyValuesError {
    Binary = 1,
    NotUTF8,
    UnterminatedString,
    UnterminatedBlock,
    StrayBrace,
    MissingKey,
    MissingValue,
    NestedTooDeeply,
};

// How deeply blocks may nest. Steam's files nest three or four deep; the limit keeps the
// recursive reader within a small stack whatever a file holds.
inline constexpr std::size_t kMaxKeyValuesDepth = 32;

// Reads KeyValues text into a block without a key holding its top-level entries. Quoted and
// bare strings, the escapes \" \\ \n and \t, and // comments are understood. Refused, with
// an error that names the line: text with a NUL byte (the binary form) or that is not UTF-8,
// an unterminated string or block, a stray closing brace, a block without a key, a key
// without a value, and blocks nested deeper than `maxDepth`.
Result<KeyValuesEntry> parseKeyValues(std::string_view text,
                                      std::size_t maxDepth = kMaxKeyValuesDepth);

}  // namespace garvish
