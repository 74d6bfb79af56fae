#pragma once

#include <string>
#include <string_view>

namespace garvish {

// `text` with its control characters written as escapes, for a terminal or a log: C0
// controls and DEL as \xNN, C1 controls (U+0080 to U+009F) as \uNNNN. A name or UID from a
// file or a device can hold an escape sequence that would otherwise move the cursor,
// rewrite what was printed before it, or forge a line of the log.
std::string escapeControlCharacters(std::string_view text);

}  // namespace garvish
