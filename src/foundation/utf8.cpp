/*
 * Splits text into UTF-8 sequences from the front: one function measures the leading sequence, and
 * the check and the repair loop on it until nothing is left.
 */
#include "foundation/utf8.h"

namespace garvish {

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 9F would encode a value below U+0800, which fits in two bytes, so the second byte
        // starts at A0.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so byte(1) is not read past the end of a truncated sequence.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

bool isValidUTF8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string validUTF8(std::string_view text,
                      const std::function<std::string(unsigned char)>& replacement) {
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            valid += replacement(static_cast<unsigned char>(text.front()));
            // Dropping a single byte lets the next one start a sequence: E2 82 41 gives two
            // replacements, then A.
            text.remove_prefix(1);
        } else {
            valid.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return valid;
}

std::string validUTF8(std::string_view text) {
    return validUTF8(text, [](unsigned char) { return std::string("\xEF\xBF\xBD"); });
}

}  // namespace garvish
