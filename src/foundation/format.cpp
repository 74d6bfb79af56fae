/*
 * Formats into a 256-byte stack buffer first and allocates a larger one only for longer results.
 */
#include "foundation/format.h"

#include <cstdio>

namespace garvish {

std::string formatStringV(const char* format, va_list args) {
    char small[256];
    va_list copy;
    // vsnprintf() uses up its va_list, so the first try gets a copy and `args` stays usable for
    // the second.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the closing zero: 255 characters fit, 256 need the second pass.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = formatStringV(format, args);
    va_end(args);
    return out;
}

}  // namespace garvish
