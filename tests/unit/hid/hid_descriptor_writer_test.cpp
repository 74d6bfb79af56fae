/*
 * Checks the exact bytes the descriptor writer produces for HID items, then feeds its output to
 * the parser to confirm that both sides agree. The encoding tests are tables: a case gives a tag,
 * a value and sometimes a size, and a loop compares the writer's bytes and error state with what
 * the case expects. Refusals are tested with valid items around the bad one, since a writer keeps
 * going after a mistake. The last two tests build whole fields and compare the parsed elements
 * with the values that went in.
 */
#include "hid/hid_descriptor_writer.h"

#include <gtest/gtest.h>

#include <limits>

#include "hid/hid_descriptor_parser.h"
#include "hid/hid_usages.h"

namespace garvish {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `expected` is the whole item: a prefix byte, then the data in little-endian order. The low two
// bits of the prefix are the size code, so the same tag shows up as 0x15, 0x16 or 0x17 when its
// data takes one, two or four bytes.
struct SizeCase {
    const char* what;
    HIDItemTag tag;
    std::int64_t value;
    Bytes expected;
};

// The fewest bytes that hold the value, read as the item reads it: signed extents,
// unsigned everything else (HID 1.11, 6.2.2.2 and 6.2.2.7).
TEST(HIDDescriptorWriter, ChoosesTheSmallestSizeThatHoldsTheValue) {
    // The limits are held in 64 bits because the table mixes negative values with the top of
    // uint32, and no 32-bit type covers both.
    constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();
    // The cases sit on both sides of each size boundary. LogicalMaximum 128 would be 0x80 in one
    // byte, which reads as -128 when signed, so it grows to 26 80 00, while an unsigned
    // ReportCount of 255 still fits in 95 FF. Going down, -128 fits in one byte and -129 becomes
    // 16 7F FF. The extended usage 0x00090001 carries page 9 in its upper half and usage 1 in its
    // lower half, so it needs four bytes.
    const SizeCase cases[] = {
        {"zero takes one byte", HIDItemTag::LogicalMinimum, 0, {0x15, 0x00}},
        {"signed byte top", HIDItemTag::LogicalMaximum, 127, {0x25, 0x7F}},
        {"signed 128 needs two", HIDItemTag::LogicalMaximum, 128, {0x26, 0x80, 0x00}},
        {"signed 255 needs two", HIDItemTag::LogicalMaximum, 255, {0x26, 0xFF, 0x00}},
        {"minus one", HIDItemTag::LogicalMinimum, -1, {0x15, 0xFF}},
        {"signed byte bottom", HIDItemTag::LogicalMinimum, -128, {0x15, 0x80}},
        {"below a byte", HIDItemTag::LogicalMinimum, -129, {0x16, 0x7F, 0xFF}},
        {"stick minimum", HIDItemTag::LogicalMinimum, -32767, {0x16, 0x01, 0x80}},
        {"signed 16-bit bottom", HIDItemTag::PhysicalMinimum, -32768, {0x36, 0x00, 0x80}},
        {"below 16 bits", HIDItemTag::PhysicalMinimum, -32769, {0x37, 0xFF, 0x7F, 0xFF, 0xFF}},
        {"signed 16-bit top", HIDItemTag::PhysicalMaximum, 32767, {0x46, 0xFF, 0x7F}},
        {"above 16 bits", HIDItemTag::PhysicalMaximum, 32768, {0x47, 0x00, 0x80, 0x00, 0x00}},
        {"int32 bottom", HIDItemTag::LogicalMinimum, kInt32Min, {0x17, 0x00, 0x00, 0x00, 0x80}},
        {"int32 top", HIDItemTag::LogicalMaximum, kInt32Max, {0x27, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"unit exponent is signed", HIDItemTag::UnitExponent, -2, {0x55, 0xFE}},
        {"unsigned 255 fits a byte", HIDItemTag::ReportCount, 255, {0x95, 0xFF}},
        {"unsigned 256", HIDItemTag::ReportCount, 256, {0x96, 0x00, 0x01}},
        {"vendor page", HIDItemTag::UsagePage, hid::kFirstVendorPage, {0x06, 0x00, 0xFF}},
        {"extended usage", HIDItemTag::Usage, 0x00090001, {0x0B, 0x01, 0x00, 0x09, 0x00}},
        {"uint32 top", HIDItemTag::UsageMaximum, kUint32Max, {0x2B, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"input flags", HIDItemTag::Input, hid::kVariable | hid::kNullState, {0x81, 0x42}},
        {"report id", HIDItemTag::ReportId, 3, {0x85, 0x03}},
    };
    for (const SizeCase& c : cases) {
        // A new writer per case, because items append to the same bytes and an error outlasts
        // later valid items.
        HIDDescriptorWriter writer;
        writer.item(c.tag, c.value);
        EXPECT_EQ(writer.bytes(), c.expected) << c.what;
        EXPECT_FALSE(writer.error()) << c.what;
    }
}

// `size` fixes the data length whatever the value would need, so `expected` may be longer than the
// shortest form.
struct ExplicitCase {
    const char* what;
    HIDItemTag tag;
    std::int64_t value;
    HIDItemSize size;
    Bytes expected;
};

TEST(HIDDescriptorWriter, WritesAnExplicitSizeForAByteExactForm) {
    // Size code 3 stands for four bytes, not three, which turns LogicalMinimum's 0x14 into 0x17.
    // Widening has to keep the sign: -1 is padded with 0xFF, where zero padding would make it 255.
    const ExplicitCase cases[] = {
        {"small value in four bytes",
         HIDItemTag::LogicalMinimum,
         0,
         HIDItemSize::Four,
         {0x17, 0x00, 0x00, 0x00, 0x00}},
        {"negative in four bytes",
         HIDItemTag::LogicalMinimum,
         -1,
         HIDItemSize::Four,
         {0x17, 0xFF, 0xFF, 0xFF, 0xFF}},
        // Many devices write 0..255 as 15 00 25 FF; the parser reads it back as 255.
        {"255 in one byte", HIDItemTag::LogicalMaximum, 255, HIDItemSize::One, {0x25, 0xFF}},
        {"two bytes", HIDItemTag::ReportCount, 3, HIDItemSize::Two, {0x96, 0x03, 0x00}},
        {"no data", HIDItemTag::Push, 0, HIDItemSize::None, {0xA4}},
    };
    for (const ExplicitCase& c : cases) {
        HIDDescriptorWriter writer;
        writer.item(c.tag, c.value, c.size);
        EXPECT_EQ(writer.bytes(), c.expected) << c.what;
        EXPECT_FALSE(writer.error()) << c.what;
    }
}

TEST(HIDDescriptorWriter, WritesItemsWithoutDataCollectionsAndLongItems) {
    HIDDescriptorWriter writer;
    const Bytes longData = {0x01, 0x02, 0x03};
    // The calls chain because they return the writer, so the order here is the byte order checked
    // below.
    writer.collection(HIDCollectionType::Application)
        .collection(HIDCollectionType::Physical)
        .item(HIDItemTag::Push)
        .item(HIDItemTag::Pop)
        .longItem(0x12, longData)
        .endCollection()
        .endCollection();
    // A1 01 and A1 00 open the two collections, and A4 and B4 are Push and Pop with no data. The
    // long item is FE, the data length 03, the tag 12 and then its three bytes. Both collections
    // close with a bare C0.
    EXPECT_EQ(writer.bytes(), (Bytes{0xA1, 0x01, 0xA1, 0x00, 0xA4, 0xB4, 0xFE, 0x03, 0x12, 0x01,
                                     0x02, 0x03, 0xC0, 0xC0}));
    EXPECT_FALSE(writer.error());
}

// `fragment` is a part of the error text, enough to show which value was refused without fixing
// the whole wording.
struct RefusedCase {
    const char* what;
    HIDItemTag tag;
    std::int64_t value;
    std::optional<HIDItemSize> size;  // none: the smallest
    const char* fragment;
};

// A value the item cannot hold is left out and said so; the items around it are written.
TEST(HIDDescriptorWriter, RefusesValuesTheItemCannotHold) {
    // The values lie one step outside what fits, such as 2^32 for an unsigned item and 2^31 for a
    // signed one. The shifts start from a 64-bit 1, since a 32-bit int could not hold the results.
    // One explicit byte accepts 255 for LogicalMaximum in the test above, but 256 has no 8-bit
    // form at all.
    const RefusedCase cases[] = {
        {"negative unsigned", HIDItemTag::Usage, -1, std::nullopt, "cannot hold -1 in four"},
        {"above uint32", HIDItemTag::ReportCount, std::int64_t{1} << 32, std::nullopt,
         "cannot hold 4294967296"},
        {"above int32", HIDItemTag::LogicalMaximum, std::int64_t{1} << 31, std::nullopt,
         "0x24 cannot hold 2147483648"},
        {"below int32", HIDItemTag::LogicalMinimum, -(std::int64_t{1} << 31) - 1, std::nullopt,
         "cannot hold -2147483649"},
        {"too big for one byte", HIDItemTag::LogicalMaximum, 256, HIDItemSize::One,
         "cannot hold 256 in 1 byte"},
        {"too small for one byte", HIDItemTag::LogicalMinimum, -129, HIDItemSize::One,
         "cannot hold -129 in 1 byte"},
        {"data without bytes", HIDItemTag::EndCollection, 1, HIDItemSize::None,
         "cannot hold 1 in 0 byte"},
    };
    for (const RefusedCase& c : cases) {
        HIDDescriptorWriter writer;
        writer.item(HIDItemTag::UsagePage, 1);
        // With no size given the shorter overload runs, so both ways of writing an item are
        // checked for refusal.
        if (c.size)
            writer.item(c.tag, c.value, *c.size);
        else
            writer.item(c.tag, c.value);
        writer.item(HIDItemTag::Usage, 5).item(HIDItemTag::Usage, -7);  // a second mistake
        // Just the two valid items remain, 05 01 and 09 05. A refused item must not leave even its
        // prefix behind, or a reader would take the following bytes as its data.
        EXPECT_EQ(writer.bytes(), (Bytes{0x05, 0x01, 0x09, 0x05})) << c.what;
        // Has to stop the test on failure, because the next line dereferences the error. That line
        // also shows that the first mistake is still reported after the second one.
        ASSERT_TRUE(writer.error()) << c.what;
        EXPECT_NE(writer.error()->find(c.fragment), std::string::npos) << *writer.error();
    }

    HIDDescriptorWriter writer;
    // A long item stores its data length in one byte, so 255 is the limit and 256 is refused
    // whole, with no FE header written.
    writer.longItem(0x01, Bytes(256, 0));
    EXPECT_TRUE(writer.bytes().empty());
    ASSERT_TRUE(writer.error());
    EXPECT_NE(writer.error()->find("256 data bytes"), std::string::npos) << *writer.error();
}

// A game pad written with the writer reads back as the fields it was written with.
TEST(HIDDescriptorWriter, RoundTripsThroughTheParser) {
    using hid::kConstant, hid::kVariable, hid::kNullState;
    const Bytes vendorBlob = {0xDE, 0xAD};
    HIDDescriptorWriter w;
    // Usages are local and end with each Input, while page, ranges, size and count are global and
    // carry over. That is why X needs no ReportCount (it is still 1 from the padding), why the
    // desktop page is set again after the buttons, and why the hat sets its own physical range: it
    // would otherwise inherit X's -1..1.
    w.item(HIDItemTag::UsagePage, hid::kGenericDesktopPage)
        .item(HIDItemTag::Usage, hid::kGamePadUsage)
        .collection(HIDCollectionType::Application)
        .item(HIDItemTag::ReportId, 7)
        .item(HIDItemTag::UsagePage, hid::kButtonPage)
        .item(HIDItemTag::UsageMinimum, 1)
        .item(HIDItemTag::UsageMaximum, 3)
        .item(HIDItemTag::LogicalMinimum, 0)
        .item(HIDItemTag::LogicalMaximum, 1)
        .item(HIDItemTag::ReportSize, 1)
        .item(HIDItemTag::ReportCount, 3)
        .item(HIDItemTag::Input, kVariable)
        .item(HIDItemTag::ReportSize, 5)
        .item(HIDItemTag::ReportCount, 1)
        .item(HIDItemTag::Input, kConstant)
        .longItem(0x01, vendorBlob)  // skipped by the reader
        .item(HIDItemTag::UsagePage, hid::kGenericDesktopPage)
        .item(HIDItemTag::Usage, hid::kXUsage)
        .item(HIDItemTag::LogicalMinimum, -32768)
        .item(HIDItemTag::LogicalMaximum, 32767)
        .item(HIDItemTag::PhysicalMinimum, -1, HIDItemSize::Four)
        .item(HIDItemTag::PhysicalMaximum, 1, HIDItemSize::Four)
        .item(HIDItemTag::ReportSize, 16)
        .item(HIDItemTag::Input, kVariable)
        .item(HIDItemTag::Usage, hid::kHatSwitchUsage)
        .item(HIDItemTag::LogicalMinimum, 0)
        .item(HIDItemTag::LogicalMaximum, 7)
        .item(HIDItemTag::PhysicalMinimum, 0)
        .item(HIDItemTag::PhysicalMaximum, 315)
        .item(HIDItemTag::ReportSize, 8)
        .item(HIDItemTag::Input, kVariable | kNullState)
        .endCollection();
    // The streamed message is evaluated only when the assertion fails, which is when there is an
    // error to dereference.
    ASSERT_FALSE(w.error()) << *w.error();
    const auto parsed = parseHIDReportDescriptor(w.bytes());
    ASSERT_TRUE(parsed) << parsed.error().localizedDescription;
    EXPECT_TRUE(parsed->usesReportIds);
    ASSERT_EQ(parsed->applicationUsages.size(), 1u);
    EXPECT_EQ(parsed->applicationUsages[0], (HIDUsagePair{1, 5}));

    struct Field {
        HIDElementType type;
        std::uint32_t usagePage, usage, bitOffset, bitSize;
        std::int64_t logicalMin, logicalMax, physicalMin, physicalMax;
        bool nullState;
    };
    // Offsets count from after the report ID byte. Three 1-bit buttons take bits 0 to 2, five
    // padding bits fill the byte, X starts at 8 and the hat at 8 + 16 = 24. The buttons come
    // before any physical range is set, so theirs equals the logical 0..1.
    const Field expected[] = {
        {HIDElementType::InputButton, 9, 1, 0, 1, 0, 1, 0, 1, false},
        {HIDElementType::InputButton, 9, 2, 1, 1, 0, 1, 0, 1, false},
        {HIDElementType::InputButton, 9, 3, 2, 1, 0, 1, 0, 1, false},
        {HIDElementType::InputMisc, 1, 0x30, 8, 16, -32768, 32767, -1, 1, false},
        {HIDElementType::InputMisc, 1, 0x39, 24, 8, 0, 7, 0, 315, true},
    };
    const auto& elements = parsed->elements;
    // The extra element is the application collection, which comes first and shifts the fields by
    // one. The constant padding yields no element. A wrong count ends the test before the loop can
    // index past the end.
    ASSERT_EQ(elements.size(), 1u + std::size(expected));
    EXPECT_EQ(elements[0].type, HIDElementType::Collection);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const HIDElement& e = elements[i + 1];
        const Field& f = expected[i];
        EXPECT_EQ(e.type, f.type);
        EXPECT_EQ(e.usagePage, f.usagePage);
        EXPECT_EQ(e.usage, f.usage);
        EXPECT_EQ(e.reportId, 7u);
        EXPECT_EQ(e.reportBitOffset, f.bitOffset);
        EXPECT_EQ(e.reportBitSize, f.bitSize);
        EXPECT_EQ(e.logicalMin, f.logicalMin);
        EXPECT_EQ(e.logicalMax, f.logicalMax);
        EXPECT_EQ(e.physicalMin, f.physicalMin);
        EXPECT_EQ(e.physicalMax, f.physicalMax);
        EXPECT_EQ(e.hasNullState, f.nullState);
    }
}

// Every range the smallest sizes can write reads back as written, at the edges of each
// size in particular.
TEST(HIDDescriptorWriter, RangesRoundTripAtTheEdgesOfEachSize) {
    // 255 and 65535 are the telling maxima: read as signed they need two and four bytes, and a
    // shorter form would come back as -1. The last minimum is written as a subtraction because
    // 0x80000000 is an unsigned literal, and negating it would stay positive.
    const std::pair<std::int64_t, std::int64_t> ranges[] = {
        {0, 1},
        {-1, 1},
        {1, 8},
        {0, 255},
        {-128, 127},
        {-129, 128},
        {0, 65535},
        {-32768, 32767},
        {-32769, 32768},
        {0, 0x7FFFFFFF},
        {-0x7FFFFFFF - 1, 0x7FFFFFFF},
    };
    for (const auto& [minimum, maximum] : ranges) {
        SCOPED_TRACE(std::to_string(minimum) + ".." + std::to_string(maximum));
        HIDDescriptorWriter w;
        // The 32-bit field is wide enough for the widest range in the table. With no collection
        // around it, the parser must return exactly one element.
        w.item(HIDItemTag::UsagePage, hid::kGenericDesktopPage)
            .item(HIDItemTag::Usage, hid::kXUsage)
            .item(HIDItemTag::LogicalMinimum, minimum)
            .item(HIDItemTag::LogicalMaximum, maximum)
            .item(HIDItemTag::ReportSize, 32)
            .item(HIDItemTag::ReportCount, 1)
            .item(HIDItemTag::Input, hid::kVariable);
        ASSERT_FALSE(w.error());
        const auto parsed = parseHIDReportDescriptor(w.bytes());
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->elements.size(), 1u);
        EXPECT_EQ(parsed->elements[0].logicalMin, minimum);
        EXPECT_EQ(parsed->elements[0].logicalMax, maximum);
    }
}

}  // namespace
}  // namespace garvish
