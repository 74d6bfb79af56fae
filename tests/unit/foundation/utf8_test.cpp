/*
 * Runs one table of byte strings through isValidUTF8() and validUTF8(), checking the verdict and
 * the repaired text.
 */
#include "foundation/utf8.h"

#include <gtest/gtest.h>

namespace garvish {
namespace {

struct Utf8Case {
    std::string text;
    bool valid;
    std::string repaired;
};

TEST(UTF8, WellFormedSequencesPassAndEveryOtherByteBecomesAReplacementCharacter) {
    // Each bad byte gets its own U+FFFD, not each bad sequence: the two bytes of the overlong '/'
    // give two. The explicit length keeps the NUL in "a\0b", where a plain literal would end at
    // "a".
    const std::vector<Utf8Case> cases = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE", true, "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
        {"Caf\xE9", false, "Caf\uFFFD"},                     // Latin-1
        {"\xC0\xAF", false, "\uFFFD\uFFFD"},                 // overlong '/'
        {"\xE0\x80\xAF", false, "\uFFFD\uFFFD\uFFFD"},       // overlong, three bytes
        {"\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"},       // a surrogate
        {"\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"ab\xE2\x82", false, "ab\uFFFD\uFFFD"},             // cut short at the end
        {"\x80x", false, "\uFFFDx"},                         // a lone continuation byte
        {std::string("a\0b", 3), true, std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        // PrintToString escapes the bytes that could not be shown as they are.
        EXPECT_EQ(isValidUTF8(c.text), c.valid) << testing::PrintToString(c.text);
        EXPECT_EQ(validUTF8(c.text), c.repaired) << testing::PrintToString(c.text);
        // Whatever went in, the repaired text has to pass the check itself.
        EXPECT_TRUE(isValidUTF8(validUTF8(c.text)));
    }
}

}  // namespace
}  // namespace garvish
