/*
 * Checks how the driver decodes inputs that differ between pad models: Share, the paddles and the
 * profile axis. A device string is parsed into an identity, a fresh rig is launched as that pad,
 * one packet is fed in, and the virtual pad is compared with a table row. A second table checks
 * which extras an identity offers, without launching a driver. The last test holds buttons down
 * and shows that unsuitable packets change nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "driver/pad_extras.h"
#include "driver_test_rig.h"

namespace garvish::test {
namespace {

// A packet of `length` bytes with the given command and the given bytes set; the rest
// zeros.
std::vector<std::uint8_t> packetOf(std::uint8_t command, std::size_t length,
                                   std::map<std::size_t, std::uint8_t> set = {}) {
    // The length must be at least 1 and the offsets in the set below it, because the vector's
    // index operator checks no bounds. In a 19-byte packet, byte 18 is the last that can be set.
    std::vector<std::uint8_t> bytes(length, 0);
    bytes[0] = command;
    for (const auto& [at, value] : set) bytes[at] = value;
    return bytes;
}
std::vector<std::uint8_t> input(std::size_t length, std::map<std::size_t, std::uint8_t> set = {}) {
    return packetOf(0x20, length, std::move(set));
}

// One model and one packet: which extra buttons are held afterwards (indices 15..19) and
// where the profile axis stands.
struct ModelCase {
    const char* name;
    const char* device;
    std::vector<std::uint8_t> packet;
    // In ascending index order, because the test collects held buttons that way and vector
    // comparison depends on order: Share, upper right, lower right, upper left, lower left.
    std::vector<int> held;
    // Rows that leave this out still assert something: the axis must read 0 after the packet.
    int profile = 0;
};

class ModelInputTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelInputTest, ExtraInputsComeFromTheModelsBytes) {
    const ModelCase& c = GetParam();
    DriverRig rig;
    // The identity is dereferenced without a check, so a row's device string must be one that
    // parses. An optional third field is the firmware version, which picks the Elite 2 layout.
    rig.launchAs(*parsePadIdentity(c.device));
    rig.packet(c.packet);

    std::vector<int> held;
    for (int i = kShareButtonIndex; i <= kPaddleLowerLeftIndex; ++i) {
        if (rig.pad().buttonPressed(i)) held.push_back(i);
    }
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(rig.pad().extraValue(kProfileAxisIndex), c.profile);
}

constexpr int kShare = kShareButtonIndex;
constexpr int kUR = kPaddleUpperRightIndex, kLR = kPaddleLowerRightIndex;
constexpr int kUL = kPaddleUpperLeftIndex, kLL = kPaddleLowerLeftIndex;

// Share 26 bytes before the end is byte 22 of a 48-byte report but byte 17 of a 43-byte one; 18
// before the end is byte 18 of 36 but byte 17 of 35. Both rows that land on byte 17 expect no
// press. The lambda turns row names into test names, so they must be unique and use only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelInputTest,
    ::testing::Values(
        // Series X|S: Share 26 bytes before the end.
        ModelCase{"SeriesShare", "045e:0b12", input(48, {{22, 0x01}}), {kShare}},
        ModelCase{"SeriesShareBitOnly", "045e:0b12", input(48, {{22, 0xFE}}), {}},
        ModelCase{"SeriesNotAtEighteenFromEnd", "045e:0b12", input(48, {{30, 0x01}}), {}},
        ModelCase{"SeriesShortReportLeavesShare", "045e:0b12", input(43, {{17, 0x01}}), {}},
        // Third-party pads with Share: 18 bytes before the end.
        ModelCase{"PowerAShare", "20d6:2064", input(36, {{18, 0x01}}), {kShare}},
        ModelCase{"PowerAShareNeverInTheSticks", "20d6:2064", input(35, {{17, 0x01}}), {}},
        ModelCase{"EightBitDoShare", "2dc8:200f", input(40, {{22, 0x01}}), {kShare}},
        // Pads without Share or paddles have no such buttons.
        ModelCase{"OneSHasNoShare", "045e:02ea", input(48, {{22, 0x01}, {30, 0x01}}), {}},
        ModelCase{"FirstPadHasNoPaddles", "045e:02d1", input(33, {{32, 0x0F}}), {}},
        // Elite: byte 32, muted while bytes 18-19 differ from 4-5.
        ModelCase{"EliteAllPaddles", "045e:02e3", input(33, {{32, 0x0F}}), {kUR, kLR, kUL, kLL}},
        ModelCase{"EliteBit1IsUpperRight", "045e:02e3", input(33, {{32, 0x02}}), {kUR}},
        ModelCase{"EliteBit0IsUpperLeft", "045e:02e3", input(33, {{32, 0x01}}), {kUL}},
        ModelCase{"EliteCustomMappingMutes", "045e:02e3", input(33, {{32, 0x0F}, {18, 0x10}}), {}},
        ModelCase{"EliteMappingAsButtonsStays",
                  "045e:02e3",
                  input(33, {{4, 0x10}, {18, 0x10}, {32, 0x08}}),
                  {kLR}},
        ModelCase{"EliteShortReportLeavesPaddles", "045e:02e3", input(32, {{31, 0x0F}}), {}},
        // Elite 2 before firmware 5: byte 18, muted by a profile in byte 19.
        ModelCase{"Elite2Firmware4", "045e:0b00:0407", input(20, {{18, 0x01}}), {kUR}},
        ModelCase{"Elite2Firmware4Bit3", "045e:0b00:0407", input(20, {{18, 0x08}}), {kLL}},
        ModelCase{"Elite2Firmware4Profile", "045e:0b00:0407", input(20, {{18, 0x0F}, {19, 1}}), {}},
        ModelCase{"Elite2Firmware4Short", "045e:0b00:0407", input(19, {{18, 0x0F}}), {}},
        // Elite 2 firmware 5 before 5.11: byte 22, muted by byte 23.
        ModelCase{"Elite2Firmware5", "045e:0b00:0501", input(24, {{22, 0x04}}), {kUL}},
        ModelCase{"Elite2Firmware5NotByte18", "045e:0b00:0501", input(24, {{18, 0x04}}), {}},
        ModelCase{"Elite2Firmware5Profile", "045e:0b00:0501", input(24, {{22, 0x04}, {23, 2}}), {}},
        ModelCase{"Elite2Firmware5Short", "045e:0b00:0501", input(23, {{22, 0x04}}), {}},
        // Elite 2 from firmware 5.11: the paddles come in their own packet.
        ModelCase{"Elite2SplitPacket", "045e:0b00:050b", packetOf(0x0C, 20, {{18, 0x02}}), {kLR}},
        ModelCase{
            "Elite2SplitProfile", "045e:0b00:050b", packetOf(0x0C, 20, {{18, 0x02}, {19, 1}}), {}},
        ModelCase{"Elite2SplitShort", "045e:0b00:050b", packetOf(0x0C, 19, {{18, 0x02}}), {}},
        ModelCase{
            "Elite2SplitNotInInput", "045e:0b00:0510", input(64, {{18, 0x0F}, {22, 0x0F}}), {}},
        // Adaptive: the profile in byte 34, held within 0..4.
        ModelCase{"AdaptiveProfile", "045e:0b0a", input(35, {{34, 3}}), {}, 3},
        ModelCase{"AdaptiveProfileHeldInRange", "045e:0b0a", input(35, {{34, 9}}), {}, 4},
        ModelCase{"AdaptiveShortLeavesProfile", "045e:0b0a", input(34, {{33, 3}}), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each model's pad offers exactly its own extra inputs.
struct ExtrasCase {
    const char* device;
    // Compared by position as well as content. The Elite row has 0 in the place where the Series
    // row has the record key, which puts its four grip codes in places 1 to 4, matching the paddle
    // indices that follow Share.
    std::vector<std::uint16_t> keys;
    bool profile;
};

class ModelExtrasTest : public ::testing::TestWithParam<ExtrasCase> {};

TEST_P(ModelExtrasTest, OnlyWhereTheModelHasThem) {
    const VHIDExtras extras = padExtras(*parsePadIdentity(GetParam().device));
    EXPECT_EQ(extras.keys, GetParam().keys);
    EXPECT_EQ(extras.axes.size(), GetParam().profile ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelExtrasTest,
                         ::testing::Values(ExtrasCase{"045e:02d1", {}, false},
                                           ExtrasCase{"045e:02ea", {}, false},
                                           ExtrasCase{"045e:0b12", {kRecordKeyCode}, false},
                                           ExtrasCase{"0e6f:02a4", {}, false},
                                           ExtrasCase{"1234:5678", {}, false},
                                           ExtrasCase{"045e:02e3",
                                                      {0, kGripRightCode, kGripRight2Code,
                                                       kGripLeftCode, kGripLeft2Code},
                                                      false},
                                           ExtrasCase{"045e:0b0a", {}, true}));

// Unknown commands, and packets too short for their command's layout, leave the pad alone.
TEST(ModelDecoding, HostilePacketsChangeNothing) {
    DriverRig rig;
    rig.launchAs(*parsePadIdentity("045e:0b12"));
    rig.packet(input(48, {{4, 0x10}, {22, 0x01}}));
    // The count catches a report published again with unchanged content; the state comparison
    // catches a change that was not published.
    const auto reports = rig.gamepad->reports.size();
    const auto state = rig.pad().state();
    // The first packet would release the held button through its zero in byte 4 if so short a
    // report were decoded. The 0x0C packet has the layout of an Elite 2 with split paddles, but
    // this pad is a Series model without paddles.
    for (const auto& packet :
         {input(17, {{4, 0x00}}), input(4), packetOf(0x07, 5, {{4, 0x01}}), packetOf(0x33, 48),
          packetOf(0x0C, 20, {{18, 0x0F}}), packetOf(0x02, 32)}) {
        rig.packet(packet);
    }
    EXPECT_EQ(rig.gamepad->reports.size(), reports);
    EXPECT_EQ(rig.pad().state(), state);
}

}  // namespace
}  // namespace garvish::test
