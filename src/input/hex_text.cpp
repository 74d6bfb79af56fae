/*
 * Reads hexadecimal text into bytes in one pass, skipping separators and comments and decoding one
 * token at a time. The first malformed token ends the parse with an error that names its line, and
 * the bytes read so far are discarded.
 */
#include "input/hex_text.h"

#include <cctype>
#include <string>

#include "foundation/format.h"

namespace garvish {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cast matters because std::isspace is undefined for negative char values.
bool isSeparator(char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); }

}  // namespace

Result<std::vector<std::uint8_t>> parseHexText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t line = 1;
    std::size_t i = 0;
    auto fail = [&](const std::string& what) {
        return Error::errorWithDomainCodeDescription(
            "Garvish.HexText", 1, formatString("Line %zu: %s.", line, what.c_str()));
    };
    while (i < text.size()) {
        const char c = text[i];
        // Tested before the other separators, as a line break is also white space and would
        // otherwise go uncounted. Comments stop short of it for the same reason.
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (isSeparator(c)) {
            ++i;
            continue;
        }
        if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        // One token up to the next separator or comment.
        std::size_t end = i;
        // A single slash does not end a token; it stays in and fails later as a digit.
        while (end < text.size() && !isSeparator(text[end]) && text[end] != '#' &&
               !(text[end] == '/' && end + 1 < text.size() && text[end + 1] == '/')) {
            ++end;
        }
        std::string_view token = text.substr(i, end - i);
        i = end;
        const bool prefixed =
            token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
        if (prefixed) token.remove_prefix(2);
        // Rejects "0x" with nothing after it, "0x123", which exceeds one byte, and "ABC", whose
        // last digit has no partner.
        if (token.empty() || (prefixed && token.size() > 2) ||
            (!prefixed && token.size() % 2 != 0)) {
            return fail("'" + std::string(token) + "' is not a hexadecimal byte");
        }
        // A prefixed token is taken whole, so "0x5" gives the byte 5; a bare one goes in pairs, so
        // "A1B2" gives A1 and B2.
        for (std::size_t k = 0; k < token.size(); k += (prefixed ? token.size() : 2)) {
            int value = 0;
            const std::size_t digits = prefixed ? token.size() : 2;
            for (std::size_t d = 0; d < digits; ++d) {
                const int v = hexDigit(token[k + d]);
                if (v < 0) {
                    return fail(formatString("'%c' is not a hexadecimal digit", token[k + d]));
                }
                value = value * 16 + v;
            }
            bytes.push_back(static_cast<std::uint8_t>(value));
        }
    }
    return bytes;
}

// Looks only for bytes outside ASCII and for control characters other than white space. Digits are
// not checked, so "hello" passes here and fails in parseHexText; empty data does not pass.
bool looksLikeHexText(std::string_view data) {
    for (char c : data) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || (u < 0x20 && !std::isspace(u))) return false;
    }
    return !data.empty();
}

}  // namespace garvish
