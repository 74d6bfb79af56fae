/*
 * Checks the table of known pads and what is derived from it: lookup by vendor and product, the
 * interface match, the udev rules, the parsing of identity texts and the start-up packets. Most of
 * it runs without a driver or a bus, on plain function calls whose results are compared with
 * literal values. The identity parser also supplies the pads for the start-up tests, so a parsing
 * failure can show up there too.
 */
#include "driver/pad_models.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "driver/startup_sequence.h"
#include "foundation/format.h"

namespace garvish::test {
namespace {

TEST(KnownPads, EveryEntryIsFoundAndNoOtherIs) {
    for (const PadModel& model : knownPads()) {
        const PadModel* found = findKnownPad(model.vendorId, model.productId);
        ASSERT_NE(found, nullptr) << std::hex << model.vendorId << ":" << model.productId;
        // Comparing addresses demands the table's own entry, not an equal one. A vendor and
        // product pair listed twice would fail here, since the lookup returns the same entry for
        // both.
        EXPECT_EQ(found, &model);
    }
    EXPECT_EQ(findKnownPad(0x045E, 0x028E), nullptr);  // the Xbox 360 pad speaks another protocol
    EXPECT_EQ(findKnownPad(0x0000, 0x0000), nullptr);
    EXPECT_EQ(findKnownPad(0xFFFF, 0xFFFF), nullptr);
}

// All three numbers have to match. The last two rows each change just one of them, the first and
// the third, to show that neither is ignored.
TEST(KnownPads, OnlyTheProtocolsInterfaceMatches) {
    EXPECT_TRUE(isGipInterface(0xFF, 0x47, 0xD0));
    EXPECT_FALSE(isGipInterface(0xFF, 0x5D, 0x01));  // an Xbox 360 pad
    EXPECT_FALSE(isGipInterface(0x03, 0x47, 0xD0));
    EXPECT_FALSE(isGipInterface(0xFF, 0x47, 0x00));
}

// The udev rules grant every pad of the table, as they grant the default one.
TEST(KnownPads, TheRulesGrantEveryOne) {
    std::ifstream in(GARVISH_FIXTURES_DIR "/../../resources/udev/70-garvish.rules");
    ASSERT_TRUE(in) << "the rules file";
    std::stringstream text;
    text << in.rdbuf();
    for (const PadModel& model : knownPads()) {
        // The match is on exact text, including the single space after the comma and four
        // lower-case hex digits: 0x045E must appear as 045e, the form in which sysfs gives the
        // ids.
        EXPECT_THAT(text.str(),
                    ::testing::HasSubstr(formatString(
                        "ATTR{idVendor}==\"%04x\", ATTR{idProduct}==\"%04x\", TAG+=\"uaccess\"",
                        model.vendorId, model.productId)))
            << model.name;
    }
}

struct IdentityCase {
    const char* text;
    bool valid;
    const char* name;
    PaddleLayout paddles;
};

class PadIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(PadIdentityTest, ParsesAndNamesTheModel) {
    const IdentityCase& c = GetParam();
    const auto pad = parsePadIdentity(c.text);
    ASSERT_EQ(pad.has_value(), c.valid);
    // The name and paddles of an invalid row are placeholders, and there is no identity to compare
    // them with.
    if (!c.valid) return;
    EXPECT_EQ(pad->name, c.name);
    EXPECT_EQ(pad->paddles, c.paddles);
}

// The Elite 2 rows sit on the firmware limits: 04ff is the last of the first layout, 0500 to 050a
// use the second, and 050b, which is 5.11, starts the split one. Without a firmware field the
// oldest layout is taken. Fields may be shorter than four digits, but not empty, longer, prefixed
// with 0x or more than three in number.
INSTANTIATE_TEST_SUITE_P(
    Texts, PadIdentityTest,
    ::testing::Values(
        IdentityCase{"045e:02d1", true, "Microsoft X-Box One pad", PaddleLayout::None},
        IdentityCase{"045E:0B12", true, "Microsoft Xbox Series S|X Controller", PaddleLayout::None},
        IdentityCase{"045e:02e3", true, "Microsoft X-Box One Elite pad", PaddleLayout::Elite},
        IdentityCase{"045e:0b00", true, "Microsoft X-Box One Elite 2 pad",
                     PaddleLayout::Elite2Firmware4},
        IdentityCase{"045e:0b00:04ff", true, "Microsoft X-Box One Elite 2 pad",
                     PaddleLayout::Elite2Firmware4},
        IdentityCase{"045e:0b00:0500", true, "Microsoft X-Box One Elite 2 pad",
                     PaddleLayout::Elite2Firmware5},
        IdentityCase{"045e:0b00:050a", true, "Microsoft X-Box One Elite 2 pad",
                     PaddleLayout::Elite2Firmware5},
        IdentityCase{"045e:0b00:050b", true, "Microsoft X-Box One Elite 2 pad",
                     PaddleLayout::Elite2Split},
        IdentityCase{"1234:5678", true, "Generic X-Box pad", PaddleLayout::None},
        IdentityCase{"45e:2d1", true, "Microsoft X-Box One pad", PaddleLayout::None},
        IdentityCase{"045e", false, "", PaddleLayout::None},
        IdentityCase{"045e:", false, "", PaddleLayout::None},
        IdentityCase{"045e:02d1:", false, "", PaddleLayout::None},
        IdentityCase{"045e:02d1:0100:1", false, "", PaddleLayout::None},
        IdentityCase{"0x45e:02d1", false, "", PaddleLayout::None},
        IdentityCase{"12345:02d1", false, "", PaddleLayout::None},
        IdentityCase{"zz:02d1", false, "", PaddleLayout::None}));

// The start-up packets xpad sends each model, with its sequence numbers from 0.
struct StartupCase {
    const char* device;
    std::vector<std::vector<std::uint8_t>> packets;
};

const std::vector<std::uint8_t> kPowerOn0 = {0x05, 0x20, 0x00, 0x01, 0x00};
// The number goes in byte 2 and is a parameter because it depends on how many packets the model
// gets before this one.
std::vector<std::uint8_t> ledOn(std::uint8_t seq) {
    return {0x0A, 0x20, seq, 0x03, 0x00, 0x01, 0x14};
}
std::vector<std::uint8_t> authDone(std::uint8_t seq) { return {0x06, 0x20, seq, 0x02, 0x01, 0x00}; }

class ModelStartupTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(ModelStartupTest, PacketsAndSequenceNumbersAsXpadSendsThem) {
    EXPECT_EQ(modelStartupPackets(*parsePadIdentity(GetParam().device), 0), GetParam().packets);
}

// Every packet takes the next number, so a model's additional packets push the later ones back.
// 045e:02ea has one after power-on, giving 2 and 3 to the last two packets; the Elite 2 has two,
// giving 3 and 4. For 0e6f:0165 another packet comes before power-on, so that row spells out
// power-on with number 1 instead of using kPowerOn0.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelStartupTest,
    ::testing::Values(
        StartupCase{"045e:02dd", {kPowerOn0, ledOn(1), authDone(2)}},
        StartupCase{"045e:0b12", {kPowerOn0, ledOn(1), authDone(2)}},
        StartupCase{"045e:02ea",
                    {kPowerOn0, {0x05, 0x20, 0x01, 0x0F, 0x06}, ledOn(2), authDone(3)}},
        StartupCase{"045e:0b00:050b",
                    {kPowerOn0,
                     {0x05, 0x20, 0x01, 0x0F, 0x06},
                     {0x4D, 0x10, 0x02, 0x02, 0x07, 0x00},
                     ledOn(3),
                     authDone(4)}},
        StartupCase{"0e6f:0165",
                    {{0x01, 0x20, 0x00, 0x09, 0x00, 0x04, 0x20, 0x3A, 0x00, 0x00, 0x00, 0x80, 0x00},
                     {0x05, 0x20, 0x01, 0x01, 0x00},
                     ledOn(2),
                     authDone(3)}},
        StartupCase{
            "24c6:543a",
            {kPowerOn0,
             ledOn(1),
             authDone(2),
             {0x09, 0x00, 0x03, 0x09, 0x00, 0x0F, 0x00, 0x00, 0x1D, 0x1D, 0xFF, 0x00, 0x00},
             {0x09, 0x00, 0x04, 0x09, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}},
        // Another maker's pad never gets PowerA's rumble packets.
        StartupCase{"20d6:2064", {kPowerOn0, ledOn(1), authDone(2)}},
        StartupCase{"1234:5678", {kPowerOn0, ledOn(1), authDone(2)}}));

TEST(ModelStartup, SequenceNumbersGoOnFromTheFirst) {
    const auto packets = modelStartupPackets(*parsePadIdentity("045e:02ea"), 0xFE);
    ASSERT_EQ(packets.size(), 4u);
    // The number is one byte and wraps: from 0xFE the packets carry 0xFE, 0xFF and then 0x00.
    EXPECT_EQ(packets[0][2], 0xFE);
    EXPECT_EQ(packets[1][2], 0xFF);
    EXPECT_EQ(packets[2][2], 0x00);
}

}  // namespace
}  // namespace garvish::test
