/*
 * Checks how capture text becomes timed reads and how replaying those reads prints the driver's
 * trace. The parsing tests go through a helper that wraps a string in a stream; the replay test
 * starts from ready-made reads and sends the first one through a DriverRig as well, so the real
 * driver supplies the expected text.
 */
#include "driver/packet_replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "driver_test_rig.h"

namespace garvish::test {
namespace {

using ::testing::HasSubstr;

CaptureParse parse(const std::string& text) {
    std::istringstream in(text);
    return parseCapture(in);
}

TEST(CaptureFile, ReadsBytesEmptyReadsTimesAndComments) {
    // Seven lines give four reads, as blank lines and lone comments add none. A read without a
    // time comes 0.1 seconds after the one before, so the read after "@2.5" is at 2.6. A single
    // hex digit is a whole byte: A is 0x0A.
    const CaptureParse p = parse(
        "# a capture\n"
        "\n"
        "20 00 01 0e  # first\n"
        "-\n"
        "@2.5 ff\tA\n"
        "   # only a comment\n"
        "7\n");
    ASSERT_FALSE(p.error) << *p.error;
    ASSERT_EQ(p.reads.size(), 4u);
    EXPECT_EQ(p.reads[0].bytes, (std::vector<std::uint8_t>{0x20, 0x00, 0x01, 0x0E}));
    EXPECT_DOUBLE_EQ(p.reads[0].seconds, 0.0);
    EXPECT_TRUE(p.reads[1].bytes.empty());
    EXPECT_DOUBLE_EQ(p.reads[1].seconds, 0.1);
    EXPECT_EQ(p.reads[2].bytes, (std::vector<std::uint8_t>{0xFF, 0x0A}));
    EXPECT_DOUBLE_EQ(p.reads[2].seconds, 2.5);
    EXPECT_DOUBLE_EQ(p.reads[3].seconds, 2.6);
}

TEST(CaptureFile, BadLinesAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    // One byte over the limit of 64. The string must outlive the loop, because its case keeps only
    // the pointer from c_str().
    const std::string tooLong = [] {
        std::string s;
        for (int i = 0; i < 65; ++i) s += "00 ";
        return s;
    }();
    for (const Case& c :
         {Case{"00\nzz\n", "line 2: bad byte 'zz'"}, Case{"123\n", "line 1: bad byte '123'"},
          Case{"- 00\n", "line 1: '-' must stand alone"}, Case{"@1\n", "line 1: no bytes"},
          Case{"@x 00\n", "line 1: bad time '@x'"}, Case{"@-1 00\n", "line 1: bad time '@-1'"},
          Case{"@2 00\n@1 00\n", "line 2: time goes backwards"},
          Case{"@1e300 00\n", "line 1: time 1e+300 is later than 1e+09 seconds"},
          Case{"@1000000000 00\n00\n", "line 2: time 1e+09 is later than 1e+09 seconds"},
          Case{tooLong.c_str(), "line 1: more than 64 bytes"}}) {
        const CaptureParse p = parse(c.text);
        ASSERT_TRUE(p.error) << c.text;
        EXPECT_THAT(*p.error, HasSubstr(c.error));
        EXPECT_TRUE(p.reads.empty());
    }
}

TEST(CaptureFile, InversionNames) {
    ReplayOptions options;
    EXPECT_TRUE(parseInversion("LY,RX", &options));
    EXPECT_FALSE(options.invertLeftX);
    EXPECT_TRUE(options.invertLeftY);
    EXPECT_TRUE(options.invertRightX);
    EXPECT_FALSE(options.invertRightY);
    EXPECT_FALSE(parseInversion("LZ", &options));
}

TEST(Replay, TraceMatchesTheDriverAndStatesFollowEachRead) {
    std::vector<CaptureRead> reads = {{0.0, report({0x10})}, {0.1, {}}, {1.1, {}}};
    CapturedStream out;
    ReplayOptions options;
    options.states = true;
    replayCapture(reads, options, out.file());

    DriverRig rig;
    rig.launch();
    rig.trace.mark();
    rig.packet(reads[0].bytes);
    const std::string driverTrace = rig.trace.sinceMark();

    const std::string text = out.text();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind(driverTrace, 0), 0u) << text;
    // One state per report, the whole change at once: button 0 and the triggers' pointer
    // moved from its initial (0, 0). The state goes out before anything else happens.
    EXPECT_THAT(text, HasSubstr("\n\n= gamepad buttons=0x0001 p0=0.0000,0.0000 p1=0.0000,0.0000 "
                                "p2=-1.0000,1.0000\n= notify deviceConnected\n\nUNKNOWN"));
    // The second empty read comes a second after the first: the controller is coming back.
    EXPECT_THAT(text, HasSubstr("\nUNKNOWN - length: 0\n\n= notify connecting\n"));
}

}  // namespace
}  // namespace garvish::test
