/*
 * Checks how hand-written hex text is turned into bytes, what is refused, and how such text is
 * told from binary data.
 */
#include "input/hex_text.h"

#include <gtest/gtest.h>

namespace garvish {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexText, AcceptsPrefixesCommasBlanksAndComments) {
    // A single digit, as in 0x5, makes one byte, while the unseparated 0503 is split into two.
    const auto result = parseHexText(
        "# a pad\n0x05, 0x01,   // Usage Page\n09 05 a1 01 # Game Pad\n0x5 c0 // end\n0503\n");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (Bytes{0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x05, 0xC0, 0x05, 0x03}));
}

TEST(HexText, RejectsWhatIsNotAByteWithItsLine) {
    for (const char* text : {"05 01\n0x123\n", "05 01\nzz\n", "05 01\n123\n", "05 0x\n"}) {
        const auto result = parseHexText(text);
        ASSERT_FALSE(result) << text;
    }
    EXPECT_NE(parseHexText("05 01\nzz\n").error().localizedDescription.find("Line 2"),
              std::string::npos);
}

TEST(HexText, TellsTextFromBinary) {
    EXPECT_TRUE(looksLikeHexText("05 01 09 05\n"));
    EXPECT_FALSE(looksLikeHexText(std::string("\x05\x01\x09\x05", 4)));
    EXPECT_FALSE(looksLikeHexText(""));
}

}  // namespace
}  // namespace garvish
