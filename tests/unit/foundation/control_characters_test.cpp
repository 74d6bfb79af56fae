/*
 * Checks that control characters become visible escapes, first in the function itself and then in
 * the lines of the stderr log sink. There it matters because a logged name could otherwise steer
 * the terminal or start a log line of its own.
 */
#include "foundation/control_characters.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/log.h"

namespace garvish {
namespace {

TEST(ControlCharacters, AreEscapedAndEverythingElseStays) {
    struct Case {
        std::string text, escaped;
    };
    const std::vector<Case> cases = {
        {"Racing", "Racing"},
        {"a\x1B[2Jb", "a\\x1B[2Jb"},  // clear screen
        {"one\ntwo\r\t", "one\\x0Atwo\\x0D\\x09"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7F", "del\\x7F"},
        {"csi\xC2\x9B"
         "31m",
         "csi\\u009B31m"},  // C1 control, in UTF-8
        {"Caf\xC3\xA9 \xC2\xA0 \xC2\x80", "Caf\xC3\xA9 \xC2\xA0 \\u0080"},
        {"cut \xC2", "cut \xC2"},  // not UTF-8: left for the caller's own repair
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeControlCharacters(c.text), c.escaped) << c.escaped;
}

TEST(ControlCharacters, AreEscapedInTheLinesALogSinkWrites) {
    StderrLogSink sink;
    ::testing::internal::CaptureStderr();
    sink.write(LogLevel::Info, "Game controller \"Pad\x1B]0;owned\x07\" attached\nforged line");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Game controller \"Pad\\x1B]0;owned\\x07\" attached\\x0Aforged line\n");
}

}  // namespace
}  // namespace garvish
