/*
 * Feeds hand-made packets to a controller built by DriverRig and checks what comes out: the
 * virtual pad's buttons and pointers, the pictures on show, notifications, bus writes and the text
 * trace. In an input report, four header bytes are followed by two bytes of button bits, two
 * little-endian trigger values and four signed little-endian stick axes, 18 bytes in all. Shorter
 * packets, other commands and empty reads take other paths, chosen by command, length, connection
 * state and the time between reads. The rig keeps its state from packet to packet, so tests clear
 * or mark its records just before the packet they judge.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/system_packet.h"
#include "driver_test_rig.h"
#include "foundation/format.h"

namespace garvish::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Z = ZuzorozOderez;

// Pointers to members let the tests go over the pictures in a loop. A picture missing from this
// list would escape the checks that nothing else is shown.
constexpr ControllerPicture Z::*kAllPictures[] = {
    &Z::aButton,           &Z::bButton,
    &Z::xButton,           &Z::yButton,
    &Z::dupButton,         &Z::ddownButton,
    &Z::dleftButton,       &Z::drightButton,
    &Z::guideButton,       &Z::menuButton,
    &Z::leftStickButton,   &Z::rightStickButton,
    &Z::leftTriggerButton, &Z::rightTriggerButton,
    &Z::leftScopeButton,   &Z::rightScopeButton,
    &Z::leftStick,         &Z::rightStick,
    &Z::xboxButton,
};

class PacketDecoderTest : public ::testing::Test {
protected:
    // The decoder works on a started controller, whose pad is published.
    void SetUp() override {
        // The launch comes first, because the pad is published for a controller that is already
        // running. GoogleTest creates a new fixture for each test, so no button or connection
        // state carries over.
        rig.launch();
        rig.frontEnd->publishGamepad();
    }

    std::vector<bool> shownPictures() const {
        std::vector<bool> shown;
        for (auto picture : kAllPictures) shown.push_back(!((*rig.frontEnd).*picture).hidden);
        return shown;
    }

    DriverRig rig;
};

TEST_F(PacketDecoderTest, ReportOfZerosReleasesEverythingAndAnnouncesTheController) {
    // Press everything first so that the zeros have something to release.
    auto pressed = report(
        {0xFD, 0xFF, 0xFF, 0x03, 0xFF, 0x03, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F});
    // 0xFD sets every bit of byte 4 except bit 1, which belongs to no button. FF 03 is 1023 for a
    // trigger and FF 7F is 32767 for a stick axis, so the triggers and sticks are at their upper
    // ends.
    rig.packet(pressed);
    // An input report announces the controller even when it is already connected, so without this
    // the list checked below would hold two names.
    rig.notifications.clear();

    rig.packet(report());

    for (int i = 0; i < rig.pad().buttonCount(); ++i)
        EXPECT_FALSE(rig.pad().buttonPressed(i)) << "button " << i;
    EXPECT_THAT(shownPictures(), ::testing::Each(false));
    EXPECT_EQ(rig.pad().pointerPosition(0), (VHIDPoint{0, 0}));
    EXPECT_EQ(rig.pad().pointerPosition(1), (VHIDPoint{0, 0}));
    // Released triggers do not rest at the origin: raw 0 maps to 0 / 511.5 - 1 = -1, and y carries
    // the right trigger with its sign turned, hence 1.
    EXPECT_EQ(rig.pad().pointerPosition(2), (VHIDPoint{-1, 1}));
    EXPECT_THAT(rig.notifications.names(), ElementsAre("deviceConnected"));
    EXPECT_TRUE(rig.controller->m_Connected);
}

TEST_F(PacketDecoderTest, TraceOfOneReportIsExact) {
    // 0x35 is 0011 0101: its high nibble 3 is the _BTN number (A and B), its low nibble 5 the
    // _MENU number (START and SYNC). 0x96 splits the same way into 9, printed for both _TRIG and
    // _JOY, and 6 for _DPAD. A trigger prints its high byte as its state, so 0x03FF gives 3 and
    // 1023. The right stick's line shows its four bytes one by one, not normalized values.
    std::vector<std::uint8_t> bytes = {0x20, 0x00, 0x01, 0x0e, 0x35, 0x96, 0xff, 0x03, 0x00,
                                       0x02, 0xff, 0x7f, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40};
    rig.trace.mark();
    rig.packet(bytes);
    EXPECT_EQ(rig.trace.sinceMark(),
              "INPUT 20 00 01 0e 35 96 ff 03 00 02 ff 7f 00 00 10 20 30 40 \n"
              "\t_BTN (3) X=0, Y=0, B=1, A=1\n"
              "\t_MENU (5) SELECT=0, START=1, SYNC=1\n"
              "\t_TRIG (9) LB=1, RB=0\n"
              "\t_JOY (9) LS=0, RS=1\n"
              "\t_DPAD (6) UP=0, DOWN=1, LEFT=1, RIGHT=0\n"
              "\t_LT state=3, raw=1023\n"
              "\t_RT state=2, raw=512\n"
              "\t_LS normalized X:1.000000, Y:0.000000\n"
              "\t_RS x=16, y=48, x_dev=32, y_dev=64\n"
              "\n");
}

struct DigitalCase {
    const char* name;
    int byte;
    int bit;
    int button;  // 15: one past the pad's buttons
    ControllerPicture Z::*picture;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class DigitalInputTest : public PacketDecoderTest,
                         public ::testing::WithParamInterface<DigitalCase> {};

TEST_P(DigitalInputTest, OneBitPressesOneButtonAndShowsOnePicture) {
    const DigitalCase& c = GetParam();
    auto bytes = report();
    // Byte 4 holds the letter and menu buttons, byte 5 the directions, shoulders and stick
    // presses. Y is byte 4, bit 7, so the byte becomes 0x80 and pad button 3 must be the only one
    // down.
    bytes[c.byte] = static_cast<std::uint8_t>(1u << c.bit);
    rig.packet(bytes);

    for (int i = 0; i < rig.pad().buttonCount(); ++i) {
        // For SYNC (15) and the unused bit (-1) no index matches, so every button must be up. The
        // same numbers go to buttonPressed further down, which has to answer false for them.
        EXPECT_EQ(rig.pad().buttonPressed(i), i == c.button) << "button " << i;
    }
    for (auto picture : kAllPictures) {
        EXPECT_EQ(((*rig.frontEnd).*picture).hidden, picture != c.picture || !c.picture);
    }

    rig.packet(report());
    EXPECT_FALSE(rig.pad().buttonPressed(c.button));
    if (c.picture) {
        EXPECT_TRUE(((*rig.frontEnd).*(c.picture)).hidden);
    }
}

// The pictures do not follow the input names: START shows guideButton, SELECT shows menuButton,
// and LB and RB show the TriggerButton pictures, while the analog triggers in TriggerTest show the
// ScopeButton ones.
INSTANTIATE_TEST_SUITE_P(EveryDigitalInput, DigitalInputTest,
                         ::testing::Values(DigitalCase{"A", 4, 4, 0, &Z::aButton},
                                           DigitalCase{"B", 4, 5, 1, &Z::bButton},
                                           DigitalCase{"X", 4, 6, 2, &Z::xButton},
                                           DigitalCase{"Y", 4, 7, 3, &Z::yButton},
                                           DigitalCase{"START", 4, 2, 8, &Z::guideButton},
                                           DigitalCase{"SELECT", 4, 3, 9, &Z::menuButton},
                                           DigitalCase{"SYNC", 4, 0, 15, nullptr},
                                           DigitalCase{"Unused", 4, 1, -1, nullptr},
                                           DigitalCase{"LB", 5, 4, 12, &Z::leftTriggerButton},
                                           DigitalCase{"RB", 5, 5, 13, &Z::rightTriggerButton},
                                           DigitalCase{"LS", 5, 6, 10, &Z::leftStickButton},
                                           DigitalCase{"RS", 5, 7, 11, &Z::rightStickButton},
                                           DigitalCase{"UP", 5, 0, 4, &Z::dupButton},
                                           DigitalCase{"DOWN", 5, 1, 5, &Z::ddownButton},
                                           DigitalCase{"LEFT", 5, 2, 6, &Z::dleftButton},
                                           DigitalCase{"RIGHT", 5, 3, 7, &Z::drightButton}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeadzoneCase {
    int x, y, deadZone;
    float expectX, expectY;
    // Zero in the cases inside the dead zone, where the result must be exactly 0.
    float tolerance;
};

class RadialDeadzoneTest : public ::testing::TestWithParam<DeadzoneCase> {};

TEST_P(RadialDeadzoneTest, ScalesFromTheDeadZoneToTheRangeLimit) {
    const DeadzoneCase& c = GetParam();
    const DeadzoneResult r = applyRadialDeadzone(c.x, c.y, c.deadZone);
    EXPECT_NEAR(r.x, c.expectX, c.tolerance);
    EXPECT_NEAR(r.y, c.expectY, c.tolerance);
    // The dead zone works on the vector's length, so the result must fit the unit circle and not
    // just the unit square; the small excess allows for float rounding.
    EXPECT_LE(std::hypot(r.x, r.y), 1.0f + 1e-6f);
}

// The divisor 24918 is 32767 - 7849, the travel left outside the dead zone: 7850 gives 1 / 24918
// and 8000 gives 151 / 24918. Longer vectors are cut to length 1 with their direction kept, so
// (32767, 32767), about 46340 long, gives 0.7071 on each axis.
INSTANTIATE_TEST_SUITE_P(
    Sticks, RadialDeadzoneTest,
    ::testing::Values(DeadzoneCase{0, 0, 7849, 0, 0, 0},
                      DeadzoneCase{7849, 0, 7849, 0, 0, 0},  // on the edge: still dead
                      DeadzoneCase{0, -7849, 7849, 0, 0, 0},
                      DeadzoneCase{7850, 0, 7849, 1.0f / 24918, 0, 1e-6f},  // just past it
                      DeadzoneCase{-32768, 0, 7849, -1, 0, 1e-6f},          // beyond the limit
                      DeadzoneCase{32767, 32767, 7849, 0.70710678f, 0.70710678f, 1e-4f},
                      DeadzoneCase{8000, 0, 8689, 0, 0, 0},  // dead for the right stick
                      DeadzoneCase{8000, 0, 7849, 151.0f / 24918, 0, 1e-6f},
                      DeadzoneCase{-32768, -32768, 8689, -0.70710678f, -0.70710678f, 1e-4f}));

TEST_F(PacketDecoderTest, DeadZonesDifferPerStick) {
    // The same 8000 goes to the left stick's x at byte 10 and the right stick's x at byte 14. The
    // two limits lie on either side of it, so swapped limits or swapped pointers would show.
    rig.packet(withInt16(withInt16(report(), 10, 8000), 14, 8000));
    EXPECT_GT(rig.pad().pointerPosition(1).x, 0.0);  // left stick: past 7849
    EXPECT_FALSE(rig.frontEnd->leftStick.hidden);
    EXPECT_EQ(rig.pad().pointerPosition(0), (VHIDPoint{0, 0}));  // right stick: within 8689
    EXPECT_TRUE(rig.frontEnd->rightStick.hidden);
}

struct TriggerCase {
    // Raw trigger bytes, low byte first: 0xFF, 0x03 is 0x03FF = 1023.
    std::uint8_t lowL, highL, lowR, highR;
    double x, y;
    bool leftScopeShown, rightScopeShown;
};

class TriggerTest : public PacketDecoderTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerTest, MapsZeroTo1023OntoMinusOneToOne) {
    const TriggerCase& c = GetParam();
    rig.packet(report({0, 0, c.lowL, c.highL, c.lowR, c.highR}));
    // Pointer 2 joins both triggers: x is raw / 511.5 - 1 for the left one, y the negated value
    // for the right one. With both at 1023 that is (1, -1).
    const VHIDPoint p = rig.pad().pointerPosition(2);
    EXPECT_NEAR(p.x, c.x, 1e-6);
    EXPECT_NEAR(p.y, c.y, 1e-6);
    // The cases pin the left picture's threshold: raw 255 keeps it hidden, and 256, the first
    // value with a nonzero high byte, shows it.
    EXPECT_EQ(rig.frontEnd->leftScopeButton.hidden, !c.leftScopeShown);
    EXPECT_EQ(rig.frontEnd->rightScopeButton.hidden, !c.rightScopeShown);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerTest,
    ::testing::Values(TriggerCase{0, 0, 0, 0, -1, 1, false, false},
                      TriggerCase{0xFF, 0x03, 0, 0, 1, 1, true, false},
                      TriggerCase{0xFF, 0x00, 0, 0, 255 / 511.5 - 1, 1, false, false},
                      TriggerCase{0x00, 0x01, 0, 0, 256 / 511.5 - 1, 1, true, false},
                      TriggerCase{0, 0, 0xFF, 0x03, -1, -1, false, true},
                      TriggerCase{0xFF, 0x03, 0xFF, 0x03, 1, -1, true, true}));

TEST_F(PacketDecoderTest, TriggerValuesAreRoundedToSinglePrecision) {
    rig.packet(report({0, 0, 100, 0, 200, 0}));
    const VHIDPoint p = rig.pad().pointerPosition(2);
    // Compared exactly: the value is narrowed to float and then widened, and keeping it in double
    // all the way would fail here. Raw 100 gives about -0.8045 for x, raw 200 about 0.6090 for y
    // after the sign change.
    EXPECT_EQ(p.x, static_cast<double>(static_cast<float>(100 / 511.5 - 1.0)));
    EXPECT_EQ(p.y, -static_cast<double>(static_cast<float>(200 / 511.5 - 1.0)));
}

struct InversionCase {
    int leftX, leftY, rightX, rightY;
};

class InversionTest : public PacketDecoderTest,
                      public ::testing::WithParamInterface<InversionCase> {};

TEST_P(InversionTest, FactorsApplyToTheNextReport) {
    const InversionCase& c = GetParam();
    // All four axes are nonzero and both sticks are well outside their dead zones (the left vector
    // is 25000 long), so a factor applied to the wrong axis turns a sign that is checked.
    auto bytes = withInt16(withInt16(report(), 10, 20000), 12, -15000);
    bytes = withInt16(withInt16(bytes, 14, -25000), 16, 30000);
    rig.packet(bytes);
    // These points are taken with the factors the front end starts with, and the comparison below
    // holds only if those are all 1. Multiplying by 1 or -1 is exact in floating point, which
    // allows EXPECT_EQ.
    const VHIDPoint left = rig.pad().pointerPosition(1);
    const VHIDPoint right = rig.pad().pointerPosition(0);

    rig.frontEnd->leftX = c.leftX;
    rig.frontEnd->leftY = c.leftY;
    rig.frontEnd->rightX = c.rightX;
    rig.frontEnd->rightY = c.rightY;
    rig.packet(bytes);

    EXPECT_EQ(rig.pad().pointerPosition(1), (VHIDPoint{c.leftX * left.x, c.leftY * left.y}));
    EXPECT_EQ(rig.pad().pointerPosition(0), (VHIDPoint{c.rightX * right.x, c.rightY * right.y}));
}

INSTANTIATE_TEST_SUITE_P(Axes, InversionTest,
                         ::testing::Values(InversionCase{1, 1, 1, 1}, InversionCase{1, -1, 1, 1},
                                           InversionCase{-1, 1, 1, 1}, InversionCase{1, 1, -1, 1},
                                           InversionCase{1, 1, 1, -1},
                                           InversionCase{-1, -1, -1, -1}));

TEST_F(PacketDecoderTest, InversionLeavesTheTraceAlone) {
    rig.frontEnd->leftY = -1;
    rig.trace.mark();
    rig.packet(withInt16(report(), 12, 32767));
    EXPECT_THAT(rig.trace.sinceMark(),
                ::testing::HasSubstr("_LS normalized X:0.000000, Y:1.000000"));
    EXPECT_NEAR(rig.pad().pointerPosition(1).y, -1.0, 1e-6);
}

TEST_F(PacketDecoderTest, EliteReportDecodesLikeItsFirst18Bytes) {
    auto shortReport = report(
        {0x51, 0xA2, 0x34, 0x02, 0x99, 0x01, 0x00, 0x90, 0x00, 0x30, 0x11, 0xD0, 0x00, 0x70});
    std::vector<std::uint8_t> elite = shortReport;
    // Fills bytes 18 to 32 with b2 to c0, which makes 33 bytes. The trace must show them to the
    // end, but they must not alter the pad's reports.
    for (int i = 18; i < 33; ++i) elite.push_back(static_cast<std::uint8_t>(0xA0 + i));

    DriverRig other;
    other.launch();
    other.frontEnd->publishGamepad();
    rig.packet(shortReport);
    other.packet(elite);

    EXPECT_EQ(rig.gamepad->reports.back(), other.gamepad->reports.back());
    EXPECT_EQ(rig.gamepad->reports, other.gamepad->reports);
    EXPECT_THAT(other.notifications.names(), ElementsAre("deviceConnected"));
    const std::string trace = other.trace.text();
    EXPECT_THAT(trace, ::testing::HasSubstr("INPUT ELITE 20 00 00 0e 51 a2"));
    EXPECT_THAT(trace, ::testing::HasSubstr("bf c0 \n\t_BTN (5)"));
}

// Packet kinds by command (the first byte) and length, starting from "not connected". The
// bytes after the command count up from f1.
struct KindCase {
    std::uint8_t command;
    std::size_t length;
    std::vector<std::string> notifications;
    bool connectedAfter;
    bool resends;
    const char* traceStart;
};

class PacketKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(PacketKindTest, CommandAndLengthDecideTheKind) {
    const KindCase& c = GetParam();
    DriverRig rig;
    rig.launchAndStart();
    rig.bus.clearRecords();
    rig.notifications.clear();
    rig.trace.mark();
    const std::size_t reportsBefore = rig.gamepad->reports.size();

    std::vector<std::uint8_t> bytes(c.length);
    // The sum wraps within a byte: index 15 holds ff and index 16 holds 00. The command replaces
    // index 0 afterwards, and a read of length 0 has no byte to take it.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xF0 + i);
    if (!bytes.empty()) bytes[0] = c.command;
    rig.packet(bytes);

    EXPECT_EQ(rig.notifications.names(), c.notifications);
    EXPECT_EQ(rig.controller->m_Connected, c.connectedAfter);
    EXPECT_EQ(rig.bus.written().size(), c.resends ? 12u : 0u);
    EXPECT_THAT(rig.trace.sinceMark(), ::testing::StartsWith(c.traceStart));
    // Only command 20 with at least 18 bytes may reach the pad; a report cut to 17 bytes must not
    // leave a partly decoded state there.
    if (c.command != 0x20 || c.length < 18) {
        EXPECT_EQ(rig.gamepad->reports.size(), reportsBefore);
    }
}

const std::vector<std::string> kConnected = {"deviceConnected"};

INSTANTIATE_TEST_SUITE_P(
    Kinds, PacketKindTest,
    ::testing::Values(
        KindCase{0x00, 0, {}, false, false, "\nUNKNOWN - length: 0\n\n"},
        // Input reports of every length from the common 18 bytes on.
        KindCase{0x20, 18, kConnected, true, false, "INPUT 20 f1"},
        KindCase{0x20, 33, kConnected, true, false, "INPUT ELITE 20 f1"},
        KindCase{0x20, 48, kConnected, true, false, "INPUT 20 f1"},
        KindCase{0x20, 64, kConnected, true, false, "INPUT 20 f1"},
        // Too short for the input report: traced, nothing else.
        KindCase{0x20, 17, {}, false, false, "SHORT INPUT - length: 17\n20 f1"},
        KindCase{0x20, 4, {}, false, false, "SHORT INPUT - length: 4\n20 f1 f2 f3 \n"},
        KindCase{0x07, 5, {}, false, false, "SHORT SYSTEM - length: 5\n07 f1"},
        // Six bytes of another command are traced as a system packet.
        KindCase{0xF0, 6, {}, false, false, "SYSTEM f0 f1 f2 f3 f4 f5 \n"},
        KindCase{0xF0,
                 8,
                 {"deviceConnected", "deviceConnected"},
                 true,
                 false,
                 "\nUNKNOWN - length: 8\nf0 f1 f2 f3 f4 f5 f6 f7 \n"},
        // Any length of an unknown command is a sign of life, not a report.
        KindCase{0xF0, 18, kConnected, true, false, "\nUNKNOWN - length: 18\nf0 f1"},
        KindCase{0xF0, 33, kConnected, true, false, "\nUNKNOWN - length: 33\nf0 f1"},
        KindCase{0xF0, 32, kConnected, true, false, "\nUNKNOWN - length: 32\nf0 f1"},
        KindCase{0xF0, 64, kConnected, true, false, "\nUNKNOWN - length: 64\nf0 f1"},
        KindCase{0x0C, 20, kConnected, true, false, "\nUNKNOWN - length: 20\n0c f1"},
        KindCase{0xF0, 1, kConnected, true, false, "\nUNKNOWN - length: 1\nf0 \n"},
        KindCase{0xF0, 63, kConnected, true, false, "\nUNKNOWN - length: 63\n"},
        // A pad that announces itself has not been started: it gets the packets again.
        KindCase{0x02, 32, {}, false, true, "\nUNKNOWN - length: 32\nUNKNOWN\n02 f1 f2"},
        KindCase{0x02, 64, {}, false, true, "\nUNKNOWN - length: 64\nUNKNOWN\n02 f1 f2"}),
    [](const auto& info) {
        return formatString("Command%02xLength%zu", info.param.command, info.param.length);
    });

TEST_F(PacketDecoderTest, ResendWritesPackets2To13WithoutAClosingNewline) {
    DriverRig started;
    started.launchAndStart();
    // Plain auto makes a copy, which the comparison needs because the records are cleared on the
    // next line.
    const auto firstStart = started.bus.written();
    started.bus.clearRecords();
    started.trace.mark();
    std::vector<std::uint8_t> announcement(32, 0xAB);
    announcement[0] = 0x02;
    started.packet(announcement);

    ASSERT_EQ(started.bus.written().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        // Index 0 of the first start is packet 1, which is not repeated. Write i therefore pairs
        // with index i + 1, which is packet i + 2.
        EXPECT_EQ(started.bus.written()[i].bytes, firstStart[i + 1].bytes) << "packet " << i + 2;
    }
    const std::string trace = started.trace.sinceMark();
    // With a closing newline, the last three characters would be "b", a blank and the newline
    // instead.
    EXPECT_EQ(trace.substr(trace.size() - 3), "ab ");
}

TEST_F(PacketDecoderTest, WhileConnected32BytesCountAsLifeAnd64RunTheTiming) {
    // The controller is connected first because the connection changes how a packet is taken: 64
    // bytes with command 02 make an unconnected pad get its packets again, but here they run the
    // timing.
    rig.packet(report());
    rig.notifications.clear();

    rig.packet(std::vector<std::uint8_t>(32, 1));
    EXPECT_THAT(rig.notifications.names(), ElementsAre("deviceConnected"));

    rig.notifications.clear();
    rig.packet(std::vector<std::uint8_t>(64, 2));  // first timing event: only remembered
    EXPECT_THAT(rig.notifications.names(), IsEmpty());
    rig.clock.advance(std::chrono::milliseconds(1000));
    rig.packet(std::vector<std::uint8_t>(64, 2));
    EXPECT_THAT(rig.notifications.names(), ElementsAre("connecting"));
    EXPECT_TRUE(rig.controller->m_Connected);
}

TEST_F(PacketDecoderTest, SystemPacketChangesNothing) {
    rig.packet(report({0x10}));
    const auto reports = rig.gamepad->reports.size();
    rig.notifications.clear();
    // Bytes 4 and 5 are all ones, where an input report has its button bits, so taking this packet
    // for a report would press more buttons and send a new state.
    rig.packet({0x03, 0x20, 0x00, 0x01, 0xFF, 0xFF});
    EXPECT_THAT(rig.notifications.names(), IsEmpty());
    EXPECT_EQ(rig.gamepad->reports.size(), reports);
    EXPECT_TRUE(rig.pad().buttonPressed(0));
}

// The guide button's system packet: 07, flags, sequence, 02, state, 5b. The button reaches
// virtual button 14 and its picture with one report; a packet whose flags are 0x30 gets
// the acknowledgement that echoes its sequence, and nothing else is written.
struct GuideCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool pressed;
    // Whether the pad sends a report. Releasing a button that is already up sends none, yet the
    // packet is still acknowledged if its flags ask for it.
    bool changes;
    std::vector<std::vector<std::uint8_t>> written;
};

class GuidePacketTest : public ::testing::TestWithParam<GuideCase> {};

// Only the sequence varies, in the third of the 13 bytes: a packet with sequence 0xFF must be
// answered with 0xFF there.
std::vector<std::uint8_t> acknowledgement(std::uint8_t sequence) {
    return {0x01, 0x20, sequence, 0x09, 0x00, 0x07, 0x20, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
}

TEST_P(GuidePacketTest, GuideBitAndAcknowledgement) {
    const GuideCase& c = GetParam();
    DriverRig rig;
    rig.launchAndStart();
    rig.bus.clearRecords();
    rig.notifications.clear();
    const std::size_t reportsBefore = rig.gamepad->reports.size();
    rig.trace.mark();

    rig.read(c.bytes);

    EXPECT_EQ(rig.pad().buttonPressed(14), c.pressed);
    EXPECT_EQ(rig.frontEnd->xboxButton.hidden, !c.pressed);
    EXPECT_EQ(rig.gamepad->reports.size() - reportsBefore, c.changes ? 1u : 0u);
    if (c.changes) {
        EXPECT_EQ(rig.gamepad->reports.back(), rig.pad().state());
    }
    std::vector<std::vector<std::uint8_t>> written;
    for (const auto& packet : rig.bus.written()) {
        EXPECT_EQ(packet.interface, 0);
        EXPECT_EQ(packet.pipeRef, 1);
        written.push_back(packet.bytes);
    }
    EXPECT_EQ(written, c.written);
    // The trace and the connection state stay what a system packet always gave.
    std::string dump = "SYSTEM ";
    for (std::uint8_t b : c.bytes) dump += formatString("%02x ", b);
    EXPECT_THAT(rig.trace.sinceMark(), ::testing::StartsWith(dump + "\n"));
    EXPECT_THAT(rig.notifications.names(), IsEmpty());
    // The state sits in byte 4, where an input report has its buttons. A state of 0xFC must
    // therefore not leak into the ordinary buttons; button 14 is checked above.
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(rig.pad().buttonPressed(i)) << "button " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Packets, GuidePacketTest,
    ::testing::Values(
        GuideCase{"Press", {0x07, 0x20, 0x01, 0x02, 0x01, 0x5b}, true, true, {}},
        GuideCase{"PressAskingForAnAcknowledgement",
                  {0x07, 0x30, 0x05, 0x02, 0x01, 0x5b},
                  true,
                  true,
                  {acknowledgement(0x05)}},
        GuideCase{"ReleaseAskingForAnAcknowledgement",
                  {0x07, 0x30, 0xFF, 0x02, 0x00, 0x5b},
                  false,
                  false,
                  {acknowledgement(0xFF)}},
        GuideCase{"Release", {0x07, 0x20, 0x02, 0x02, 0x00, 0x5b}, false, false, {}},
        // Some pads set bit 1 instead of bit 0; the other bits are not the button.
        GuideCase{"PressInBit1", {0x07, 0x20, 0x03, 0x02, 0x02, 0x5b}, true, true, {}},
        GuideCase{"OtherBits", {0x07, 0x20, 0x04, 0x02, 0xFC, 0x5b}, false, false, {}},
        // Only the exact flags 0x30 ask for the acknowledgement.
        GuideCase{"AcknowledgementFlagAlone", {0x07, 0x10, 0x06, 0x02, 0x01, 0x5b}, true, true, {}},
        GuideCase{"AllFlags", {0x07, 0xF0, 0x06, 0x02, 0x01, 0x5b}, true, true, {}},
        // Another command's packet, even one that asks for an acknowledgement, is only traced.
        GuideCase{"OtherCommand", {0x03, 0x30, 0x07, 0x02, 0x01, 0x5b}, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The input report carries no guide bit: reports while the guide button is held leave it
// held, and its release comes from the next system packet.
TEST(GuidePacket, InputReportsLeaveTheGuideButtonAlone) {
    DriverRig rig;
    rig.launchAndStart();
    rig.read({0x07, 0x20, 0x01, 0x02, 0x01, 0x5b});
    rig.read(report({0x11}));  // A and sync
    // Byte 4 is 0 here, which in a guide packet would mean that the button is up; read that way,
    // this report would release it.
    rig.read(report());
    EXPECT_TRUE(rig.pad().buttonPressed(14));
    EXPECT_FALSE(rig.frontEnd->xboxButton.hidden);
    rig.read({0x07, 0x20, 0x02, 0x02, 0x00, 0x5b});
    EXPECT_FALSE(rig.pad().buttonPressed(14));
    EXPECT_TRUE(rig.frontEnd->xboxButton.hidden);
}

// A packet shorter than a system packet is never read as one.
TEST(GuidePacket, OnlySixByteReadsAreSystemPackets) {
    // Null is refused even with a fitting length. The result is optional so that "not a guide
    // packet" stays distinct from "the button is up".
    EXPECT_EQ(guideButtonDown(nullptr, 6), std::nullopt);
    const std::uint8_t bytes[] = {0x07, 0x30, 0x01, 0x02, 0x01, 0x5b};
    EXPECT_EQ(guideButtonDown(bytes, 5), std::nullopt);
    EXPECT_EQ(guideButtonDown(bytes, 6), true);
    DriverRig rig;
    rig.launchAndStart();
    rig.bus.clearRecords();
    // The command, the flags 30 and the pressed bit are all there, but with the last byte gone the
    // packet may neither press the button nor be acknowledged.
    rig.read({0x07, 0x30, 0x01, 0x02, 0x01});
    EXPECT_FALSE(rig.pad().buttonPressed(14));
    EXPECT_TRUE(rig.bus.written().empty());
}

struct TimingCase {
    double secondsBetween;
    const char* posted;
    bool connectedAfter;
};

class DisconnectTimingTest : public PacketDecoderTest,
                             public ::testing::WithParamInterface<TimingCase> {};

TEST_P(DisconnectTimingTest, SecondEmptyReadDecidesByTheTimeBetween) {
    const TimingCase& c = GetParam();
    rig.packet({});
    EXPECT_THAT(rig.notifications.names(), IsEmpty());  // the first one only remembers

    // An empty read does not connect the controller, so the state is set by hand; otherwise
    // connectedAfter could not tell a removal from a controller that was never connected.
    rig.controller->m_Connected = true;
    rig.clock.advance(std::chrono::duration<double>(c.secondsBetween));
    rig.packet({});
    EXPECT_THAT(rig.notifications.names(), ElementsAre(c.posted));
    EXPECT_EQ(rig.controller->m_Connected, c.connectedAfter);
    EXPECT_EQ(rig.controller->m_TimingDate, rig.clock.now());
}

// Both limits are shut out: 0.51 and 1.99 seconds mean a controller that is coming back, while
// exactly 0.5 and exactly 2.0 already count as its removal.
INSTANTIATE_TEST_SUITE_P(Intervals, DisconnectTimingTest,
                         ::testing::Values(TimingCase{1.0, "connecting", true},
                                           TimingCase{0.51, "connecting", true},
                                           TimingCase{1.99, "connecting", true},
                                           TimingCase{0.3, "deviceRemoved", false},
                                           TimingCase{0.5, "deviceRemoved", false},
                                           TimingCase{2.0, "deviceRemoved", false},
                                           TimingCase{3.0, "deviceRemoved", false}));

TEST_F(PacketDecoderTest, WithoutAFrontEndOnlyTheTraceIsWritten) {
    rig.frontEnd.reset();
    rig.trace.mark();
    rig.packet(report({0x10}));
    EXPECT_THAT(rig.trace.sinceMark(), ::testing::HasSubstr("A=1"));
    // SetUp has published the pad by now, so the empty list also shows that publishing alone sends
    // no report.
    EXPECT_TRUE(rig.gamepad->reports.empty());
}

}  // namespace
}  // namespace garvish::test
