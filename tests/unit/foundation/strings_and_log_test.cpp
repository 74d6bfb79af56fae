/*
 * Checks string table lookup, formatted log lines and formatString(). The first two tests swap in
 * their own table or sink and put the old one back, so that later tests do not see it.
 */
#include <gtest/gtest.h>

#include "foundation/format.h"
#include "foundation/localized_strings.h"
#include "foundation/log.h"

namespace garvish {
namespace {

TEST(LocalizedStrings, KeyItselfWhenTableHasNoEntry) {
    auto previous = setStringTable(std::make_shared<MapStringTable>(
        std::unordered_map<std::string, std::string>{{"Mapping", "Belegung"}}));
    EXPECT_EQ(localizedString("Mapping"), "Belegung");
    EXPECT_EQ(localizedString("Unknown key"), "Unknown key");
    setStringTable(previous);
}

TEST(Log, RecordingSinkSeesFormattedMessages) {
    auto sink = std::make_shared<RecordingLogSink>();
    {
        ScopedLogSink scoped(sink);
        logf(LogLevel::Info, "Switching to mapping %s.", "Games");
    }
    logInfo("not recorded once the scope ended");
    EXPECT_EQ(sink->messages(), std::vector<std::string>{"Switching to mapping Games."});
}

// The result is 1003 characters long, more than a small fixed buffer would hold.
TEST(Format, LongOutputIsNotCut) {
    const std::string long_text(1000, 'y');
    EXPECT_EQ(formatString("%s-%d", long_text.c_str(), 42), long_text + "-42");
}

}  // namespace
}  // namespace garvish
