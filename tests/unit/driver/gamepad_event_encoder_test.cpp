#include "platform/linux/uinput/gamepad_event_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/vhid_device.h"
#include "driver/zuzoroz_oderez.h"
#include "hid/hid_descriptor_writer.h"
#include "hid/hid_usages.h"

namespace garvish::test {
namespace {

using ::testing::ElementsAre;

struct Event {
    std::uint16_t type, code;
    std::int32_t value;
    friend bool operator==(const Event&, const Event&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Event& e) {
        return out << "{" << e.type << ", " << e.code << ", " << e.value << "}";
    }
};

std::vector<Event> events(std::span<const input_event> span) {
    std::vector<Event> out;
    for (const input_event& e : span) out.push_back({e.type, e.code, e.value});
    return out;
}

// The last value each code got in one frame, and the frame's end.
std::map<std::uint16_t, std::int32_t> values(std::span<const input_event> span) {
    std::map<std::uint16_t, std::int32_t> out;
    for (const input_event& e : span)
        if (e.type != EV_SYN) out[e.code] = e.value;
    return out;
}

class GamepadEventEncoderTest : public ::testing::Test {
protected:
    VHIDDevice pad{VHIDDevice::kGamepadType, 3, ZuzorozOderez::kGamepadButtons, false};
    GamepadEventEncoder encoder = *GamepadEventEncoder::fromDescriptor(pad.descriptor());
    std::map<std::uint16_t, std::int32_t> now() { return values(encoder.encode(pad.state())); }
};

// The codes and ranges hid-input gives the same descriptor: eleven buttons with the guide
// button as BTN_MODE, the sticks and triggers over the report's range with fuzz 255 and
// flat 4095 (a 256th and a 16th of it), the d-pad as one hat.
TEST_F(GamepadEventEncoderTest, OffersTheCodesAndRangesOfTheKernelsMapping) {
    EXPECT_THAT(encoder.keys(), ElementsAre(BTN_A, BTN_B, BTN_X, BTN_Y, BTN_START, BTN_SELECT,
                                            BTN_THUMBL, BTN_THUMBR, BTN_TL, BTN_TR, BTN_MODE));
    std::vector<std::uint16_t> codes;
    for (const auto& axis : encoder.axes()) {
        codes.push_back(axis.code);
        const bool hat = axis.code == ABS_HAT0X || axis.code == ABS_HAT0Y;
        EXPECT_EQ(axis.minimum, hat ? -1 : -32767) << axis.code;
        EXPECT_EQ(axis.maximum, hat ? 1 : 32767) << axis.code;
        EXPECT_EQ(axis.fuzz, hat ? 0 : 255) << axis.code;
        EXPECT_EQ(axis.flat, hat ? 0 : 4095) << axis.code;
    }
    EXPECT_THAT(codes,
                ElementsAre(ABS_HAT0X, ABS_HAT0Y, ABS_RX, ABS_RY, ABS_X, ABS_Y, ABS_Z, ABS_RZ));
}

// Every report gives every control's value and one SYN_REPORT at the end, as hid-input
// hands each field to the input core.
TEST_F(GamepadEventEncoderTest, EveryReportIsOneFrameOfEveryControl) {
    pad.setButtonPressed(0, true);
    pad.setButtonPressed(14, true);
    const auto frame = events(encoder.encode(pad.state()));
    ASSERT_EQ(frame.size(), 11u + 2u + 6u + 1u);
    EXPECT_EQ(frame.back(), (Event{EV_SYN, SYN_REPORT, 0}));
    EXPECT_EQ(frame.front(), (Event{EV_KEY, BTN_A, 1}));
    const auto v = values(encoder.encode(pad.state()));
    EXPECT_EQ(v.at(BTN_MODE), 1);
    EXPECT_EQ(v.at(BTN_B), 0);
}

TEST_F(GamepadEventEncoderTest, ButtonsDpadSticksAndTriggersGetTheirValues) {
    struct Case {
        int button;
        std::uint16_t code;
    };
    for (const Case& c :
         {Case{0, BTN_A}, Case{1, BTN_B}, Case{2, BTN_X}, Case{3, BTN_Y}, Case{8, BTN_START},
          Case{9, BTN_SELECT}, Case{10, BTN_THUMBL}, Case{11, BTN_THUMBR}, Case{12, BTN_TL},
          Case{13, BTN_TR}, Case{14, BTN_MODE}}) {
        pad.setButtonPressed(c.button, true);
        EXPECT_EQ(now().at(c.code), 1) << c.button;
        pad.setButtonPressed(c.button, false);
        EXPECT_EQ(now().at(c.code), 0) << c.button;
    }

    // The hat: up is y -1, as on every pad; diagonals; opposite directions cancel.
    struct Hat {
        std::vector<int> held;
        int x, y;
    };
    for (const Hat& h :
         {Hat{{}, 0, 0}, Hat{{VHIDDevice::kPadUp}, 0, -1}, Hat{{VHIDDevice::kPadRight}, 1, 0},
          Hat{{VHIDDevice::kPadDown}, 0, 1}, Hat{{VHIDDevice::kPadLeft}, -1, 0},
          Hat{{VHIDDevice::kPadUp, VHIDDevice::kPadRight}, 1, -1},
          Hat{{VHIDDevice::kPadDown, VHIDDevice::kPadLeft}, -1, 1}}) {
        for (int b = VHIDDevice::kPadUp; b <= VHIDDevice::kPadRight; ++b)
            pad.setButtonPressed(b, std::find(h.held.begin(), h.held.end(), b) != h.held.end());
        const auto v = now();
        EXPECT_EQ(v.at(ABS_HAT0X), h.x) << h.held.size();
        EXPECT_EQ(v.at(ABS_HAT0Y), h.y) << h.held.size();
    }

    // Pointer 1 is the left stick (X/Y), 0 the right (Rx/Ry), 2 the triggers (Z/Rz); y
    // pushed up reads as the minimum; released triggers rest at the minimum.
    pad.setPointerPosition(1, {1.0, 1.0});
    pad.setPointerPosition(0, {-0.5, -1.0});
    pad.setPointerPosition(2, {-1.0, 1.0});
    auto v = now();
    EXPECT_EQ(v.at(ABS_X), 32767);
    EXPECT_EQ(v.at(ABS_Y), -32767);
    EXPECT_EQ(v.at(ABS_RX), -16384);
    EXPECT_EQ(v.at(ABS_RY), 32767);
    EXPECT_EQ(v.at(ABS_Z), -32767);
    EXPECT_EQ(v.at(ABS_RZ), -32767);
    pad.setPointerPosition(2, {1.0, -1.0});
    v = now();
    EXPECT_EQ(v.at(ABS_Z), 32767);
    EXPECT_EQ(v.at(ABS_RZ), 32767);
}

// A report shorter than the descriptor says reads as zeros past its end, as the kernel
// pads it: the controls it holds keep their values, the others read 0.
TEST_F(GamepadEventEncoderTest, AShortReportReadsAsZerosPastItsEnd) {
    pad.setButtonPressed(0, true);
    pad.setPointerPosition(1, {1.0, 1.0});
    auto bytes = pad.state();
    bytes.resize(2);
    auto v = values(encoder.encode(bytes));
    EXPECT_EQ(v.at(BTN_A), 1);
    EXPECT_EQ(v.at(ABS_X), 0);
    EXPECT_EQ(v.at(ABS_Y), 0);
    // The padding does not stay for the next, whole report.
    v = values(encoder.encode(pad.state()));
    EXPECT_EQ(v.at(ABS_X), 32767);
    // All zeros: nothing pressed, and the hat's 0, which is up.
    v = values(encoder.encode({}));
    EXPECT_EQ(v.at(BTN_A), 0);
    EXPECT_EQ(v.at(ABS_HAT0Y), -1);
    EXPECT_EQ(encoder.encode({}).size(), 20u);
}

// An encoder's codes and ranges and the frames it makes, as text: "K" keys, "A" axes
// (code min max fuzz flat), then one line of type:code:value per frame.
std::string describeEncoding(int type, int pointers, int buttons, bool relative) {
    VHIDDevice pad(type, pointers, buttons, relative);
    auto encoder = GamepadEventEncoder::fromDescriptor(pad.descriptor());
    if (!encoder) return encoder.error().localizedDescription;
    std::ostringstream out;
    out << "K";
    for (std::uint16_t key : encoder->keys()) out << " " << key;
    out << "\nA";
    for (const auto& a : encoder->axes())
        out << " " << a.code << ":" << a.minimum << ":" << a.maximum << ":" << a.fuzz << ":"
            << a.flat;
    const auto frame = [&] {
        out << "\nF";
        for (const input_event& e : encoder->encode(pad.state()))
            out << " " << e.type << ":" << e.code << ":" << e.value;
    };
    frame();
    for (int index : {0, 3, 4, 7, 9, 12, 14, 20, 31}) pad.setButtonPressed(index, true);
    const VHIDPoint points[] = {{0.5, -0.25}, {-1.0, 1.0}, {0.75, 0.1}};
    for (int i = 0; i < pointers; ++i) pad.setPointerPosition(i, points[i]);
    frame();
    return out.str();
}

// Every layout of the virtual pad keeps the codes, ranges and events it has always had.
TEST(GamepadEventEncoder, EachVirtualPadLayoutKeepsItsEvents) {
    struct Case {
        int type, pointers, buttons;
        bool relative;
        const char* expected;
    };
    const Case cases[] = {
        {1, 3, 15, false,
         "K 304 305 307 308 315 314 317 318 310 311 316\n"
         "A 16:-1:1:0:0 17:-1:1:0:0 3:-32767:32767:255:4095 4:-32767:32767:255:4095 "
         "0:-32767:32767:255:4095 1:-32767:32767:255:4095 2:-32767:32767:255:4095 "
         "5:-32767:32767:255:4095\n"
         "F 1:304:0 1:305:0 1:307:0 1:308:0 1:315:0 1:314:0 1:317:0 1:318:0 1:310:0 "
         "1:311:0 1:316:0 3:16:0 3:17:0 3:3:0 3:4:0 3:0:0 3:1:0 3:2:0 3:5:0 0:0:0\n"
         "F 1:304:1 1:305:0 1:307:0 1:308:1 1:315:0 1:314:1 1:317:0 1:318:0 1:310:1 "
         "1:311:0 1:316:1 3:16:1 3:17:-1 3:3:16384 3:4:8192 3:0:-32767 3:1:-32767 "
         "3:2:24575 3:5:-3277 0:0:0"},
        {2, 3, 14, false,
         "K 288 289 290 291 292 293 294 295 296 297 298 299 300 301\n"
         "A 3:-32767:32767:255:4095 4:-32767:32767:255:4095 0:-32767:32767:255:4095 "
         "1:-32767:32767:255:4095 2:-32767:32767:255:4095 5:-32767:32767:255:4095\n"
         "F 1:288:0 1:289:0 1:290:0 1:291:0 1:292:0 1:293:0 1:294:0 1:295:0 1:296:0 "
         "1:297:0 1:298:0 1:299:0 1:300:0 1:301:0 3:3:0 3:4:0 3:0:0 3:1:0 3:2:0 3:5:0 "
         "0:0:0\n"
         "F 1:288:1 1:289:0 1:290:0 1:291:1 1:292:1 1:293:0 1:294:0 1:295:1 1:296:0 "
         "1:297:1 1:298:0 1:299:0 1:300:1 1:301:0 3:3:16384 3:4:8192 3:0:-32767 "
         "3:1:-32767 3:2:24575 3:5:-3277 0:0:0"},
        {1, 1, 8, true,
         "K 304 305 307 308\n"
         "A 16:-1:1:0:0 17:-1:1:0:0 3:-32767:32767:255:4095 4:-32767:32767:255:4095\n"
         "F 1:304:0 1:305:0 1:307:0 1:308:0 3:16:0 3:17:0 3:3:0 3:4:0 0:0:0\n"
         "F 1:304:1 1:305:0 1:307:0 1:308:1 3:16:1 3:17:-1 3:3:16384 3:4:8192 0:0:0"},
        {1, 0, 6, false,
         "K 304 305 307 308 704 705\n"
         "A\n"
         "F 1:304:0 1:305:0 1:307:0 1:308:0 1:704:0 1:705:0 0:0:0\n"
         "F 1:304:1 1:305:0 1:307:0 1:308:1 1:704:1 1:705:0 0:0:0"},
        {1, 2, 32, false,
         "K 304 305 307 308 315 314 317 318 310 311 316 704 705 706 707 708 709 710 711 "
         "712 713 714 715 716 717 718 719 720\n"
         "A 16:-1:1:0:0 17:-1:1:0:0 3:-32767:32767:255:4095 4:-32767:32767:255:4095 "
         "0:-32767:32767:255:4095 1:-32767:32767:255:4095\n"
         "F 1:304:0 1:305:0 1:307:0 1:308:0 1:315:0 1:314:0 1:317:0 1:318:0 1:310:0 "
         "1:311:0 1:316:0 1:704:0 1:705:0 1:706:0 1:707:0 1:708:0 1:709:0 1:710:0 "
         "1:711:0 1:712:0 1:713:0 1:714:0 1:715:0 1:716:0 1:717:0 1:718:0 1:719:0 "
         "1:720:0 3:16:0 3:17:0 3:3:0 3:4:0 3:0:0 3:1:0 0:0:0\n"
         "F 1:304:1 1:305:0 1:307:0 1:308:1 1:315:0 1:314:1 1:317:0 1:318:0 1:310:1 "
         "1:311:0 1:316:1 1:704:0 1:705:0 1:706:0 1:707:0 1:708:0 1:709:1 1:710:0 "
         "1:711:0 1:712:0 1:713:0 1:714:0 1:715:0 1:716:0 1:717:0 1:718:0 1:719:0 "
         "1:720:1 3:16:1 3:17:-1 3:3:16384 3:4:8192 3:0:-32767 3:1:-32767 0:0:0"},
        {2, 1, 0, false,
         "K\n"
         "A 3:-32767:32767:255:4095 4:-32767:32767:255:4095\n"
         "F 3:3:0 3:4:0 0:0:0\n"
         "F 3:3:16384 3:4:8192 0:0:0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describeEncoding(c.type, c.pointers, c.buttons, c.relative), c.expected)
            << c.type << " " << c.pointers << " " << c.buttons << " " << c.relative;
    }
}

// A descriptor in another writer's style: a usage range of buttons, padding, an array
// field, 32-bit axes with four-byte extents and a hat counting from 1 with 0 for centred.
TEST(GamepadEventEncoder, ReadsEveryVariableFieldOfAJoystick) {
    using hid::kConstant, hid::kVariable, hid::kNullState;
    HIDDescriptorWriter w;
    w.item(HIDItemTag::UsagePage, hid::kGenericDesktopPage)
        .item(HIDItemTag::Usage, hid::kJoystickUsage)
        .collection(HIDCollectionType::Application)
        .item(HIDItemTag::UsagePage, hid::kButtonPage)
        .item(HIDItemTag::UsageMinimum, 1)
        .item(HIDItemTag::UsageMaximum, 3)
        .item(HIDItemTag::LogicalMinimum, 0)
        .item(HIDItemTag::LogicalMaximum, 1)
        .item(HIDItemTag::ReportSize, 1)
        .item(HIDItemTag::ReportCount, 3)
        .item(HIDItemTag::Input, kVariable)
        .item(HIDItemTag::ReportCount, 5)
        .item(HIDItemTag::Input, kConstant)
        // An array of two 8-bit slots: hid-input reads it otherwise; here it gives nothing.
        .item(HIDItemTag::UsageMinimum, 4)
        .item(HIDItemTag::UsageMaximum, 9)
        .item(HIDItemTag::LogicalMaximum, 9)
        .item(HIDItemTag::ReportSize, 8)
        .item(HIDItemTag::ReportCount, 2)
        .item(HIDItemTag::Input, 0)
        .item(HIDItemTag::UsagePage, hid::kGenericDesktopPage)
        .item(HIDItemTag::Usage, hid::kXUsage)
        .item(HIDItemTag::LogicalMinimum, -100000, HIDItemSize::Four)
        .item(HIDItemTag::LogicalMaximum, 100000, HIDItemSize::Four)
        .item(HIDItemTag::ReportSize, 32)
        .item(HIDItemTag::ReportCount, 1)
        .item(HIDItemTag::Input, kVariable)
        .item(HIDItemTag::Usage, hid::kHatSwitchUsage)
        .item(HIDItemTag::LogicalMinimum, 1)
        .item(HIDItemTag::LogicalMaximum, 8)
        .item(HIDItemTag::ReportSize, 8)
        .item(HIDItemTag::Input, kVariable | kNullState)
        .endCollection();
    ASSERT_FALSE(w.error());
    auto encoder = GamepadEventEncoder::fromDescriptor(w.bytes());
    ASSERT_TRUE(encoder) << encoder.error().localizedDescription;
    EXPECT_THAT(encoder->keys(), ElementsAre(BTN_TRIGGER, BTN_THUMB, BTN_THUMB2));
    ASSERT_EQ(encoder->axes().size(), 3u);
    EXPECT_EQ(encoder->axes()[0].code, ABS_X);
    EXPECT_EQ(encoder->axes()[0].minimum, -100000);
    EXPECT_EQ(encoder->axes()[0].maximum, 100000);
    EXPECT_EQ(encoder->axes()[0].fuzz, 200000 / 256);
    EXPECT_EQ(encoder->axes()[0].flat, 200000 / 16);

    // Buttons 1 and 3, the array's two slots, X at -99999, the hat at 4 (down-right).
    const std::vector<std::uint8_t> report = {0x05, 0x04, 0x09, 0x61, 0x79, 0xFE, 0xFF, 0x04};
    EXPECT_EQ(events(encoder->encode(report)), (std::vector<Event>{{EV_KEY, BTN_TRIGGER, 1},
                                                                   {EV_KEY, BTN_THUMB, 0},
                                                                   {EV_KEY, BTN_THUMB2, 1},
                                                                   {EV_ABS, ABS_X, -99999},
                                                                   {EV_ABS, ABS_HAT0X, 1},
                                                                   {EV_ABS, ABS_HAT0Y, 1},
                                                                   {EV_SYN, SYN_REPORT, 0}}));
    // 0 is outside the hat's range: centred.
    const std::vector<std::uint8_t> centred = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const auto v = values(encoder->encode(centred));
    EXPECT_EQ(v.at(ABS_HAT0X), 0);
    EXPECT_EQ(v.at(ABS_HAT0Y), 0);
}

TEST(GamepadEventEncoder, MalformedDescriptorsAreErrors) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"truncated item", {0x05, 0x01, 0x09}},
        {"truncated long item", {0xFE}},
        {"reserved item type", {0x0C}},
        {"no control", {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0xC0}},
        {"field too wide",
         {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x09, 0x30, 0x75, 0x40, 0x95, 0x01, 0x81, 0x02,
          0xC0}},
        // The pad's reports carry no report ID byte to tell reports apart.
        {"report ids",
         {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81,
          0x02, 0xC0}},
        {"unclosed collection",
         {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
    };
    for (const Case& c : cases) {
        const auto encoder = GamepadEventEncoder::fromDescriptor(c.bytes);
        ASSERT_FALSE(encoder) << c.what;
        EXPECT_EQ(encoder.error().code, EINVAL) << c.what;
    }
}

}  // namespace
}  // namespace garvish::test
