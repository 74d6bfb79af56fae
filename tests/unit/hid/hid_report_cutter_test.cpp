#include "hid/hid_report_cutter.h"

#include <gtest/gtest.h>

#include "hid/hid_descriptor_parser.h"
#include "hid_fixtures.h"

namespace garvish {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Changes = std::vector<HIDElementChange>;

struct Cut {
    HIDParsedDescriptor descriptor;
    HIDReportCutter cutter;
    explicit Cut(const Bytes& bytes)
        : descriptor(*parseHIDReportDescriptor(bytes)),
          cutter(descriptor.elements, descriptor.usesReportIds) {}

    // (usage, value) of each change of `report`.
    std::vector<std::pair<std::uint32_t, std::int64_t>> values(
        const Bytes& report, HIDReportCutter::Outcome expected = HIDReportCutter::Outcome::Cut) {
        Changes changes;
        EXPECT_EQ(cutter.cut(report, changes), expected);
        std::vector<std::pair<std::uint32_t, std::int64_t>> out;
        for (const auto& c : changes)
            out.emplace_back(descriptor.elements[c.elementIndex].usage, c.value);
        return out;
    }
};

using Values = std::vector<std::pair<std::uint32_t, std::int64_t>>;

// Signed 12-bit X and Y packed across byte boundaries, then four buttons and padding.
const Bytes kPacked = {0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x00, 0xF8, 0x26, 0xFF, 0x07, 0x75,
                       0x0C, 0x95, 0x02, 0x81, 0x02, 0x05, 0x09, 0x19, 0x01, 0x29, 0x04, 0x15, 0x00,
                       0x25, 0x01, 0x75, 0x01, 0x95, 0x04, 0x81, 0x02, 0x95, 0x04, 0x81, 0x03};

TEST(HIDReportCutter, FirstReportDeliversWhatIsAwayFromRestThenOnlyChanges) {
    Cut cut(kPacked);
    // X = -1 (0xFFF), Y = 0x7FF, buttons 1 and 3: X near its middle and buttons 2 and 4 at 0
    // are at rest; Y pushed to its end is not.
    EXPECT_EQ(cut.values({0xFF, 0xFF, 0x7F, 0x05}), (Values{{0x31, 2047}, {1, 1}, {3, 1}}));
    EXPECT_EQ(cut.values({0xFF, 0xFF, 0x7F, 0x05}), Values{});
    // X = -2048 (0x800), button 3 released.
    EXPECT_EQ(cut.values({0x00, 0xF8, 0x7F, 0x01}), (Values{{0x30, -2048}, {3, 0}}));
}

TEST(HIDReportCutter, UnsignedFieldsAreNotSignExtended) {
    const Bytes bytes = {0x05, 0x01, 0x09, 0x30, 0x15, 0x00, 0x26, 0xFF,
                         0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02};
    Cut cut(bytes);
    EXPECT_EQ(cut.values({0xF0}), (Values{{0x30, 240}}));
}

TEST(HIDReportCutter, ReportsWithIdsKeepTheirOwnLastValues) {
    const Bytes bytes = {0x05, 0x01, 0x75, 0x08, 0x95, 0x01, 0x26, 0xFF, 0x00, 0x85, 0x01,
                         0x09, 0x30, 0x81, 0x02, 0x85, 0x02, 0x09, 0x31, 0x81, 0x02};
    Cut cut(bytes);
    EXPECT_EQ(cut.values({0x01, 0x10}), (Values{{0x30, 0x10}}));
    EXPECT_EQ(cut.values({0x02, 0x80}), Values{});  // first report with ID 2: Y at rest
    EXPECT_EQ(cut.values({0x02, 0x10}), (Values{{0x31, 0x10}}));
    EXPECT_EQ(cut.values({0x01, 0x10}), Values{});
    EXPECT_EQ(cut.values({0x01, 0x11, 0xEE}), (Values{{0x30, 0x11}}));  // extra bytes ignored
    EXPECT_EQ(cut.cutter.reportLength(1), 2u);
    EXPECT_EQ(cut.cutter.reportLength(3), 0u);
}

TEST(HIDReportCutter, BadReportsAreRefusedWithoutReading) {
    const Bytes bytes = {0x05, 0x01, 0x75, 0x10, 0x95, 0x02, 0x26, 0xFF, 0x00,
                         0x85, 0x01, 0x09, 0x30, 0x09, 0x31, 0x81, 0x02};
    Cut cut(bytes);
    EXPECT_EQ(cut.values({}, HIDReportCutter::Outcome::Empty), Values{});
    EXPECT_EQ(cut.values({0x07, 0, 0, 0, 0}, HIDReportCutter::Outcome::UnknownId), Values{});
    EXPECT_EQ(cut.values({0x01, 0x01, 0x00, 0x02}, HIDReportCutter::Outcome::TooShort), Values{});
    // A short report is not read: the next full one is compared with the state before it.
    EXPECT_EQ(cut.values({0x01, 0x02, 0x00, 0x00, 0x00}), (Values{{0x30, 2}}));
}

TEST(HIDReportCutter, ResetMakesEveryElementCountAsAtRestAgain) {
    Cut cut(kPacked);
    EXPECT_EQ(cut.values({0x00, 0x00, 0x00, 0x01}), (Values{{1, 1}}));
    EXPECT_EQ(cut.values({0x05, 0x00, 0x00, 0x01}), (Values{{0x30, 5}}));
    cut.cutter.reset();
    // The held button is a change again; X where it is now is its rest.
    EXPECT_EQ(cut.values({0x05, 0x00, 0x00, 0x01}), (Values{{1, 1}}));
    EXPECT_EQ(cut.values({0x00, 0x00, 0x00, 0x00}), (Values{{0x30, 0}, {1, 0}}));
    cut.cutter.reset();
    EXPECT_EQ(cut.values({0x00, 0x00, 0x00, 0x00}), Values{});
}

// A pad opened at rest and then pressed: the press is the only value, so a window that shows
// the newest input shows the pressed button, not a trigger at rest, whether the trigger
// rests at 0 or at the bottom of a signed range (as garvish's own virtual pad's do).
TEST(HIDReportCutter, APressAfterOpeningAtRestIsTheOnlyValue) {
    // Button 1, then a trigger 0..1023 in 16 bits.
    const Bytes unsignedTrigger = {0x05, 0x09, 0x19, 0x01, 0x29, 0x01, 0x15, 0x00, 0x25,
                                   0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0x75, 0x07,
                                   0x81, 0x03, 0x05, 0x01, 0x09, 0x32, 0x15, 0x00, 0x26,
                                   0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x02};
    // Button 1, then a trigger -32767..32767 in 16 bits.
    const Bytes signedTrigger = {0x05, 0x09, 0x19, 0x01, 0x29, 0x01, 0x15, 0x00, 0x25,
                                 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0x75, 0x07,
                                 0x81, 0x03, 0x05, 0x01, 0x09, 0x32, 0x16, 0x01, 0x80,
                                 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x01, 0x81, 0x02};
    for (const auto& [descriptor, rest] : {std::pair{unsignedTrigger, Bytes{0x00, 0x00}},
                                           std::pair{signedTrigger, Bytes{0x01, 0x80}}}) {
        Cut cut(descriptor);
        EXPECT_EQ(cut.values({0x01, rest[0], rest[1]}), (Values{{1, 1}}));
        EXPECT_EQ(cut.values({0x00, rest[0], rest[1]}), (Values{{1, 0}}));
        EXPECT_EQ(cut.values({0x00, 0x00, 0x01}), (Values{{0x32, 256}}));
    }
}

// Where an axis's first value counts as at rest: its minimum, or within 0.3 of its half span
// of its middle; anywhere else it is being moved.
TEST(HIDReportCutter, AnAxisRestsAtItsMinimumOrNearItsMiddleInTheFirstReport) {
    // One 8-bit axis 0..255, then one 16-bit axis -32767..32767.
    const Bytes bytes = {0x05, 0x01, 0x09, 0x30, 0x15, 0x00, 0x26, 0xFF, 0x00,
                         0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x09, 0x31, 0x16,
                         0x01, 0x80, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x81, 0x02};
    struct Case {
        Bytes report;
        Values first;
    };
    const Case cases[] = {
        {{0x00, 0x01, 0x80}, {}},                          // both at their minimum
        {{0x80, 0x00, 0x00}, {}},                          // both in the middle
        {{0x5A, 0x00, 0x26}, {}},                          // 90 and 9728: still near the middle
        {{0x59, 0x00, 0x27}, {{0x30, 89}, {0x31, 9984}}},  // just past it
        {{0x01, 0xFF, 0x7F}, {{0x30, 1}, {0x31, 32767}}},  // off the minimum; at the maximum
    };
    for (const Case& c : cases) {
        Cut cut(bytes);
        EXPECT_EQ(cut.values(c.report), c.first) << int(c.report[0]);
        // Later reports are plain changes, from wherever the first one left each axis.
        EXPECT_EQ(cut.values(c.report), Values{}) << int(c.report[0]);
    }
}

TEST(HIDReportCutter, WideFieldsGiveNoValueCutShortAndKeepTheirPlace) {
    // One 48-bit field, then one of 8 bits: only the second one is read, after the first.
    const Bytes bytes = {0x06, 0x00, 0xFF, 0x09, 0x01, 0x15, 0x00, 0x27, 0xFF,
                         0xFF, 0xFF, 0x7F, 0x75, 0x30, 0x95, 0x01, 0x81, 0x02,
                         0x09, 0x02, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x81, 0x02};
    Cut cut(bytes);
    EXPECT_EQ(cut.cutter.reportLength(0), 7u);
    EXPECT_EQ(cut.values({0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB, 0x42}), (Values{{2, 0x42}}));
}

TEST(HIDReportCutter, DualShock4ReportOneGivesSticksHatAndButtons) {
    Cut cut(testing::fixtureDescriptor("dualshock4"));
    Bytes report(64, 0);
    report[0] = 0x01;
    report[1] = 0x80;  // X
    report[2] = 0x7F;  // Y
    report[5] = 0x28;  // hat 8 (released) and buttons 2 (cross) and 3... low nibble is the hat
    Changes changes;
    ASSERT_EQ(cut.cutter.cut(report, changes), HIDReportCutter::Outcome::Cut);
    // Button 2 alone: the sticks rest where they are, the released hat (its null state 8)
    // and every other button too.
    ASSERT_EQ(changes.size(), 1u);
    const auto& elements = cut.descriptor.elements;
    EXPECT_EQ(elements[changes[0].elementIndex].usagePage, 0x09u);
    EXPECT_EQ(elements[changes[0].elementIndex].usage, 2u);  // button 2
    EXPECT_EQ(changes[0].value, 1);
    // Then X moves.
    report[1] = 0xFF;
    ASSERT_EQ(cut.cutter.cut(report, changes), HIDReportCutter::Outcome::Cut);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(elements[changes[0].elementIndex].usage, 0x30u);
    EXPECT_EQ(changes[0].value, 0xFF);
    // The hat pushed up (0) is a change, also in the first report after a reset.
    for (int pass = 0; pass < 2; ++pass) {
        report[5] = 0x00;
        ASSERT_EQ(cut.cutter.cut(report, changes), HIDReportCutter::Outcome::Cut);
        bool hatUp = false;
        for (const auto& c : changes)
            hatUp = hatUp || (elements[c.elementIndex].usage == 0x39u && c.value == 0);
        EXPECT_TRUE(hatUp) << "pass " << pass;
        cut.cutter.reset();
    }
}

}  // namespace
}  // namespace garvish
