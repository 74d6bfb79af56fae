/*
 * Feeds hand-written HID report descriptors, and some from real devices, to
 * parseHIDReportDescriptor() and checks the elements or the error that come back. The parse()
 * helper turns the result into a Parsed, and fields() and usagesOf() reduce that to what a test
 * compares. The byte lists follow the order the parser depends on: usages, ranges, sizes and
 * counts come first, and the main item after them turns the current state into elements. Offsets
 * therefore depend on all earlier fields of the same report and kind. Value tables cover logical
 * and physical ranges and malformed input.
 */
#include "hid/hid_descriptor_parser.h"

#include <gtest/gtest.h>

#include "hid_fixtures.h"

namespace garvish {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The parse of `bytes`, its descriptor empty when it failed.
struct Parsed {
    HIDParsedDescriptor descriptor;
    std::optional<Error> error;
    // Check this before reading error, which is empty after a successful parse.
    bool ok() const { return !error; }
};
Parsed parse(const Bytes& bytes) {
    auto result = parseHIDReportDescriptor(bytes);
    if (!result) return {{}, result.error()};
    return {std::move(*result), std::nullopt};
}

// The elements of `bytes` that are not collections.
std::vector<HIDElement> fields(const Bytes& bytes) {
    // A failed parse gives an empty list here, so callers assert the size before they index.
    std::vector<HIDElement> out;
    // The loop binds to a member of the temporary Parsed, which keeps the whole object alive until
    // the loop ends. Going through a function that returns a reference would not do so in C++20
    // and earlier.
    for (auto& e : parse(bytes).descriptor.elements)
        if (e.type != HIDElementType::Collection) out.push_back(e);
    return out;
}

TEST(HIDDescriptorParser, GamePadFieldsGetTypesOffsetsAndCookiesInDescriptorOrder) {
    const Bytes pad = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01,  // Game Pad application collection
                       0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F,
                       0x75, 0x08, 0x95, 0x02, 0x81, 0x02,  // X, Y
                       0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00,
                       0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02,  // three buttons
                       0x75, 0x05, 0x95, 0x01, 0x81, 0x03,              // padding
                       0xC0};
    const auto result = parse(pad);
    ASSERT_TRUE(result.ok()) << result.error->localizedDescription;
    const auto& elements = result.descriptor.elements;
    // One collection, two axes and three buttons; the constant padding field gives no element.
    ASSERT_EQ(elements.size(), 6u);
    EXPECT_EQ(elements[0].type, HIDElementType::Collection);
    EXPECT_EQ(elements[0].usage, 5u);
    // Cookies count from 1 in descriptor order, collections included. The collection gets 1, which
    // is the parentCookie of the X field below.
    for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(elements[i].cookie, i + 1);

    EXPECT_EQ(elements[1].type, HIDElementType::InputMisc);
    EXPECT_EQ(elements[1].usagePage, 1u);
    EXPECT_EQ(elements[1].usage, 0x30u);
    EXPECT_EQ(elements[1].logicalMin, -127);
    EXPECT_EQ(elements[1].logicalMax, 127);
    EXPECT_EQ(elements[1].physicalMin, -127);  // no physical range: the logical one
    EXPECT_EQ(elements[1].physicalMax, 127);
    EXPECT_EQ(elements[2].reportBitOffset, 8u);
    EXPECT_EQ(elements[1].parentCookie, 1u);

    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(elements[i].type, HIDElementType::InputButton);
        EXPECT_EQ(elements[i].usagePage, 9u);
        EXPECT_EQ(elements[i].usage, static_cast<std::uint32_t>(i - 2));
        // The two 8-bit axes fill bits 0 to 15, so the buttons sit at bits 16, 17 and 18.
        EXPECT_EQ(elements[i].reportBitOffset, static_cast<std::uint32_t>(16 + i - 3));
        EXPECT_EQ(elements[i].reportBitSize, 1u);
    }
    EXPECT_FALSE(result.descriptor.usesReportIds);
    ASSERT_EQ(result.descriptor.applicationUsages.size(), 1u);
    EXPECT_EQ(result.descriptor.applicationUsages[0], (HIDUsagePair{1, 5}));
}

struct RangeCase {
    const char* what;
    // The items must not change the size or count set before them, as the test expects one field.
    Bytes globals;  // items before a one-field 16-bit input of usage X
    std::int64_t logicalMin, logicalMax, physicalMin, physicalMax;
};

class HIDDescriptorRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(HIDDescriptorRanges, AreReadSignedPerItemSizeWithPhysicalFallback) {
    Bytes bytes = {0x05, 0x01, 0x09, 0x30, 0x75, 0x10, 0x95, 0x01};
    // The case's items go in between because a main item uses the state as it stands when it is
    // read; after 0x81 they would come too late.
    bytes.insert(bytes.end(), GetParam().globals.begin(), GetParam().globals.end());
    bytes.insert(bytes.end(), {0x81, 0x02});
    const auto elements = fields(bytes);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].logicalMin, GetParam().logicalMin);
    EXPECT_EQ(elements[0].logicalMax, GetParam().logicalMax);
    EXPECT_EQ(elements[0].physicalMin, GetParam().physicalMin);
    EXPECT_EQ(elements[0].physicalMax, GetParam().physicalMax);
}

// The size of an item decides its sign: 0x80 in one byte is -128, while 255 in two bytes stays
// 255. A maximum of 0xFF in one byte would be -1, below the minimum 0, so it is read as 255.
// Multi-byte values are little-endian: 0xFF, 0x03 is 1023.
INSTANTIATE_TEST_SUITE_P(
    Cases, HIDDescriptorRanges,
    ::testing::Values(
        RangeCase{"one-byte negative minimum", {0x15, 0x80, 0x25, 0x7F}, -128, 127, -128, 127},
        RangeCase{"two-byte 0..255", {0x15, 0x00, 0x26, 0xFF, 0x00}, 0, 255, 0, 255},
        RangeCase{"0..255 written in one byte", {0x15, 0x00, 0x25, 0xFF}, 0, 255, 0, 255},
        RangeCase{
            "four-byte 0..65535", {0x15, 0x00, 0x27, 0xFF, 0xFF, 0x00, 0x00}, 0, 65535, 0, 65535},
        RangeCase{"two-byte signed", {0x16, 0xA2, 0xFE, 0x26, 0x5E, 0x01}, -350, 350, -350, 350},
        RangeCase{"explicit physical range",
                  {0x15, 0x00, 0x26, 0xFF, 0x03, 0x35, 0x00, 0x46, 0x3B, 0x01},
                  0,
                  1023,
                  0,
                  315},
        RangeCase{"physical range of zeros takes the logical one",
                  {0x15, 0x00, 0x25, 0x07, 0x35, 0x00, 0x45, 0x00},
                  0,
                  7,
                  0,
                  7},
        RangeCase{"zero-size items read as 0", {0x14, 0x25, 0x01}, 0, 1, 0, 1}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "two-byte 0..255" becomes
        // "two_byte_0__255". Cases must still differ after this change.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(HIDDescriptorParser, ExtendedUsagesCarryTheirOwnPage) {
    const Bytes bytes = {0x05, 0x09, 0x75, 0x08, 0x95, 0x01, 0x26, 0xFF,
                         0x00, 0x0B, 0x39, 0x00, 0x01, 0x00,  // Usage 0x00010039 (hat) while page 9
                         0x81, 0x02};
    const auto elements = fields(bytes);
    ASSERT_EQ(elements.size(), 1u);
    // The four-byte usage carries page 1 in its upper half and 0x39 in its lower half, and that
    // wins over the current page 9.
    EXPECT_EQ(elements[0].usagePage, 1u);
    EXPECT_EQ(elements[0].usage, 0x39u);
}

TEST(HIDDescriptorParser, UsagesRepeatTheLastOneAndRangesMayComeReversed) {
    const Bytes bytes = {0x05, 0x09, 0x29, 0x03, 0x19, 0x02,  // Usage Maximum before Minimum
                         0x75, 0x01, 0x95, 0x04, 0x25, 0x01, 0x81, 0x02};
    // The range 2 to 3 covers two of the four slots; the remaining two repeat 3.
    const auto elements = fields(bytes);
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].usage, 2u);
    EXPECT_EQ(elements[1].usage, 3u);
    EXPECT_EQ(elements[2].usage, 3u);
    EXPECT_EQ(elements[3].usage, 3u);
}

// (page << 16 | usage) of every element, collections included.
std::vector<std::uint32_t> usagesOf(const Bytes& bytes) {
    const auto result = parse(bytes);
    // The message is evaluated only when the check fails, so error is not read while it is empty.
    EXPECT_TRUE(result.ok()) << result.error->localizedDescription;
    std::vector<std::uint32_t> out;
    // The shift binds tighter than the bitwise or: page 0x0C with usage 6 gives 0x000C0006.
    for (const auto& e : result.descriptor.elements) out.push_back(e.usagePage << 16 | e.usage);
    return out;
}

TEST(HIDDescriptorParser, ShortUsagesTakeTheLastUsagePageAtTheMainItemAsTheKernelDoes) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::uint32_t> usages;
    };
    // A short usage gets its page when the main item arrives, not when the usage is read. In the
    // first case usage 6 is read under page 0x0C, page 1 follows, and the collection gets
    // 0x00010006. The fourth case walks back from usage 0x30, finds it already on page 1 and stops
    // there, so the earlier usage 1 keeps page 9.
    const std::vector<Case> cases = {
        {"consumer usage, then the desktop page, then the collection: a keyboard",
         {0x05, 0x0C, 0x09, 0x06, 0x05, 0x01, 0xA1, 0x01, 0xC0},
         {0x00010006}},
        {"the same usage given extended keeps its page",
         {0x05, 0x0C, 0x0B, 0x06, 0x00, 0x0C, 0x00, 0x05, 0x01, 0xA1, 0x01, 0xC0},
         {0x000C0006}},
        {"button usages before the desktop page become desktop usages",
         {0x05, 0x09, 0x09, 0x01, 0x09, 0x02, 0x05, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02},
         {0x00010001, 0x00010002}},
        {"going back stops at the first usage already on the last page",
         {0x05, 0x09, 0x09, 0x01, 0x05, 0x01, 0x09, 0x30, 0x05, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81,
          0x02},
         {0x00090001, 0x00010030}},
        {"a range takes the last page too",
         {0x05, 0x0C, 0x19, 0x04, 0x29, 0x05, 0x05, 0x07, 0x75, 0x01, 0x95, 0x02, 0x25, 0x01, 0x81,
          0x02},
         {0x00070004, 0x00070005}},
        {"the page given after the main item does not reach back",
         {0x05, 0x09, 0x09, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x05, 0x07},
         {0x00090001}},
    };
    for (const Case& c : cases) EXPECT_EQ(usagesOf(c.bytes), c.usages) << c.what;
}

TEST(HIDDescriptorParser, VariableSlotsWalkEveryRunInOrderThenRepeatTheLast) {
    // Usage 1, Usage Minimum 5 Maximum 6, Usage 9; six one-bit variable slots.
    const Bytes bytes = {0x05, 0x09, 0x09, 0x01, 0x19, 0x05, 0x29, 0x06, 0x09,
                         0x09, 0x75, 0x01, 0x95, 0x06, 0x25, 0x01, 0x81, 0x02};
    EXPECT_EQ(usagesOf(bytes), (std::vector<std::uint32_t>{0x00090001, 0x00090005, 0x00090006,
                                                           0x00090009, 0x00090009, 0x00090009}));
}

TEST(HIDDescriptorParser, InputUsagePagesListEveryPageAnInputNames) {
    // A Button input, a Keyboard usage on a constant (padding) input, a Consumer output.
    const Bytes bytes = {0x05, 0x09, 0x09, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81,
                         0x02, 0x0B, 0x04, 0x00, 0x07, 0x00, 0x95, 0x07, 0x81,
                         0x03, 0x05, 0x0C, 0x09, 0xE9, 0x95, 0x01, 0x91, 0x02};
    const auto result = parse(bytes);
    ASSERT_TRUE(result.ok());
    // The keyboard page counts although its padding field gives no element; the consumer page,
    // named only by an output, does not. The list is in ascending order, not in the order of the
    // descriptor.
    EXPECT_EQ(result.descriptor.inputUsagePages, (std::vector<std::uint32_t>{0x07, 0x09}));
}

TEST(HIDDescriptorParser, FieldsWiderThan32BitsGiveNoElementsButKeepTheirPlace) {
    // A 33-bit field, then an 8-bit one at bit 33.
    const Bytes bytes = {0x05, 0x01, 0x09, 0x30, 0x75, 0x21, 0x95, 0x01,
                         0x81, 0x02, 0x09, 0x31, 0x75, 0x08, 0x81, 0x02};
    // Report Count 1 is set once and still holds for the second field. The wide field gives no
    // element, but its 33 bits must be counted or all later offsets would be wrong.
    const auto elements = fields(bytes);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].usage, 0x31u);
    EXPECT_EQ(elements[0].reportBitOffset, 33u);
    // 32 bits are still read.
    const Bytes thirtyTwo = {0x05, 0x01, 0x09, 0x30, 0x75, 0x20, 0x95, 0x01, 0x81, 0x02};
    EXPECT_EQ(fields(thirtyTwo).size(), 1u);
}

TEST(HIDDescriptorParser, CollectionsNestUpToTheLimitAndNotOneDeeper) {
    // Opens depth collections of two bytes each, then closes them all with one byte each, so depth
    // is the only thing that can be wrong.
    const auto nested = [](std::size_t depth) {
        Bytes bytes;
        for (std::size_t i = 0; i < depth; ++i) bytes.insert(bytes.end(), {0xA1, 0x02});
        bytes.insert(bytes.end(), depth, 0xC0);
        return bytes;
    };
    EXPECT_TRUE(parse(nested(64)).ok());
    const auto deeper = parse(nested(65));
    ASSERT_FALSE(deeper.ok());
    // The 64 allowed openings take bytes 0 to 127, so the 65th starts at byte 128.
    EXPECT_NE(deeper.error->localizedDescription.find("at byte 128: collections nested deeper "
                                                      "than 64"),
              std::string::npos)
        << deeper.error->localizedDescription;
}

TEST(HIDDescriptorParser, PushAndPopRestoreTheGlobalState) {
    const Bytes bytes = {0x05, 0x01, 0x15, 0x00, 0x25, 0x0F, 0x75, 0x04, 0x95, 0x01,
                         0xA4,                          // Push
                         0x26, 0xFF, 0x00, 0x75, 0x08,  // wider field in between
                         0x09, 0x30, 0x81, 0x02,
                         0xB4,  // Pop
                         0x09, 0x31, 0x81, 0x02};
    // Pop brings back the maximum 15 and the size 4 saved by Push, replacing 255 and 8. The
    // position in the report is not part of that state: the second field follows the 8 bits of the
    // first.
    const auto elements = fields(bytes);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].logicalMax, 255);
    EXPECT_EQ(elements[0].reportBitSize, 8u);
    EXPECT_EQ(elements[1].logicalMax, 15);
    EXPECT_EQ(elements[1].reportBitSize, 4u);
    EXPECT_EQ(elements[1].reportBitOffset, 8u);
}

TEST(HIDDescriptorParser, ArraysBecomeScanCodesAndOutputsAndFeaturesKeepTheirKind) {
    const Bytes bytes = {0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x15, 0x00,
                         0x25, 0x65, 0x75, 0x08, 0x95, 0x02, 0x81, 0x00,  // two array slots
                         0x75, 0x01, 0x95, 0x01, 0x91, 0x02,              // output
                         0xB1, 0x02,                                      // feature
                         0x75, 0x08, 0x81, 0x06};                         // relative input
    // The array names usages 0 to 0x65 but gives one element per slot, so two, not one per usage.
    // They take bits 0 to 15, and the relative input follows at 16 because the output and the
    // feature between them do not move the input position.
    const auto elements = fields(bytes);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].type, HIDElementType::InputScanCodes);
    EXPECT_EQ(elements[1].type, HIDElementType::InputScanCodes);
    EXPECT_EQ(elements[1].reportBitOffset, 8u);
    EXPECT_EQ(elements[2].type, HIDElementType::Output);
    EXPECT_EQ(elements[2].reportBitOffset, 0u);  // outputs count their own bits
    EXPECT_EQ(elements[3].type, HIDElementType::Feature);
    EXPECT_EQ(elements[4].type, HIDElementType::InputMisc);
    EXPECT_TRUE(elements[4].isRelative);
    EXPECT_EQ(elements[4].reportBitOffset, 16u);
}

TEST(HIDDescriptorParser, ReportIdsSeparateTheBitOffsets) {
    const Bytes bytes = {0x05, 0x01, 0x75, 0x08, 0x95, 0x01, 0x26, 0xFF, 0x00,
                         0x85, 0x01, 0x09, 0x30, 0x81, 0x02, 0x09, 0x31, 0x81,
                         0x42, 0x85, 0x02, 0x09, 0x32, 0x81, 0x02};
    const auto result = parse(bytes);
    ASSERT_TRUE(result.ok());
    // Without collections in the descriptor, all three elements are fields: two in report 1 and
    // one in report 2.
    const auto& e = result.descriptor.elements;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_TRUE(result.descriptor.usesReportIds);
    EXPECT_EQ(e[1].reportId, 1u);
    EXPECT_EQ(e[1].reportBitOffset, 8u);
    // The flags byte 0x42 is 0x02, a variable field, plus 0x40, the null state bit.
    EXPECT_TRUE(e[1].hasNullState);
    EXPECT_EQ(e[2].reportId, 2u);
    // Each report counts its own bits from 0, and the byte that carries the report ID is not
    // included.
    EXPECT_EQ(e[2].reportBitOffset, 0u);
}

TEST(HIDDescriptorParser, LongItemsAreSkipped) {
    const Bytes bytes = {0xFE, 0x03, 0x10, 0xAA, 0xBB, 0xCC,  // long item with 3 data bytes
                         0x05, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02};
    // Parsing must resume exactly after the three data bytes; one byte off and the following items
    // would be read wrongly.
    const auto elements = fields(bytes);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].usage, 0x30u);
}

struct MalformedCase {
    // Also used unchanged as the test name, so only letters, digits and underscores, and no
    // duplicates.
    const char* what;
    Bytes bytes;
    const char* fragment;  // part of the error message
};

class HIDDescriptorMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(HIDDescriptorMalformed, IsAnErrorThatSaysWhatAndWhere) {
    const auto result = parse(GetParam().bytes);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->domain, kHIDDescriptorErrorDomain);
    EXPECT_NE(result.error->localizedDescription.find(GetParam().fragment), std::string::npos)
        << result.error->localizedDescription;
    EXPECT_TRUE(result.descriptor.elements.empty());
}

// In truncated_item the first item takes bytes 0 and 1, so 0x26 is at byte 2 and wants two data
// bytes where one is left. The reversed range has a maximum of 1 under a minimum of 5, which is an
// error, whereas giving the Maximum item before the Minimum item is allowed. In report_too_long,
// 12288 fields of 255 bits make 3133440 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HIDDescriptorMalformed,
    ::testing::Values(
        MalformedCase{
            "truncated_item", {0x05, 0x01, 0x26, 0xFF}, "at byte 2: the item 0x26 needs 2"},
        MalformedCase{"truncated_long_item", {0xFE, 0x05, 0x10, 0x01}, "long item needs 5"},
        MalformedCase{"long_item_header_cut", {0xFE, 0x05}, "long item is truncated"},
        MalformedCase{"pop_without_push", {0xB4}, "Pop without a matching Push"},
        MalformedCase{"end_without_collection", {0xC0}, "End Collection without"},
        MalformedCase{"unclosed_collection", {0x09, 0x05, 0xA1, 0x01}, "not closed"},
        MalformedCase{"report_id_zero", {0x85, 0x00}, "Report ID 0"},
        MalformedCase{"huge_report_size", {0x76, 0x00, 0x10}, "Report Size 4096"},
        MalformedCase{"huge_report_count", {0x97, 0xFF, 0xFF, 0xFF, 0x7F}, "Report Count"},
        MalformedCase{"reserved_item_type", {0x0C}, "reserved type"},
        MalformedCase{"unknown_main_item", {0xD0}, "unknown main item tag 0xD"},
        MalformedCase{
            "reversed_usage_range_of_one_page", {0x19, 0x05, 0x29, 0x01}, "below Usage Minimum"},
        MalformedCase{
            "report_too_long", {0x75, 0xFF, 0x96, 0x00, 0x30, 0x81, 0x02}, "longer than"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(HIDDescriptorParser, EmptyDescriptorHasNoElements) {
    const auto result = parse({});
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.descriptor.elements.empty());
}

TEST(HIDDescriptorParser, ManyMainItemsStopAtTheElementLimit) {
    Bytes bytes = {0x75, 0x01, 0x96, 0x00, 0x30};  // 12288 one-bit fields per item
    // Together the eight items ask for 98304 elements from only 21 bytes, so a short descriptor
    // could otherwise use a great deal of memory.
    for (int i = 0; i < 8; ++i) bytes.insert(bytes.end(), {0x81, 0x02});
    const auto result = parse(bytes);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error->localizedDescription.find("elements"), std::string::npos);
}

TEST(HIDDescriptorParser, RealDevicesParse) {
    for (const char* name : {"dualshock4", "dragonrise_generic_usb_joystick", "frtec_raptor_mach2",
                             "3dconnexion_spacenavigator", "hid_boot_keyboard"}) {
        SCOPED_TRACE(name);
        const auto bytes = testing::fixtureDescriptor(name);
        // An empty descriptor parses without error, so a fixture that came back empty would pass
        // unnoticed without this check.
        ASSERT_FALSE(bytes.empty());
        const auto result = parse(bytes);
        EXPECT_TRUE(result.ok()) << result.error->localizedDescription;
    }
}

TEST(HIDDescriptorParser, DualShock4ReportOneLayout) {
    const auto result = parse(testing::fixtureDescriptor("dualshock4"));
    ASSERT_TRUE(result.ok());
    std::vector<HIDElement> report1;
    for (const auto& e : result.descriptor.elements)
        if (e.isInput() && e.reportId == 1) report1.push_back(e);
    // X Y Z Rz, hat, 14 buttons, 6 vendor bits, Rx Ry, 54 vendor bytes.
    ASSERT_EQ(report1.size(), 4u + 1 + 14 + 1 + 2 + 54);
    EXPECT_EQ(report1[4].usage, 0x39u);
    // Four 8-bit axes come first, so the hat starts at bit 32. It is 4 bits wide, which puts the
    // first button at 36.
    EXPECT_EQ(report1[4].reportBitOffset, 32u);
    EXPECT_EQ(report1[4].physicalMax, 315);
    EXPECT_EQ(report1[5].type, HIDElementType::InputButton);
    EXPECT_EQ(report1[5].reportBitOffset, 36u);
    // The 14 buttons are elements 5 to 18 on bits 36 to 49. The vendor field is element 19 on bits
    // 50 to 55, so Rx is element 20 at bit 56.
    EXPECT_EQ(report1[20].usage, 0x33u);  // Rx after the vendor bits
    EXPECT_EQ(report1[20].reportBitOffset, 56u);
    // Rx and Ry end at bit 72, and 54 bytes more reach bit 504, which is 63 bytes without the
    // report ID.
    EXPECT_EQ(report1.back().reportBitOffset + report1.back().reportBitSize, 63u * 8);
}

}  // namespace
}  // namespace garvish
