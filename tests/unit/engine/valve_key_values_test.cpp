/*
 * Checks the KeyValues text parser by a table: each case pairs a text with either the entries it
 * reads as or the error that refuses it, at times with a line number. One parameterized test runs
 * the table and uses dump() to flatten the parsed tree, so that a whole result compares as one
 * string. Generated nestings probe the depth limit from both sides. Two plain tests after the
 * table cover lookup by key and a depth limit given by the caller.
 */
#include "platform/linux/desktop/valve_key_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace garvish {
namespace {

// The entries in one line: text values as key=text, blocks as key{...}, siblings split by ';'.
std::string dump(const KeyValuesEntry& block) {
    // The block passed in gets no braces of its own, only the blocks below it do. A root holding
    // a=1 and a block b with c=2 gives a=1;b{c=2}. Nothing is escaped, so a text with ';' or '}'
    // in it would look like structure.
    std::string out;
    for (const KeyValuesEntry& entry : block.children) {
        // Each entry adds at least '=' or a pair of braces, so out is empty only before the first
        // one, even when a key is empty.
        if (!out.empty()) out += ';';
        out += entry.key;
        out += entry.isBlock ? "{" + dump(entry) + "}" : "=" + entry.text;
    }
    return out;
}

// `depth` blocks, one inside the other, the innermost holding one text value.
std::string nested(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "\"b\" {\n";
    text += "\"leaf\" \"1\"\n";
    for (std::size_t i = 0; i < depth; ++i) text += "}\n";
    return text;
}

// What nested(depth) reads as.
std::string nestedEntries(std::size_t depth) {
    // Each block has a single child, so no ';' appears: depth 2 gives b{b{leaf=1}}.
    std::string entries;
    for (std::size_t i = 0; i < depth; ++i) entries += "b{";
    entries += "leaf=1";
    return entries + std::string(depth, '}');
}

// A case sets either entries or error. The test looks at entries first and, when it is unset,
// dereferences error without a check. An empty string in entries still means a successful read, of
// a text without entries.
struct KeyValuesCase {
    const char* label;
    std::string text;
    std::optional<std::string> entries{};   // what is read, when it is read
    std::optional<KeyValuesError> error{};  // why not, otherwise
    // Lines count from 1, which leaves 0 to mean that the line is not compared.
    int line = 0;                           // where, when the error names a line
};

class ParseKeyValues : public testing::TestWithParam<KeyValuesCase> {};

TEST_P(ParseKeyValues, ReadsOrRefusesWithTheReason) {
    const KeyValuesCase& c = GetParam();
    Result<KeyValuesEntry> parsed = parseKeyValues(c.text);
    if (c.entries) {
        // ASSERT_TRUE leaves the test on failure, before the lines below dereference parsed.
        ASSERT_TRUE(parsed) << parsed.error().localizedDescription;
        EXPECT_TRUE(parsed->isBlock);
        EXPECT_EQ(dump(*parsed), *c.entries);
        return;
    }
    ASSERT_FALSE(parsed) << "read as " << dump(*parsed);
    EXPECT_EQ(parsed.error().domain, kKeyValuesErrorDomain);
    EXPECT_EQ(parsed.error().code, static_cast<int>(*c.error));
    if (c.line > 0) {
        EXPECT_TRUE(
            parsed.error().localizedDescription.starts_with("line " + std::to_string(c.line) + ":"))
            << parsed.error().localizedDescription;
    }
}

// Fills the entries position of a failing case, so that the error and line written after it land
// in their own members.
const std::nullopt_t refused = std::nullopt;
using E = KeyValuesError;

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseKeyValues,
    testing::Values(
        KeyValuesCase{"Manifest",
                      "\"AppState\"\n{\n\t\"appid\"\t\t\"367520\"\n\t\"name\"\t\t\"Hollow "
                      "Knight\"\n}\n",
                      "AppState{appid=367520;name=Hollow Knight}"},
        KeyValuesCase{"Escapes", R"("k" "a\"b\\c\nd\te")", "k=a\"b\\c\nd\te"},
        KeyValuesCase{"TrailingBackslashEscapesTheQuote", R"("path" "C:\Games\x\")", refused,
                      E::UnterminatedString, 1},
        KeyValuesCase{"WindowsPath", R"("path" "C:\Games\x")", "path=C:\\Games\\x"},
        KeyValuesCase{"EscapedWindowsPath", R"("path" "D:\\SteamLibrary")",
                      "path=D:\\SteamLibrary"},
        KeyValuesCase{"Comments",
                      "// head\n\"a\" \"1\" // tail\n\"b\" { // inside\n \"c\" \"2\" }\n//",
                      "a=1;b{c=2}"},
        KeyValuesCase{"SlashesInAStringAreNoComment", R"("url" "https://example.org")",
                      "url=https://example.org"},
        KeyValuesCase{"BareStrings", "AppState{appid 10 name\tx}", "AppState{appid=10;name=x}"},
        KeyValuesCase{"StringOverLines", "\"k\" \"two\nlines\"", "k=two\nlines"},
        KeyValuesCase{"EmptyValueAndBlock", R"("a" "" "b" {})", "a=;b{}"},
        KeyValuesCase{"RepeatedKeysKeptInOrder", R"("a" "1" "A" "2")", "a=1;A=2"},
        KeyValuesCase{"UTF8",
                      "\"name\" \"\xC5\x8C"
                      "kami HD\"",
                      "name=\xC5\x8C"
                      "kami HD"},
        KeyValuesCase{"Empty", " \n\t\r\n", ""},
        KeyValuesCase{"NestedToTheLimit", nested(kMaxKeyValuesDepth),
                      nestedEntries(kMaxKeyValuesDepth)},
        KeyValuesCase{"Binary", std::string("\"a\" \"b\0c\"", 9), refused, E::Binary},
        KeyValuesCase{"NotUTF8", "\"name\" \"Caf\xE9\"", refused, E::NotUTF8},
        KeyValuesCase{"OverlongUTF8", "\"name\" \"\xC0\xAF\"", refused, E::NotUTF8},
        KeyValuesCase{"UnterminatedString", "\"a\"\n\"b\nc", refused, E::UnterminatedString, 2},
        KeyValuesCase{"BackslashAtTheEnd", "\"a\" \"b\\", refused, E::UnterminatedString, 1},
        KeyValuesCase{"UnterminatedBlock", "\"a\"\n{\n\"b\" \"c\"\n", refused, E::UnterminatedBlock,
                      2},
        KeyValuesCase{"StrayBrace", "\"a\" \"b\"\n}", refused, E::StrayBrace, 2},
        KeyValuesCase{"BlockWithoutKey", "{ \"a\" \"b\" }", refused, E::MissingKey, 1},
        KeyValuesCase{"KeyWithoutValueInABlock", "\"a\" {\n\"b\"\n}", refused, E::MissingValue, 2},
        KeyValuesCase{"KeyWithoutValueAtTheEnd", "\"a\" \"1\" \"b\"", refused, E::MissingValue, 1},
        KeyValuesCase{"NestedPastTheLimit", nested(kMaxKeyValuesDepth + 1), refused,
                      E::NestedTooDeeply, static_cast<int>(kMaxKeyValuesDepth + 1)},
        KeyValuesCase{"NestedHugely", nested(200000), refused, E::NestedTooDeeply}),
    [](const testing::TestParamInfo<KeyValuesCase>& info) { return info.param.label; });

// appID and AppId are the same key once case is ignored, so looking up APPID must give "1", the
// earlier of the two.
TEST(KeyValuesEntry, LooksUpKeysIgnoringLetterCaseFirstOneWinning) {
    Result<KeyValuesEntry> parsed =
        parseKeyValues(R"("AppState" { "appID" "1" "AppId" "2" "Block" { "x" "y" } })");
    ASSERT_TRUE(parsed);
    const KeyValuesEntry* state = parsed->child("appstate");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->childText("APPID"), "1");
    EXPECT_EQ(state->childText("block"), std::nullopt) << "a block has no text";
    // Checked on its own because the next line dereferences the pointer, and child() gives null
    // for a key that is not there.
    ASSERT_NE(state->child("block"), nullptr);
    EXPECT_EQ(state->child("block")->childText("x"), "y");
    EXPECT_EQ(state->child("missing"), nullptr);
    EXPECT_EQ(state->childText("missing"), std::nullopt);
}

// The limit itself is still allowed: with 2, nested(2) reads and nested(3) is refused.
TEST(KeyValuesEntry, DepthLimitCanBeNarrowed) {
    EXPECT_TRUE(parseKeyValues(nested(2), 2));
    Result<KeyValuesEntry> deeper = parseKeyValues(nested(3), 2);
    ASSERT_FALSE(deeper);
    EXPECT_EQ(deeper.error().code, static_cast<int>(KeyValuesError::NestedTooDeeply));
}

}  // namespace
}  // namespace garvish
