/*
 * Checks how an argument list becomes an outcome, an exit status, an error text and a set of
 * launch options. A table of cases covers the outcome, status and error, and separate tests then
 * look into the options of lines that are accepted. The second argument of the parser tells
 * whether the build has windows; the table passes true, and the tests that pass false show which
 * lines are refused without them.
 */
#include "command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/user_defaults.h"

namespace garvish {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Outcome = CommandLine::Outcome;

struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    Outcome outcome;
    int status;
    // Refused: a part of the line that says why.
    const char* why = "";
};

class CommandLineCases : public ::testing::TestWithParam<Case> {};

// Runs once for each row. A refused line must give its reason, while a line that runs or asks for
// help must leave the error empty. For {"--simulate", "yes"} the outcome is Refused, the status 2,
// and the error contains "on or off, not 'yes'".
TEST_P(CommandLineCases, AnswersTheOutcomeAndItsStatus) {
    const Case& c = GetParam();
    const CommandLine line = parseCommandLine(c.arguments, true);
    EXPECT_EQ(line.outcome, c.outcome);
    EXPECT_EQ(line.exitStatus(), c.status);
    if (c.outcome == Outcome::Refused)
        EXPECT_THAT(line.error, HasSubstr(c.why));
    else
        EXPECT_THAT(line.error, IsEmpty());
}

// Rows differ mostly in the order of arguments, because reading goes from left to right: --help
// after --driver-only still answers Help, yet after --bogus it is never reached. Checks between
// options wait until the whole line is read, which is why --headless may stand before or after the
// options that depend on it.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCases,
    ::testing::Values(
        Case{"nothing", {}, Outcome::Run, 0}, Case{"help", {"--help"}, Outcome::Help, 0},
        Case{"shortHelp", {"-h"}, Outcome::Help, 0},
        // Help answers at once, before the checks between options.
        Case{"helpAfterDriverOnly", {"--driver-only", "--help"}, Outcome::Help, 0},
        Case{"unknownOption", {"--bogus"}, Outcome::Refused, 2, "unknown option '--bogus'"},
        Case{"unknownShortOption", {"-x"}, Outcome::Refused, 2, "unknown option '-x'"},
        // The first wrong option ends the reading: a later --help comes too late.
        Case{"unknownBeforeHelp", {"--bogus", "--help"}, Outcome::Refused, 2, "--bogus"},
        Case{"driverOnlyWithoutHeadless",
             {"--driver-only"},
             Outcome::Refused,
             2,
             "--driver-only goes with --headless"},
        Case{"driverOnlyAndMapperOnly",
             {"--headless", "--driver-only", "--mapper-only"},
             Outcome::Refused,
             2,
             "--driver-only and --mapper-only exclude each other"},
        // Without --headless the first check is the one that says so.
        Case{"bothWithoutHeadless",
             {"--driver-only", "--mapper-only"},
             Outcome::Refused,
             2,
             "--driver-only goes with --headless"},
        Case{"headlessWithFiles",
             {"--headless", "Racing.garvish"},
             Outcome::Refused,
             2,
             "imported by garvish with windows"},
        Case{"headlessDriverOnly", {"--headless", "--driver-only", "--trace"}, Outcome::Run, 0},
        Case{"mapperOnlyWithWindows", {"--mapper-only", "Racing.garvish"}, Outcome::Run, 0},
        // After "--" an unknown option is a file name.
        Case{"dashDashThenOptionLike", {"--", "--bogus", "--help"}, Outcome::Run, 0},
        Case{"mappingWithoutName", {"--mapping"}, Outcome::Refused, 2, "the name of a mapping"},
        Case{"simulateWithoutValue", {"--simulate"}, Outcome::Refused, 2, "on or off"},
        Case{"simulateOtherValue",
             {"--simulate", "yes"},
             Outcome::Refused,
             2,
             "on or off, not 'yes'"},
        Case{"commandsWithHeadless",
             {"--headless", "--status"},
             Outcome::Refused,
             2,
             "go to garvish with windows"},
        Case{"commandsWithFiles",
             {"--mapping=Racing", "--simulate=off", "--status", "Racing.garvish"},
             Outcome::Run,
             0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Seven arguments go in and five files come out: --trace is taken as an option and the first "--"
// only ends the options. A lone "-" counts as a file on either side of it, and the empty argument
// is kept as well.
TEST(CommandLine, FilesAreTheArgumentsThatAreNoOptions) {
    const CommandLine line =
        parseCommandLine({"Racing.garvish", "-", "--trace", "--", "--headless", "-", ""}, true);
    // An assertion that stops the test here, since the options below mean something only for a
    // line that was accepted.
    ASSERT_EQ(line.outcome, Outcome::Run);
    EXPECT_THAT(line.options.files, ElementsAre("Racing.garvish", "-", "--headless", "-", ""));
    // "--headless" after "--" is a file, not the option.
    EXPECT_FALSE(line.options.headless);
    EXPECT_TRUE(line.options.trace);
}

// Of five options, three are kept for handing on, in the order they were typed; --mapper-only and
// --headless set their own fields but are left out of that list.
TEST(CommandLine, OptionsAreSetAndTheHandedOnesKeptInTheirOrder) {
    const CommandLine line = parseCommandLine(
        {"--pointer-marker", "--mapper-only", "--autostart", "--trace", "--headless"}, true);
    ASSERT_EQ(line.outcome, Outcome::Run);
    const LaunchOptions& o = line.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.mapperOnly);
    EXPECT_FALSE(o.driverOnly);
    // Set by --autostart; the field and the option have different names.
    EXPECT_TRUE(o.atLogin);
    EXPECT_TRUE(o.pointerMarker);
    EXPECT_TRUE(o.trace);
    // What a running instance is handed and a relaunch repeats: not the choice of halves.
    EXPECT_THAT(o.handedOptions, ElementsAre("--pointer-marker", "--autostart", "--trace"));
    EXPECT_THAT(o.files, IsEmpty());
}

// Covers both "--mapping NAME" and "--mapping=NAME". In the joined form only the first "="
// separates, so "--mapping=a=b" gives the name "a=b".
TEST(CommandLine, CommandsTakeTheirValuesInEitherForm) {
    const CommandLine spaced =
        parseCommandLine({"--mapping", "Hollow Knight", "--simulate", "on", "--status"}, true);
    ASSERT_EQ(spaced.outcome, Outcome::Run);
    EXPECT_EQ(spaced.options.mapping, std::optional<std::string>("Hollow Knight"));
    // An optional keeps "off" apart from "not asked for", so the expected value is wrapped as
    // well.
    EXPECT_EQ(spaced.options.simulate, std::optional<bool>(true));
    EXPECT_TRUE(spaced.options.status);
    // The value is taken as it stands, also when it looks like an option or holds "=".
    const CommandLine joined = parseCommandLine({"--mapping=a=b", "--simulate=off"}, true);
    EXPECT_EQ(joined.options.mapping, std::optional<std::string>("a=b"));
    EXPECT_EQ(joined.options.simulate, std::optional<bool>(false));
    EXPECT_FALSE(joined.options.status);
    // The argument after --mapping is consumed whatever it looks like, so here --status becomes
    // the mapping's name.
    EXPECT_EQ(parseCommandLine({"--mapping", "--status"}, true).options.mapping,
              std::optional<std::string>("--status"));
    // Not handed on as options: they travel as commands.
    EXPECT_THAT(spaced.options.handedOptions, IsEmpty());
    EXPECT_EQ(parseCommandLine({"--status"}, false).outcome, Outcome::Refused);
}

// Both lines are refused with status 2 in the table above; only this flag tells an unknown option
// from a known one in a wrong combination.
TEST(CommandLine, UnknownOptionsAreFollowedByTheUsageOtherRefusalsAreNot) {
    EXPECT_TRUE(parseCommandLine({"--bogus"}, true).usageAfterError);
    EXPECT_FALSE(parseCommandLine({"--driver-only"}, true).usageAfterError);
}

// The same file is tried with both values of the flag, so the flag alone decides. The --trace line
// then shows that a build without windows still accepts a line with no file.
TEST(CommandLine, ABuildWithoutWindowsRefusesMappingFilesWithoutHeadlessToo) {
    EXPECT_EQ(parseCommandLine({"Racing.garvish"}, false).outcome, Outcome::Refused);
    EXPECT_EQ(parseCommandLine({"Racing.garvish"}, true).outcome, Outcome::Run);
    EXPECT_EQ(parseCommandLine({"--trace"}, false).outcome, Outcome::Run);
}

TEST(CommandLine, TheUsageNamesEveryOptionAndTheSettingsFile) {
    const std::string usage = usageText();
    EXPECT_THAT(usage, ::testing::StartsWith("usage: garvish"));
    // The list is kept by hand: a new option is checked here only once it is added.
    for (const char* option : {"--mapper-only", "--headless", "--driver-only", "--autostart",
                               "--pointer-marker", "--trace", "--mapping", "--simulate",
                               "--status", "--help"})
        EXPECT_THAT(usage, HasSubstr(option));
    // The expected path is computed at run time, so the test holds for any user's home folder.
    EXPECT_THAT(usage, HasSubstr("Settings: " + JsonFileUserDefaults::defaultPath().string()));
}

}  // namespace
}  // namespace garvish
