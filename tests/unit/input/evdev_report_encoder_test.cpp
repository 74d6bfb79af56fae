// Event nodes read as HID game pads: the tree each kernel driver's layout gives, hats, axis
// scaling, lost events and failing nodes; the source's set-up where no pad is needed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "evdev_fixture.h"
#include "foundation/atomic_file.h"
#include "foundation/manual_run_loop.h"
#include "hid/hid_report_cutter.h"
#include "input/gx_device.h"
#include "input/gx_input.h"
#include "input/hex_text.h"
#include "input/hid_device.h"
#include "input/input_tree_text.h"
#include "platform/linux/pads/evdev_device_source.h"
#include "platform/linux/pads/evdev_node.h"
#include "test_support.h"

namespace garvish {
namespace {

using testing::readEvdevFixture;
using Bytes = std::vector<std::uint8_t>;

// A pad from a fixture, read the way the mapper reads it: descriptor, report cutter, tree.
struct Pad {
    explicit Pad(const std::string& fixtureName) : Pad(readEvdevFixture(fixtureName)) {}
    // properties and encoder are initialised before the body runs, which needs the encoder's
    // descriptor to build the device, then the device for the tree and the cutter. The first
    // report comes last, since deliver uses all of them.
    explicit Pad(const testing::EvdevFixture& fixture)
        : properties(fixture.properties), encoder(fixture.capabilities) {
        EXPECT_EQ(fixture.error, "");
        auto built = makeHIDDevice(properties, encoder.descriptor());
        EXPECT_TRUE(built) << (built ? "" : built.error().localizedDescription);
        hid = built.valueOr(nullptr);
        // A device that could not be built leaves tree null, which is why tests check pad.tree
        // before they use it.
        if (!hid) return;
        tree = GXDevice::create(hid);
        cutter = HIDReportCutter(hid->elements(), hid->usesReportIds());
        // The source hands over the state read at open before any event.
        deliver(encoder.takeReport());
    }

    // Cuts one report into element changes and passes each to the input the tree finds for it; a
    // change without an input is passed over. The ASSERT leaves only this method when it fails, so
    // the calling test runs on.
    void deliver(std::span<const std::uint8_t> report) {
        ASSERT_EQ(cutter.cut(report, changes), HIDReportCutter::Outcome::Cut);
        for (const HIDElementChange& change : changes) {
            // elementIndex counts in the same element list the cutter was built from, so the index
            // must not be used with another device's elements.
            const HIDValue value{hid, &hid->elements()[change.elementIndex], change.value};
            if (auto input = tree->inputForEvent(value)) input->notifyEvent(value);
        }
    }

    // One frame: the events, then SYN_REPORT.
    void frame(std::initializer_list<input_event> events) {
        for (const input_event& event : events) encoder.apply(event.type, event.code, event.value);
        // The question is asked once, after all the events, so two hat events make one report. A
        // frame that changes nothing delivers nothing.
        if (encoder.changed()) deliver(encoder.takeReport());
    }

    // Joins the path to the device's uid: "Axis 1~High" on the Xbox 360 pad is looked up as
    // "1118:654:1~Axis 1~High". A wrong path throws, which ends the test with the path in the
    // message and avoids a null dereference. The local pointer goes at return, so the reference
    // relies on the tree holding the node.
    GXInput& input(const std::string& eidPath) {
        auto node = tree->elementForUID(tree->uid() + "~" + eidPath);
        auto* found = dynamic_cast<GXInput*>(node.get());
        if (!found) throw std::runtime_error("no input " + eidPath);
        return *found;
    }

    HIDDeviceProperties properties;
    EvdevReportEncoder encoder;
    HIDDeviceRef hid;
    std::shared_ptr<GXDevice> tree;
    HIDReportCutter cutter;
    std::vector<HIDElementChange> changes;
};

input_event ev(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    // The braces zero the whole event, its time included; the encoder is given only type, code and
    // value.
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

// Looks at direct children only, so the Low and High halves below an axis are not counted. The
// blank after kind makes it match as a whole word, and rfind from position 0 tests for a prefix.
int countOf(const GXDevice& device, const std::string& kind) {
    int count = 0;
    for (const auto& child : device.children().value_or(GXInputPathElement::Children{}))
        if (child->eid().value_or("").rfind(kind + " ", 0) == 0) ++count;
    return count;
}

// The value a field of `report` holds, read by the element's own offset and size.
std::int64_t fieldValue(const HIDElement& element, std::span<const std::uint8_t> report) {
    // Bits are gathered from the lowest up, as HID packs them: bit n of the report is bit n % 8 of
    // byte n / 8. A field at offset 16 thus starts in the lowest bit of the third byte.
    std::uint64_t bits = 0;
    for (std::uint32_t i = 0; i < element.reportBitSize; ++i) {
        const std::uint32_t bit = element.reportBitOffset + i;
        bits |= std::uint64_t{(report[bit / 8] >> (bit % 8)) & 1u} << i;
    }
    // Only a field whose minimum is negative has a sign to extend: eight bits of FF are -1 there
    // and 255 otherwise. A 64-bit field is already full, and shifting by 64 would be undefined.
    if (element.logicalMin < 0 && element.reportBitSize < 64 &&
        (bits >> (element.reportBitSize - 1)) & 1)
        bits |= ~std::uint64_t{0} << element.reportBitSize;
    return static_cast<std::int64_t>(bits);
}

// One pad and the tree expected of it. hats counts pairs, as ABS_HAT0X and ABS_HAT0Y together make
// one Hat Switch.
struct LayoutCase {
    const char* fixture;
    const char* deviceUid;
    const char* deviceName;
    int buttons, axes, hats;
};

TEST(EvdevReportEncoder, EachDriversLayoutGivesItsTree) {
    const LayoutCase cases[] = {
        {"xpad-xbox360", "1118:654:1", "Microsoft X-Box 360 pad #1", 11, 6, 1},
        // KEY_RECORD (the share button) lies below BTN_MISC: not a pad button.
        {"xpad-xbox-one", "1118:721:1", "Microsoft X-Box One pad #1", 11, 6, 1},
        {"hid-playstation-dualsense", "1356:3302:1",
         "Sony Interactive Entertainment DualSense Wireless Controller #1", 13, 6, 1},
        {"hid-nintendo-switch-pro", "1406:8201:1", "Nintendo Switch Pro Controller #1", 14, 4, 1},
        // Trackpads and triggers on hat codes with wide ranges are axes, not hats.
        {"hid-steam-deck", "10462:4613:1", "Steam Deck #1", 24, 10, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        Pad pad(c.fixture);
        // The checks below dereference the tree, so a pad that could not be built ends the test
        // here, with the fixture's name in the trace.
        ASSERT_TRUE(pad.tree);
        EXPECT_EQ(pad.tree->uid(), c.deviceUid);
        EXPECT_EQ(pad.tree->name(), c.deviceName);
        EXPECT_EQ(countOf(*pad.tree, "Button"), c.buttons);
        EXPECT_EQ(countOf(*pad.tree, "Axis"), c.axes);
        EXPECT_EQ(countOf(*pad.tree, "Hat Switch"), c.hats);
        EXPECT_TRUE(pad.encoder.problems().empty());
        // What the mapper matches on: a game pad of the Generic Desktop page.
        EXPECT_EQ(pad.hid->integerProperty("DeviceUsagePage"), 1);
        EXPECT_EQ(pad.hid->integerProperty("DeviceUsage"), 5);
    }
}

// Compares the whole text, so order counts as much as content: one line for the device, 11 for
// buttons, 6 times 3 for axes and 5 for the hat, 35 in all.
TEST(EvdevReportEncoder, Xbox360TreeListsButtonsInCodeOrderThenAxesThenTheHat) {
    Pad pad("xpad-xbox360");
    std::string expected = "1118:654:1\tMicrosoft X-Box 360 pad #1\n";
    for (int n = 1; n <= 11; ++n)
        expected +=
            "1118:654:1~Button " + std::to_string(n) + "\tbutton " + std::to_string(n) + "\n";
    for (int n = 1; n <= 6; ++n) {
        const std::string axis = "1118:654:1~Axis " + std::to_string(n);
        expected += axis + "\taxis " + std::to_string(n) + "\n";
        expected += axis + "~Low\taxis low\n" + axis + "~High\taxis high\n";
    }
    expected +=
        "1118:654:1~Hat Switch 1\that switch 1\n"
        "1118:654:1~Hat Switch 1~Up\that up\n"
        "1118:654:1~Hat Switch 1~Down\that down\n"
        "1118:654:1~Hat Switch 1~Left\that left\n"
        "1118:654:1~Hat Switch 1~Right\that right\n";
    EXPECT_EQ(describeInputTree(*pad.tree), expected);
}

TEST(EvdevReportEncoder, ButtonsFollowTheirKeyCodes) {
    Pad pad("xpad-xbox360");
    // BTN_A is Button 1, BTN_Y (0x134, after BTN_X) Button 4, BTN_MODE (0x13c) Button 9.
    const std::pair<std::uint16_t, const char*> presses[] = {{BTN_A, "Button 1"},
                                                             {BTN_Y, "Button 4"},
                                                             {BTN_MODE, "Button 9"},
                                                             {BTN_THUMBR, "Button 11"}};
    // A button's number is its rank among the declared codes, not its distance from BTN_A. BTN_Y
    // lies four codes above BTN_A and would be Button 5 by distance, but 0x132 is not declared and
    // takes no number.
    for (const auto& [code, eid] : presses) {
        SCOPED_TRACE(eid);
        pad.frame({ev(EV_KEY, code, 1)});
        EXPECT_TRUE(pad.input(eid).active());
        pad.frame({ev(EV_KEY, code, 2)});  // auto-repeat keeps it down
        EXPECT_TRUE(pad.input(eid).active());
        pad.frame({ev(EV_KEY, code, 0)});
        EXPECT_FALSE(pad.input(eid).active());
    }
}

TEST(EvdevReportEncoder, HatPairGivesTheEightDirections) {
    struct Case {
        int x, y;
        bool up, down, left, right;
    };
    // y grows downwards, so y = -1 is up. A diagonal holds two directions at once: (1, -1) is up
    // and right.
    const Case cases[] = {
        {0, -1, true, false, false, false}, {1, -1, true, false, false, true},
        {1, 0, false, false, false, true},  {1, 1, false, true, false, true},
        {0, 1, false, true, false, false},  {-1, 1, false, true, true, false},
        {-1, 0, false, false, true, false}, {-1, -1, true, false, true, false},
        {0, 0, false, false, false, false},
    };
    for (const char* fixture :
         {"xpad-xbox360", "hid-playstation-dualsense", "hid-nintendo-switch-pro"}) {
        // One pad serves all the rows, so each direction is reached from the one before, and the
        // closing (0, 0) shows that the centre lets go of the last diagonal.
        Pad pad(fixture);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(fixture) + " x=" + std::to_string(c.x) +
                         " y=" + std::to_string(c.y));
            pad.frame({ev(EV_ABS, ABS_HAT0X, c.x), ev(EV_ABS, ABS_HAT0Y, c.y)});
            EXPECT_EQ(pad.input("Hat Switch 1~Up").active(), c.up);
            EXPECT_EQ(pad.input("Hat Switch 1~Down").active(), c.down);
            EXPECT_EQ(pad.input("Hat Switch 1~Left").active(), c.left);
            EXPECT_EQ(pad.input("Hat Switch 1~Right").active(), c.right);
        }
    }
}

TEST(EvdevReportEncoder, AxesScaleFromMinimumThroughCentreToMaximum) {
    struct Case {
        const char* fixture;
        std::uint16_t code;
        const char* eid;
        std::int32_t minimum, centre, maximum;
    };
    const Case cases[] = {
        {"xpad-xbox360", ABS_X, "Axis 1", -32768, 0, 32767},
        {"xpad-xbox360", ABS_RZ, "Axis 6", 0, 128, 255},
        {"xpad-xbox-one", ABS_Z, "Axis 3", 0, 512, 1023},
        {"hid-playstation-dualsense", ABS_RY, "Axis 5", 0, 128, 255},
        {"hid-nintendo-switch-pro", ABS_RX, "Axis 3", -32767, 0, 32767},
        {"hid-steam-deck", ABS_HAT2X, "Axis 9", 0, 16384, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.eid);
        Pad pad(c.fixture);
        GXInput& axis = pad.input(c.eid);
        // Each step moves the axis, also for a trigger that rests at its minimum.
        pad.frame({ev(EV_ABS, c.code, c.maximum)});
        EXPECT_FLOAT_EQ(axis.magnitude(), 1.0f);
        EXPECT_TRUE(pad.input(std::string(c.eid) + "~High").active());
        pad.frame({ev(EV_ABS, c.code, c.minimum)});
        EXPECT_FLOAT_EQ(axis.magnitude(), -1.0f);
        EXPECT_TRUE(pad.input(std::string(c.eid) + "~Low").active());
        EXPECT_FALSE(pad.input(std::string(c.eid) + "~High").active());
        pad.frame({ev(EV_ABS, c.code, c.centre)});
        // A range with an even count of values has no exact middle, hence the tolerance. On a
        // straight scale 128 in 0..255 gives (2 * 128 - 255) / 255, about 0.004, and 512 in
        // 0..1023 about 0.001.
        EXPECT_NEAR(axis.magnitude(), 0.0f, 0.01f);
        EXPECT_FALSE(pad.input(std::string(c.eid) + "~Low").active());
        EXPECT_FALSE(pad.input(std::string(c.eid) + "~High").active());
    }
}

TEST(EvdevReportEncoder, ValuesOutsideTheRangeAreHeldAtItsEnds) {
    Pad pad("hid-playstation-dualsense");
    // 400 has to count as 255. Scaled as it stands it would give about 2.14, and the -5 below
    // about -1.04, both outside the -1 to 1 that a magnitude covers here.
    pad.frame({ev(EV_ABS, ABS_X, 400)});
    EXPECT_FLOAT_EQ(pad.input("Axis 1").magnitude(), 1.0f);
    pad.frame({ev(EV_ABS, ABS_X, -5)});
    EXPECT_FLOAT_EQ(pad.input("Axis 1").magnitude(), -1.0f);
}

TEST(EvdevReportEncoder, FirstReportCarriesTheStateReadAtOpen) {
    auto fixture = readEvdevFixture("hid-playstation-dualsense");
    fixture.capabilities.buttonsDown = {BTN_EAST};
    for (EvdevAxis& axis : fixture.capabilities.axes)
        if (axis.code == ABS_HAT0X) axis.value = -1;
    // Built by hand because Pad takes the first report in its constructor, and this test needs to
    // see that report itself.
    EvdevReportEncoder encoder(fixture.capabilities);
    auto hid = makeHIDDevice(fixture.properties, encoder.descriptor()).valueOr(nullptr);
    ASSERT_TRUE(hid);
    auto tree = GXDevice::create(hid);
    const auto report = encoder.takeReport();
    auto valueOf = [&](const std::string& eid) {
        auto input =
            std::dynamic_pointer_cast<GXInput>(tree->elementForUID(tree->uid() + "~" + eid));
        // Goes from the input to its element by cookie and reads the raw field. The tree has been
        // given no report here, so its inputs could not tell the state.
        return fieldValue(*hid->elementWithCookie(input->cookie()), report);
    };
    EXPECT_EQ(valueOf("Axis 1"), 128);  // a stick at rest reads as at rest, not at its minimum
    // ABS_Z, third in code order, rests at its minimum, so 0 is its true state, unlike the sticks'
    // 128.
    EXPECT_EQ(valueOf("Axis 3"), 0);
    EXPECT_EQ(valueOf("Button 1"), 0);      // BTN_SOUTH
    EXPECT_EQ(valueOf("Button 2"), 1);      // BTN_EAST, held at open
    EXPECT_EQ(valueOf("Hat Switch 1"), 7);  // left
}

TEST(EvdevReportEncoder, DescriptorDependsOnCapabilitiesNotOnState) {
    // Replug, restart and reboot read the same capabilities in another state: the inputs
    // and their UIDs stay the same.
    auto resting = readEvdevFixture("xpad-xbox-one");
    auto pressed = resting;
    pressed.capabilities.buttonsDown = {BTN_A, BTN_TR};
    // Moves each axis to its far end, the hat axes too, so that a descriptor taking anything from
    // the current values would differ from the resting one.
    for (EvdevAxis& axis : pressed.capabilities.axes) axis.value = axis.maximum;
    const EvdevReportEncoder a(resting.capabilities), b(pressed.capabilities);
    EXPECT_EQ(a.descriptor(), b.descriptor());
    auto treeA =
        GXDevice::create(makeHIDDevice(resting.properties, a.descriptor()).valueOr(nullptr));
    auto treeB =
        GXDevice::create(makeHIDDevice(pressed.properties, b.descriptor()).valueOr(nullptr));
    EXPECT_EQ(describeInputTree(*treeA), describeInputTree(*treeB));
}

TEST(EvdevReportEncoder, AbsurdRangesAreLeftOutAndSaidSo) {
    auto fixture = readEvdevFixture("xpad-xbox360");
    for (EvdevAxis& axis : fixture.capabilities.axes) {
        if (axis.code == ABS_Y) axis.minimum = 10, axis.maximum = -10;  // inverted
        if (axis.code == ABS_Z) axis.minimum = axis.maximum = 7;        // empty
    }
    Pad pad(fixture);
    ASSERT_TRUE(pad.tree);
    // Six axes less the two bad ones leave ABS_X, ABS_RX, ABS_RY and ABS_RZ. The numbers close up,
    // so ABS_RX moves from Axis 4 to Axis 2.
    EXPECT_EQ(countOf(*pad.tree, "Axis"), 4);
    // The problems come in the order of the axis codes, ABS_Y before ABS_Z, and the indexes below
    // count on it.
    ASSERT_EQ(pad.encoder.problems().size(), 2u);
    EXPECT_NE(pad.encoder.problems()[0].find("ABS_Y has the range 10 to -10, which is inverted"),
              std::string::npos);
    EXPECT_NE(pad.encoder.problems()[1].find("ABS_Z has the range 7 to 7, which is empty"),
              std::string::npos);
    // Their events change nothing; the next axis (ABS_RX) is Axis 2.
    EXPECT_FALSE(pad.encoder.apply(EV_ABS, ABS_Y, 5));
    EXPECT_FALSE(pad.encoder.apply(EV_ABS, ABS_Z, 3));
    pad.frame({ev(EV_ABS, ABS_RX, 32767)});
    EXPECT_FLOAT_EQ(pad.input("Axis 2").magnitude(), 1.0f);
}

TEST(EvdevReportEncoder, UndeclaredCodesAndOtherTypesChangeNothing) {
    EvdevReportEncoder encoder(readEvdevFixture("xpad-xbox360").capabilities);
    EXPECT_FALSE(encoder.apply(EV_KEY, BTN_TRIGGER_HAPPY1, 1));
    EXPECT_FALSE(encoder.apply(EV_KEY, KEY_A, 1));
    // 0xFFFF lies above the highest key code, and below also above the highest axis code, so a
    // lookup by code has to cope with numbers past its end.
    EXPECT_FALSE(encoder.apply(EV_KEY, 0xFFFF, 1));
    EXPECT_FALSE(encoder.apply(EV_ABS, ABS_THROTTLE, 1));
    EXPECT_FALSE(encoder.apply(EV_ABS, 0xFFFF, 1));
    EXPECT_FALSE(encoder.apply(EV_MSC, MSC_SCAN, 1));
    // No report has been taken from this encoder, so changed() speaks of applied events only, not
    // of a first report still waiting.
    EXPECT_FALSE(encoder.changed());
}

TEST(EvdevReportEncoder, ReleaseAllLetsGoOfEverything) {
    Pad pad("hid-playstation-dualsense");
    pad.frame({ev(EV_KEY, BTN_SOUTH, 1), ev(EV_ABS, ABS_X, 255), ev(EV_ABS, ABS_Z, 255),
               ev(EV_ABS, ABS_HAT0Y, -1)});
    ASSERT_TRUE(pad.input("Button 1").active());
    // Changes the encoder's state and answers whether anything moved; the pad learns of it when
    // the report is taken and delivered.
    ASSERT_TRUE(pad.encoder.releaseAll());
    pad.deliver(pad.encoder.takeReport());
    EXPECT_FALSE(pad.input("Button 1").active());
    // Axes are let go at their middle, where neither half is active. Going back to 0, where the
    // trigger ABS_Z rests, would leave Axis 3~Low active.
    for (const char* half : {"Axis 1~Low", "Axis 1~High", "Axis 3~Low", "Axis 3~High"})
        EXPECT_FALSE(pad.input(half).active()) << half;
    EXPECT_FALSE(pad.input("Hat Switch 1~Up").active());
    EXPECT_FALSE(pad.encoder.releaseAll());  // nothing left to let go of
}

// Text that does not parse gives an empty vector, so a caller has to rule out emptiness before
// comparing.
Bytes hexBytes(std::string_view text) { return parseHexText(text).valueOr({}); }

// The descriptor of each pad and its report at open keep their bytes: the inputs' numbers
// in the mappings made so far depend on them.
TEST(EvdevReportEncoder, DescriptorsAndFirstReportsKeepTheirBytes) {
    struct Case {
        const char* fixture;
        const char* report;  // at open, as hex
    };
    // The blanks in the text follow the layout: buttons filled up to whole bytes, four bytes for
    // each axis, lowest byte first, then one byte for a hat. The Xbox 360 pad has 2 + 6 * 4 + 1 =
    // 27 bytes; the Steam Deck, with 24 buttons, ten axes and no hat, has 3 + 40 = 43.
    const Case cases[] = {
        {"xpad-xbox360", "00 00  00000000 00000000 00000000 00000000 00000000 00000000  00"},
        {"xpad-xbox-one", "00 00  00000000 00000000 00000000 00000000 00000000 00000000  00"},
        // The sticks rest at 128 in 0..255.
        {"hid-playstation-dualsense",
         "00 00  80000000 80000000 00000000 80000000 80000000 00000000  00"},
        {"hid-nintendo-switch-pro", "00 00  00000000 00000000 00000000 00000000  00"},
        {"hid-steam-deck",
         "00 00 00  00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
         "00000000 00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto fixture = readEvdevFixture(c.fixture);
        const auto descriptor = readWholeFile(std::string(GARVISH_FIXTURES_DIR) + "/evdev/" +
                                                  c.fixture + ".descriptor.hex.txt",
                                              1 << 16)
                                    .valueOr({});
        const Bytes expected = hexBytes(descriptor);
        // A descriptor file that is absent or unreadable ends up empty here, and stops the test
        // with that as the cause and not as a mismatch of bytes.
        ASSERT_FALSE(expected.empty());
        const EvdevReportEncoder encoder(fixture.capabilities);
        EXPECT_EQ(encoder.descriptor(), expected);
        // report() looks at the bytes without taking them, so it works on a const encoder.
        const auto report = encoder.report();
        EXPECT_EQ(Bytes(report.begin(), report.end()), hexBytes(c.report));
    }
}

// The report's bytes for buttons, axes held at their ends and every direction of the hat.
TEST(EvdevReportEncoder, ReportsKeepTheirBytes) {
    EvdevReportEncoder encoder(readEvdevFixture("xpad-xbox360").capabilities);
    encoder.apply(EV_KEY, BTN_A, 1);
    encoder.apply(EV_KEY, BTN_MODE, 1);    // the ninth button: bit 0 of byte 1
    encoder.apply(EV_ABS, ABS_X, -40000);  // held at -32768
    encoder.apply(EV_ABS, ABS_RZ, 300);    // held at 255
    encoder.apply(EV_ABS, ABS_RX, 0x1234);
    const auto report = encoder.report();
    // Axes are 32-bit two's complement, lowest byte first: -32768 is FFFF8000 and is stored as 00
    // 80 FF FF. ABS_RX is the fourth axis, so its 34 12 starts at byte 2 + 3 * 4 = 14.
    EXPECT_EQ(Bytes(report.begin(), report.end()),
              hexBytes("01 01  0080FFFF 00000000 00000000 34120000 00000000 FF000000  00"));

    struct Hat {
        std::int32_t x, y;
        std::uint8_t value;
    };
    // The hat's value runs clockwise from 1 for up to 8 for up and left, with 0 for the centre.
    // Only the sign of x and y counts: (3, -7) reads as (1, -1) and gives 2, (-9, 0) as (-1, 0)
    // and gives 7.
    const Hat hats[] = {
        {0, -1, 1}, {1, -1, 2},  {1, 0, 3}, {1, 1, 4},  {0, 1, 5},  {-1, 1, 6},
        {-1, 0, 7}, {-1, -1, 8}, {0, 0, 0}, {3, -7, 2}, {-9, 0, 7},
    };
    for (const Hat& h : hats) {
        encoder.apply(EV_ABS, ABS_HAT0X, h.x);
        encoder.apply(EV_ABS, ABS_HAT0Y, h.y);
        // Byte 26 is the hat: two bytes of buttons and six axes of four bytes come before it. It
        // is read after both events, since x alone may pass through another direction.
        EXPECT_EQ(encoder.report()[26], h.value) << h.x << ", " << h.y;
    }
    // The last row left the hat at 7 and the buttons are still down, so there is something to let
    // go of. The middle of a range is rounded down: 127.5 becomes 127, or 7F, and -0.5 becomes -1,
    // or FFFFFFFF.
    ASSERT_TRUE(encoder.releaseAll());
    const auto released = encoder.report();
    EXPECT_EQ(Bytes(released.begin(), released.end()),
              hexBytes("00 00  FFFFFFFF FFFFFFFF 7F000000 FFFFFFFF FFFFFFFF 7F000000  00"));
}

// An event node whose reads the test writes: events, lost events, errors.
class ScriptedNode {
public:
    // One answer of the node, with the flags the reader must pass to get it. The script thus
    // checks not only what is read but also in which mode.
    struct Step {
        int status;  // what libevdev_next_event answers
        input_event event;
        unsigned expectedFlags;
    };
    void event(input_event e) { steps_.push_back({kEvdevEvent, e, kEvdevReadNormal}); }
    // libevdev announces a loss in a normal read by its sync status and a SYN_DROPPED event. From
    // then on the reader has to ask with the sync flag, which the steps made by resync() expect.
    void dropped() {
        steps_.push_back({kEvdevResyncEvent, ev(EV_SYN, SYN_DROPPED, 0), kEvdevReadNormal});
    }
    void resync(input_event e) { steps_.push_back({kEvdevResyncEvent, e, kEvdevReadSync}); }
    // Under the sync flag -EAGAIN means that the differences are all told, not that the node is
    // empty: the reader goes back to normal reads and finds the events queued behind it.
    void resyncEnd() { steps_.push_back({-EAGAIN, {}, kEvdevReadSync}); }
    // Takes a positive errno and answers it negated, as libevdev does.
    void fail(int error) { steps_.push_back({-error, {}, kEvdevReadNormal}); }

    // Plays the steps in order. An empty script answers -EAGAIN whatever the flags are, which is
    // how a drain normally ends, and leaves out untouched. A step is removed before its flags are
    // compared, so a mismatch is reported once and the script moves on.
    int next(unsigned flags, input_event& out) {
        if (steps_.empty()) return -EAGAIN;
        const Step step = steps_.front();
        steps_.pop_front();
        EXPECT_EQ(flags, step.expectedFlags);
        out = step.event;
        return step.status;
    }

private:
    std::deque<Step> steps_;
};

TEST(DrainEvdevEvents, DeliversOneReportPerChangedFrame) {
    Pad pad("xpad-xbox360");
    ScriptedNode node;
    node.event(ev(EV_KEY, BTN_A, 1));
    node.event(ev(EV_ABS, ABS_X, 32767));
    node.event(ev(EV_SYN, SYN_REPORT, 0));
    node.event(ev(EV_MSC, MSC_SCAN, 4));  // nothing the pad offers: no report
    node.event(ev(EV_SYN, SYN_REPORT, 0));
    int reports = 0;
    // The callback's answer says whether to go on reading; true keeps the drain running until the
    // script is empty.
    const EvdevDrain drain = drainEvdevEvents(node, pad.encoder, [&](auto report) {
        ++reports;
        pad.deliver(report);
        return true;
    });
    // The drain ended on -EAGAIN, which counts as having read everything and not as an error.
    EXPECT_EQ(drain.error, 0);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(pad.input("Button 1").active());
    EXPECT_TRUE(pad.input("Axis 1~High").active());
}

TEST(DrainEvdevEvents, LostEventsAreMadeGoodByTheResynchronisation) {
    Pad pad("xpad-xbox360");
    ScriptedNode node;
    node.event(ev(EV_KEY, BTN_A, 1));
    node.event(ev(EV_SYN, SYN_REPORT, 0));
    // The release of A was lost; libevdev reads the state again and tells the difference.
    node.event(ev(EV_ABS, ABS_Y, -32768));  // half a frame, dropped with the loss
    node.dropped();
    node.resync(ev(EV_KEY, BTN_A, 0));
    node.resync(ev(EV_ABS, ABS_RX, -32768));
    node.resync(ev(EV_SYN, SYN_REPORT, 0));
    // Without this step the press of BTN_B below would be asked for with the sync flag, and the
    // node would report the mismatch.
    node.resyncEnd();
    node.event(ev(EV_KEY, BTN_B, 1));
    node.event(ev(EV_SYN, SYN_REPORT, 0));
    std::vector<bool> aDown;
    const EvdevDrain drain = drainEvdevEvents(node, pad.encoder, [&](auto report) {
        pad.deliver(report);
        aDown.push_back(pad.input("Button 1").active());
        return true;
    });
    EXPECT_EQ(drain.error, 0);
    EXPECT_EQ(drain.resyncs, 1u);
    // Three reports arrive: the press of A, the resynchronised frame that releases it, and the
    // press of B with A still up.
    EXPECT_EQ(aDown, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(pad.input("Axis 4~Low").active());
    EXPECT_TRUE(pad.input("Button 2").active());
}

TEST(DrainEvdevEvents, AFloodOfLostEventsEndsInTheTrueState) {
    Pad pad("xpad-xbox360");
    ScriptedNode node;
    // Even rounds send a release and odd ones a press, each cut off by a loss before its
    // SYN_REPORT. The resynchronisation then tells that X is up.
    for (int i = 0; i < 1000; ++i) {
        node.event(ev(EV_KEY, BTN_X, i % 2));
        node.dropped();
        node.resync(ev(EV_KEY, BTN_X, 0));
        node.resync(ev(EV_SYN, SYN_REPORT, 0));
        node.resyncEnd();
    }
    const EvdevDrain drain = drainEvdevEvents(node, pad.encoder, [&](auto report) {
        pad.deliver(report);
        return true;
    });
    EXPECT_EQ(drain.resyncs, 1000u);
    EXPECT_EQ(drain.error, 0);
    // BTN_X is Button 3. The last round, i = 999, sends a press, so a drain that kept the event
    // and skipped the resynchronisation would leave it down.
    EXPECT_FALSE(pad.input("Button 3").active());  // no stuck key
}

TEST(DrainEvdevEvents, ANodeThatGoesEndsTheDrainWithItsError) {
    for (int error : {ENODEV, EIO}) {
        SCOPED_TRACE(error);
        Pad pad("xpad-xbox360");
        ScriptedNode node;
        node.event(ev(EV_KEY, BTN_A, 1));
        node.event(ev(EV_SYN, SYN_REPORT, 0));
        node.fail(error);
        node.event(ev(EV_KEY, BTN_B, 1));  // never read
        const EvdevDrain drain = drainEvdevEvents(node, pad.encoder, [&](auto report) {
            pad.deliver(report);
            return true;
        });
        // The node answers a negative number, as libevdev does; the drain gives back the plain
        // errno. The frame completed before the failure has still been delivered.
        EXPECT_EQ(drain.error, error);
        EXPECT_TRUE(pad.input("Button 1").active());
        // What the source then does: let go of everything before the pad goes.
        ASSERT_TRUE(pad.encoder.releaseAll());
        pad.deliver(pad.encoder.takeReport());
        EXPECT_FALSE(pad.input("Button 1").active());
        EXPECT_FALSE(pad.input("Button 2").active());
    }
}

TEST(DrainEvdevEvents, StopsWhenTheListenerClosesTheNode) {
    Pad pad("xpad-xbox360");
    ScriptedNode node;
    node.event(ev(EV_KEY, BTN_A, 1));
    node.event(ev(EV_SYN, SYN_REPORT, 0));
    node.event(ev(EV_KEY, BTN_B, 1));
    node.event(ev(EV_SYN, SYN_REPORT, 0));
    int reports = 0;
    // The condition is already false at the first report, 1 < 1, so the drain has to stop there
    // although a whole second frame is waiting.
    drainEvdevEvents(node, pad.encoder, [&](auto) { return ++reports < 1; });
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace garvish

namespace garvish {
namespace {

TEST(EvdevNode, ANodeThatIsNoEventNodeIsRefusedAndClosed) {
    // POSIX hands out the lowest free descriptor, so the number noted here comes back at the end
    // if nothing stayed open in between. before is just a number once it is closed.
    const int before = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(before, 0);
    ::close(before);
    // /dev/null can be opened but is no event node, so the refusal comes after a descriptor
    // exists, which is the case where one could be left behind. The missing path below fails at
    // the open itself and keeps its errno.
    const auto opened = EvdevNode::open("/dev/null");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().localizedDescription.find("/dev/null"), std::string::npos);
    const auto missing = EvdevNode::open("/dev/input/no-such-event-node");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    // Nothing was left open: the next descriptor is the one /dev/null had.
    const int after = ::open("/dev/null", O_RDONLY);
    EXPECT_EQ(after, before);
    ::close(after);
}

TEST(EvdevDeviceSource, CloseUnwatchesEverything) {
    ManualRunLoop loop;
    EvdevDeviceSource source(loop, [](std::span<const std::uint8_t>) { return true; });
    testing::SilentSourceListener listener;
    // Without udev the source cannot open, which says nothing about closing, so the test is
    // skipped; GTEST_SKIP returns from it at once.
    if (const auto opened = source.open(listener); !opened)
        GTEST_SKIP() << "no udev here: " << opened.error().localizedDescription;
    EXPECT_EQ(loop.watchCount(), 1u);  // the udev monitor
    // The choice and the switch are set while the source is open but before the loop has run, so
    // close() is also tried with grabbing turned on.
    source.setGrabChoice([](const HIDDeviceProperties&) { return true; });
    source.setGrabbing(true);  // nothing to hold yet
    source.close();
    EXPECT_EQ(loop.watchCount(), 0u);
    loop.runPending();  // announcements posted by open() find the source closed
}

}  // namespace
}  // namespace garvish
