// Where the packet trace goes: to a terminal, a pipe or a file, never to the journal unless
// asked for; and what the trace writes, exactly as printf would have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "driver_test_rig.h"
#include "platform/linux/system/journal_stream.h"
#include "temp_dir.h"

namespace garvish::test {
namespace {

// "DEVICE:INODE" of an open file, as systemd writes JOURNAL_STREAM.
std::string journalStreamOf(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t countLines(const std::string& text, const std::string& start) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (text.compare(at, start.size(), start) == 0) ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}

TEST(JournalStream, OnlyTheNamedDeviceAndInodeCount) {
    TempDir dir;
    std::FILE* file = std::fopen((dir.path() / "out").c_str(), "w");
    std::FILE* other = std::fopen((dir.path() / "other").c_str(), "w");
    ASSERT_TRUE(file && other);
    const std::string named = journalStreamOf(fileno(file));
    const std::string device = named.substr(0, named.find(':'));
    const struct {
        std::string value;
        bool journal;
    } cases[] = {
        {named, true},
        {journalStreamOf(fileno(other)), false},  // the journal is some other stream
        {device + ":0", false},
        {"", false},
        {":", false},
        {device + ":", false},
        {":" + named.substr(named.find(':') + 1), false},
        {named + "x", false},
        {named + ":1", false},
        {"-" + named, false},
        {"journal", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isJournalStream(fileno(file), c.value.c_str()), c.journal) << c.value;
    EXPECT_FALSE(isJournalStream(fileno(file), nullptr));
    EXPECT_FALSE(isJournalStream(-1, named.c_str()));
    EXPECT_TRUE(packetTraceWanted(false, fileno(file), nullptr));
    EXPECT_FALSE(packetTraceWanted(false, fileno(file), named.c_str()));
    EXPECT_TRUE(packetTraceWanted(true, fileno(file), named.c_str()));
    std::fclose(file);
    std::fclose(other);
}

// A thousand reports with standard output in a plain file that JOURNAL_STREAM may name.
struct StreamCase {
    const char* name;
    bool journalNamesOutput;  // JOURNAL_STREAM is the output's device and inode
    bool journalSet;          // JOURNAL_STREAM is set at all (else: to another stream)
    bool traceRequested;      // --trace
    bool traced;
};

class PacketTraceStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(PacketTraceStreamTest, ThousandReports) {
    const StreamCase& c = GetParam();
    TempDir dir;
    const auto outPath = dir.path() / "stdout";
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    std::FILE* elsewhere = std::fopen((dir.path() / "journal").c_str(), "w");
    ASSERT_TRUE(out && elsewhere);
    std::string journal;
    if (c.journalSet) journal = journalStreamOf(fileno(c.journalNamesOutput ? out : elsewhere));

    DriverRig rig;
    rig.bus.attach(FakeUsbDeviceConfig::xboxOneController());
    rig.launch();
    const bool traced =
        packetTraceWanted(c.traceRequested, fileno(out), c.journalSet ? journal.c_str() : nullptr);
    rig.controller->setStreams({out, rig.errors.file(), traced});
    rig.frontEnd->start();
    rig.loop.runPending();

    constexpr int kReports = 1000;
    const std::size_t statesBefore = rig.gamepad->reports.size();
    for (int i = 0; i < kReports; ++i) {
        // Alternating A and B pressed, with the left stick moving: every report changes
        // the pad.
        rig.read(withInt16(report({static_cast<std::uint8_t>(i % 2 ? 0x10 : 0x20)}), 10,
                           9000 + 20 * i));
    }
    std::fclose(out);
    const std::string text = readFile(outPath);

    EXPECT_EQ(traced, c.traced);
    EXPECT_EQ(countLines(text, "INPUT "), c.traced ? kReports : 0u);
    EXPECT_EQ(countLines(text, "\t_LS normalized"), c.traced ? kReports : 0u);
    if (!c.traced) {
        // Only whole diagnostic lines: no packet's bytes, no write completions.
        EXPECT_EQ(countLines(text, "Asynchronous write complete"), 0u) << text;
        EXPECT_THAT(text, ::testing::HasSubstr("\ndevice is connected\n"));
        EXPECT_EQ(text.back(), '\n');
    }
    // Alive: every report reached the pad, the next read is posted, still connected.
    EXPECT_EQ(rig.gamepad->reports.size() - statesBefore, static_cast<std::size_t>(kReports));
    EXPECT_EQ(rig.bus.outstandingReads(), 1u);
    EXPECT_TRUE(rig.controller->m_Connected);
    EXPECT_EQ(rig.frontEnd->status(), ZuzorozOderez::Status::Connected);
    EXPECT_EQ(rig.errors.text(), "");
    std::fclose(elsewhere);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PacketTraceStreamTest,
    ::testing::Values(StreamCase{"Journal", true, true, false, false},
                      StreamCase{"JournalWithTrace", true, true, true, true},
                      StreamCase{"PlainFile", false, false, false, true},
                      StreamCase{"RedirectedAwayFromTheJournal", false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The left stick's line gives its values as printf's "%f" does, across the whole circle.
TEST(PacketTrace, StickValuesReadAsPrintfWritesThem) {
    DriverRig rig;
    rig.launch();
    std::size_t checked = 0;
    for (int x = -32768; x <= 32767; x += 1021) {
        for (int y = -32768; y <= 32767; y += 2053) {
            rig.trace.mark();
            rig.packet(withInt16(withInt16(report(), 10, x), 12, y));
            const DeadzoneResult l = applyRadialDeadzone(x, y, 7849);
            char line[96];
            std::snprintf(line, sizeof line, "\t_LS normalized X:%f, Y:%f\n",
                          static_cast<double>(l.x), static_cast<double>(l.y));
            ASSERT_THAT(rig.trace.sinceMark(), ::testing::HasSubstr(line)) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000u);
}

}  // namespace
}  // namespace garvish::test
