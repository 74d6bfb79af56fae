/*
 * Checks the tree of inputs that GXDevice builds from a device's HID elements and how values move
 * its axes, buttons and hats. Devices are made in memory from a list of elements; a test then
 * finds a node by cookie or UID, feeds it a value and reads its magnitude and active state. Two
 * paths are kept apart: notifyEvent changes the state of a node, while findSubInputForValue and
 * handlerForEvent answer which node a value selects. Display names come from a replaceable string
 * table, whereas UIDs are joined from identifiers, index and element IDs. The last group compares
 * whole trees, built from stored descriptors, with stored text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "foundation/localized_strings.h"
#include "input/gx_device.h"
#include "input/gx_input_analog.h"
#include "input/gx_input_button.h"
#include "input/gx_input_hat.h"
#include "input/input_tree_text.h"
#include "test_support.h"

namespace garvish {
namespace {

// Gives the logical and the physical range the same limits, so one pair of numbers serves both the
// axis tests, which use the physical range, and the button tests, which use the logical maximum.
HIDElement element(std::uint32_t cookie, HIDElementType type, std::uint32_t page,
                   std::uint32_t usage, std::int64_t min, std::int64_t max) {
    HIDElement e;
    e.cookie = cookie;
    e.type = type;
    e.usagePage = page;
    e.usage = usage;
    e.logicalMin = e.physicalMin = min;
    e.logicalMax = e.physicalMax = max;
    e.reportBitSize = 8;
    return e;
}

// The default identifiers produce the prefix "1118:654" seen in the expected UIDs.
HIDDeviceRef deviceWith(std::vector<HIDElement> elements, std::string product = "Pad",
                        std::int32_t vendor = 1118, std::int32_t productId = 654) {
    HIDDeviceProperties properties;
    properties.product = std::move(product);
    properties.vendorId = vendor;
    properties.productId = productId;
    return std::make_shared<const HIDDevice>(properties, std::move(elements));
}

// Ties the value to the device's own element with that cookie. The number is not clamped, which
// lets tests send values outside the range, such as -1 to a hat.
HIDValue valueOf(const HIDDeviceRef& device, std::uint32_t cookie, std::int64_t v) {
    return HIDValue{device, device->elementWithCookie(cookie), v};
}

std::vector<std::string> childEids(const GXInputPathElement& node) {
    std::vector<std::string> out;
    // A node without children counts as an empty list here. The list returned by value_or lives
    // until the loop ends, so iterating over it directly is fine.
    for (const auto& child : node.children().value_or(GXInputPathElement::Children{}))
        out.push_back(child->eid().value_or("?"));
    return out;
}

constexpr auto kMisc = HIDElementType::InputMisc;
constexpr auto kButton = HIDElementType::InputButton;

TEST(GXDevice, ChildrenFollowElementOrderNumberedPerKind) {
    auto hid = deviceWith({element(1, kMisc, 1, 0x30, 0, 255), element(2, kMisc, 1, 0x31, 0, 255),
                           element(3, kButton, 9, 1, 0, 1), element(4, kMisc, 1, 0x39, 0, 7),
                           element(5, kMisc, 1, 0x32, 0, 255)});
    auto device = GXDevice::create(hid);
    // Every kind has its own counter, and numbers follow element order: the fifth element is the
    // third axis, although a button and a hat come before it.
    EXPECT_EQ(childEids(*device),
              (std::vector<std::string>{"Axis 1", "Axis 2", "Button 1", "Hat Switch 1", "Axis 3"}));
    EXPECT_EQ(device->uid(), "1118:654:1");
    EXPECT_EQ(device->name(), "Pad #1");
    EXPECT_EQ(device->index(), 1);
    // The lookup uses the fixed element ID "Axis 3", while the name shown is the separate text
    // "axis 3".
    EXPECT_EQ(device->elementForUID("1118:654:1~Axis 3")->name(), "axis 3");
}

struct ClassifyCase {
    // Becomes part of the test's name, so it must be unique in the table and consist of letters,
    // digits and underscores.
    const char* what;
    HIDElement element;
    const char* eid;  // "" when the element is skipped
};

class GXDeviceClassification : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(GXDeviceClassification, FirstMatchingRuleWins) {
    // The device has this single element, so whatever kind it is given, its number is 1.
    auto device = GXDevice::create(deviceWith({GetParam().element}));
    const auto eids = childEids(*device);
    if (std::string(GetParam().eid).empty()) {
        EXPECT_TRUE(eids.empty());
    } else {
        // Must be fatal: with an empty list, reading eids[0] below would be out of bounds.
        ASSERT_EQ(eids.size(), 1u);
        EXPECT_EQ(eids[0], GetParam().eid);
    }
}

// Several rows fit two rules and so fix their order. Usage 0x30 is normally an axis, but an
// element of button type, or one with range 0 to 1, becomes a button. Scan codes and outputs on
// page 9 are skipped, so the element type is tested before the button page. Moving a rule in the
// classifier shows up here first.
INSTANTIATE_TEST_SUITE_P(
    Cases, GXDeviceClassification,
    ::testing::Values(
        ClassifyCase{"type_2_whatever_usage", element(1, kButton, 1, 0x30, 0, 255), "Button 1"},
        ClassifyCase{"button_page_wide_field", element(1, kMisc, 9, 3, 0, 255), "Button 1"},
        ClassifyCase{"x_with_physical_range_0_1", element(1, kMisc, 1, 0x30, 0, 1), "Button 1"},
        ClassifyCase{"hat_on_any_page", element(1, kMisc, 0xFF00, 0x39, 0, 7), "Hat Switch 1"},
        ClassifyCase{"rz_is_an_axis", element(1, kMisc, 1, 0x35, 0, 1023), "Axis 1"},
        ClassifyCase{"input_axis_type", element(1, HIDElementType::InputAxis, 1, 0x30, 0, 9),
                     "Axis 1"},
        ClassifyCase{"slider_skipped", element(1, kMisc, 1, 0x36, 0, 255), ""},
        ClassifyCase{"scan_codes_skipped", element(1, HIDElementType::InputScanCodes, 9, 1, 0, 1),
                     ""},
        ClassifyCase{"output_skipped", element(1, HIDElementType::Output, 9, 1, 0, 1), ""},
        ClassifyCase{"feature_skipped", element(1, HIDElementType::Feature, 1, 0x30, 0, 255), ""},
        ClassifyCase{"collection_skipped", element(1, HIDElementType::Collection, 1, 0x30, 0, 0),
                     ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(GXDevice, SkippedElementsUseUpNoNumber) {
    // Cookies 2 and 3 are skipped, so the button with cookie 4 follows directly as "Button 2" and
    // not as number 3 or 4.
    auto device = GXDevice::create(deviceWith(
        {element(1, kButton, 9, 1, 0, 1), element(2, kMisc, 1, 0x36, 0, 255),
         element(3, HIDElementType::Output, 9, 2, 0, 1), element(4, kButton, 9, 2, 0, 1)}));
    EXPECT_EQ(childEids(*device), (std::vector<std::string>{"Button 1", "Button 2"}));
    EXPECT_EQ(device->findInputByCookie(4)->eid(), "Button 2");
    EXPECT_EQ(device->findInputByCookie(2), nullptr);
    // Values of a skipped element can still arrive from the device. Both ways of routing them must
    // answer null.
    EXPECT_EQ(device->inputForEvent(valueOf(device->device(), 2, 1)), nullptr);
    EXPECT_EQ(device->handlerForEvent(valueOf(device->device(), 2, 1)), nullptr);
}

TEST(GXInputAnalog, NormalisesOverThePhysicalRange) {
    auto hid = deviceWith({element(1, kMisc, 1, 0x30, 0, 255)});
    auto device = GXDevice::create(hid);
    auto axis = std::dynamic_pointer_cast<GXInputAnalog>(device->findInputByCookie(1));
    ASSERT_TRUE(axis);
    // Child 0 is the low half and child 1 the high half, an order the threshold test below depends
    // on as well.
    auto& low = dynamic_cast<GXInput&>(*(*axis->children())[0]);
    auto& high = dynamic_cast<GXInput&>(*(*axis->children())[1]);

    // The magnitude is 2 * value / range - 1, here -1 for 0. The half reports how far it is pushed
    // as a positive number, so low reads 1 and not -1.
    axis->notifyEvent(valueOf(hid, 1, 0));
    EXPECT_FLOAT_EQ(axis->magnitude(), -1.0f);
    EXPECT_FLOAT_EQ(low.magnitude(), 1.0f);
    EXPECT_TRUE(low.active());
    EXPECT_FALSE(high.active());
    // The handler is the half that the value selects, not the axis itself.
    EXPECT_EQ(device->handlerForEvent(valueOf(hid, 1, 0)).get(), &low);

    // The other end: high takes over, and low must fall back to 0 and inactive instead of keeping
    // its state from the value before.
    axis->notifyEvent(valueOf(hid, 1, 255));
    EXPECT_FLOAT_EQ(axis->magnitude(), 1.0f);
    EXPECT_FLOAT_EQ(high.magnitude(), 1.0f);
    EXPECT_FLOAT_EQ(low.magnitude(), 0.0f);
    EXPECT_TRUE(high.active());
    EXPECT_FALSE(low.active());

    // An even number of steps has no exact middle: 2 * 128 / 255 - 1 is about 0.004. The axis is
    // therefore slightly off zero, yet neither half may be active or selected.
    axis->notifyEvent(valueOf(hid, 1, 128));
    EXPECT_GT(axis->magnitude(), 0.0f);
    EXPECT_LT(axis->magnitude(), 0.01f);
    EXPECT_FALSE(high.active());
    EXPECT_FALSE(low.active());
    EXPECT_EQ(axis->findSubInputForValue(valueOf(hid, 1, 128)), nullptr);
}

struct ThresholdCase {
    std::int64_t value;
    bool lowActive, highActive;
};

class GXInputAnalogThresholds : public ::testing::TestWithParam<ThresholdCase> {};

// Physical range 0 to 20: the single-precision x is compared, widened, with 0.3.
TEST_P(GXInputAnalogThresholds, CompareTheSinglePrecisionValue) {
    // With this range, the values 7 and 13 lie nominally at -0.3 and 0.3, right on the limits.
    auto hid = deviceWith({element(1, kMisc, 1, 0x31, 0, 20)});
    auto device = GXDevice::create(hid);
    auto axis = device->findInputByCookie(1);
    axis->notifyEvent(valueOf(hid, 1, GetParam().value));
    const auto& halves = *axis->children();
    EXPECT_EQ(dynamic_cast<GXInput&>(*halves[0]).active(), GetParam().lowActive);
    EXPECT_EQ(dynamic_cast<GXInput&>(*halves[1]).active(), GetParam().highActive);
    // Repeats the calculation in single precision for value 13, which gives about 0.29999995. The
    // comparison below is exact because an error in the last bit could already move the value
    // across the limit.
    const float x = 26.0f / 20.0f - 1.0f;
    if (GetParam().value == 13) {
        EXPECT_EQ(axis->magnitude(), x);  // bit for bit
    }
}

// Rounding decides the first two rows: 13 gives about 0.29999995 and misses 0.3, while 7 gives
// about -0.30000001 and passes -0.3. In double precision 13 would come out just above 0.3 and
// engage the high half, so changing the type or the order of the calculation changes behaviour.
INSTANTIATE_TEST_SUITE_P(Cases, GXInputAnalogThresholds,
                         ::testing::Values(ThresholdCase{13, false, false},  // just below 0.3
                                           ThresholdCase{7, true, false},    // just below -0.3
                                           ThresholdCase{14, false, true},
                                           ThresholdCase{10, false, false}));

TEST(GXInputAnalog, EmptyPhysicalRangeRestsAtTheCentre) {
    // Minimum and maximum are equal, so the usual formula would divide by zero.
    auto hid = deviceWith({element(1, kMisc, 1, 0x30, 5, 5)});
    auto axis = GXDevice::create(hid)->findInputByCookie(1);
    ASSERT_TRUE(axis);
    // One value on the single point of the range and one on each side: all must give exactly 0,
    // with neither half selected.
    for (std::int64_t v : {0, 5, 200}) {
        axis->notifyEvent(valueOf(hid, 1, v));
        EXPECT_EQ(axis->magnitude(), 0.0f);
        EXPECT_FALSE(std::isnan(axis->magnitude()));
        EXPECT_EQ(axis->findSubInputForValue(valueOf(hid, 1, v)), nullptr);
    }
}

TEST(GXInputButton, PressedOnlyAtTheLogicalMaximum) {
    auto hid = deviceWith({element(1, kButton, 9, 1, 0, 255)});
    auto device = GXDevice::create(hid);
    auto button = device->findInputByCookie(1);
    // 200 / 255 is about 0.784. The magnitude follows the value in between, but the button is not
    // active and has no handler until the value reaches 255.
    button->notifyEvent(valueOf(hid, 1, 200));
    EXPECT_NEAR(button->magnitude(), 0.784f, 0.001f);
    EXPECT_FALSE(button->active());
    EXPECT_EQ(device->handlerForEvent(valueOf(hid, 1, 200)), nullptr);
    button->notifyEvent(valueOf(hid, 1, 255));
    EXPECT_TRUE(button->active());
    EXPECT_EQ(button->magnitude(), 1.0f);
    // A button has no parts, so the handler is the button itself.
    EXPECT_EQ(device->handlerForEvent(valueOf(hid, 1, 255)), button);
}

TEST(GXInputButton, LogicalMaximumZeroIsNeverPressed) {
    auto hid = deviceWith({element(1, kButton, 9, 1, 0, 0)});
    auto button = GXDevice::create(hid)->findInputByCookie(1);
    // With a maximum of 0, a plain comparison would take the resting value 0 for a press, and
    // value / maximum would be 0 / 0. The button must stay inactive with magnitude 0 for both
    // values.
    for (std::int64_t v : {0, 1}) {
        button->notifyEvent(valueOf(hid, 1, v));
        EXPECT_FALSE(button->active());
        EXPECT_EQ(button->magnitude(), 0.0f);
        EXPECT_EQ(button->findSubInputForValue(valueOf(hid, 1, v)), nullptr);
    }
}

// Selection and engagement are separate results: a diagonal selects no direction but engages two.
struct HatCase {
    std::int64_t max;
    std::int64_t value;
    const char* selected;         // eid of findSubInputForValue, "" for none
    std::array<bool, 4> engaged;  // Up, Down, Left, Right after notifyEvent
};

class GXInputHatTables : public ::testing::TestWithParam<HatCase> {};

TEST_P(GXInputHatTables, SelectOneDirectionAndEngageUpToTwo) {
    auto hid = deviceWith({element(1, kMisc, 1, 0x39, 0, GetParam().max)});
    auto hat = GXDevice::create(hid)->findInputByCookie(1);
    const auto value = valueOf(hid, 1, GetParam().value);
    // Asked before notifyEvent, so the answer has to come from the value alone and not from stored
    // state.
    const auto selected = hat->findSubInputForValue(value);
    // The eid may be read only if a direction was selected; no selection is compared as empty
    // text.
    EXPECT_EQ(selected ? *selected->eid() : std::string(), GetParam().selected);
    hat->notifyEvent(value);
    const auto& directions = *hat->children();
    // Children are in the order Up, Down, Left, Right, while hat values go round clockwise. Value
    // 2 of an eight-way hat is Right, which is index 3 here.
    for (std::size_t i = 0; i < 4; ++i) {
        auto& d = dynamic_cast<GXInput&>(*directions[i]);
        EXPECT_EQ(d.active(), GetParam().engaged[i]) << *d.eid();
        EXPECT_EQ(d.magnitude(), GetParam().engaged[i] ? 1.0f : 0.0f);
    }
}

// The maximum chooses the table. With 7, value 5 lies between Down at 4 and Left at 6, so it
// engages both and selects none. With 8, everything moves up by one, and Right is 3 instead of 2.
// With 239, value 1 engages Right as on a four-way hat from 0, yet selects nothing. Values outside
// a table, -1 included, release all directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, GXInputHatTables,
    ::testing::Values(
        // Eight-way counting from 0 (max 7): 8 and 15 are the released "null" values.
        HatCase{7, 0, "Up", {1, 0, 0, 0}}, HatCase{7, 1, "", {1, 0, 0, 1}},
        HatCase{7, 2, "Right", {0, 0, 0, 1}}, HatCase{7, 4, "Down", {0, 1, 0, 0}},
        HatCase{7, 5, "", {0, 1, 1, 0}}, HatCase{7, 6, "Left", {0, 0, 1, 0}},
        HatCase{7, 7, "", {1, 0, 1, 0}}, HatCase{7, 8, "", {0, 0, 0, 0}},
        HatCase{7, 15, "", {0, 0, 0, 0}}, HatCase{7, -1, "", {0, 0, 0, 0}},
        // Eight-way counting from 1 (max 8): 0 is centred.
        HatCase{8, 0, "", {0, 0, 0, 0}}, HatCase{8, 1, "Up", {1, 0, 0, 0}},
        HatCase{8, 3, "Right", {0, 0, 0, 1}}, HatCase{8, 8, "", {1, 0, 1, 0}},
        // Four-way counting from 0 (max 3) and from 1 (max 4).
        HatCase{3, 0, "Up", {1, 0, 0, 0}}, HatCase{3, 1, "Right", {0, 0, 0, 1}},
        HatCase{3, 3, "Left", {0, 0, 1, 0}}, HatCase{3, 4, "", {0, 0, 0, 0}},
        HatCase{4, 0, "", {0, 0, 0, 0}}, HatCase{4, 3, "Down", {0, 1, 0, 0}},
        HatCase{4, 4, "Left", {0, 0, 1, 0}}, HatCase{4, 5, "", {0, 0, 0, 0}},
        // Any other maximum selects nothing; 239 (odd) reads as a four-way hat.
        HatCase{239, 1, "", {0, 0, 0, 1}}, HatCase{239, 100, "", {0, 0, 0, 0}}));

TEST(GXInputPathElement, ElementForUIDDescendsByPrefixAndAnswersOnlyExactMatches) {
    auto hid = deviceWith({element(1, kMisc, 1, 0x39, 0, 7)});
    auto first = GXDevice::create(hid);
    auto tenth = GXDevice::create(hid);
    // Index 10 is chosen because "1118:654:1" is then a textual prefix of "1118:654:10", although
    // the two devices are unrelated.
    tenth->setIndex(10);
    const std::string upOfTenth = "1118:654:10~Hat Switch 1~Up";
    // "1118:654:1" is a prefix of the tenth device's UIDs: the first device descends but finds
    // nothing of its own.
    EXPECT_EQ(first->elementForUID(upOfTenth), nullptr);
    auto found = tenth->elementForUID(upOfTenth);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->uid(), upOfTenth);
    EXPECT_EQ(found->name(), "hat up");
    // The chain leads from the direction to its hat and from there to the device.
    EXPECT_EQ(found->parent()->parent(), tenth);
    // Here the device matches as a prefix, but no child does; in the next line not even the device
    // matches. Both end in null.
    EXPECT_EQ(first->elementForUID("1118:654:1~Hat Switch 2"), nullptr);
    EXPECT_EQ(first->elementForUID("9:9:1"), nullptr);
}

// The kept UID is the UID, and follows a device's new index and a node's new parent down
// the tree.
TEST(GXInputPathElement, CachedUIDFollowsIndexAndParent) {
    auto hid = deviceWith({element(1, kMisc, 1, 0x39, 0, 7), element(2, kButton, 9, 1, 0, 1)});
    auto device = GXDevice::create(hid);
    auto up = device->elementForUID("1118:654:1~Hat Switch 1~Up");
    ASSERT_TRUE(up);
    // Keeps the address, not a copy, so the second call can be shown to return the same string
    // object instead of building another.
    const std::string* kept = &up->cachedUID();
    EXPECT_EQ(*kept, "1118:654:1~Hat Switch 1~Up");
    EXPECT_EQ(&up->cachedUID(), kept) << "built once";

    // The direction is two levels below the device and has already built its UID. The new index
    // must reach it, or the old "1118:654:1" would still be returned.
    device->setIndex(3);
    EXPECT_EQ(up->cachedUID(), "1118:654:3~Hat Switch 1~Up");
    EXPECT_EQ(up->cachedUID(), up->uid());

    auto button = device->findInputByCookie(2);
    // Reading the UID here fills the cache before the parent changes, so the last check would
    // catch a stale string.
    EXPECT_EQ(button->cachedUID(), "1118:654:3~Button 1");
    auto other = GXDevice::create(deviceWith({}, "Other", 7, 8));
    button->setParent(other);
    EXPECT_EQ(button->cachedUID(), "7:8:1~Button 1");
}

TEST(GXDevice, EqualityIsByDisplayNameAndHashByUID) {
    auto a = GXDevice::create(deviceWith({}, "Pad", 1, 2));
    auto b = GXDevice::create(deviceWith({}, "Pad", 3, 4));
    // The UIDs differ, 1:2:1 against 3:4:1, but both devices are shown as "Pad #1", and that makes
    // them equal. Index 2 below changes the name of b and ends the equality.
    EXPECT_TRUE(a->isEqual(*b));
    b->setIndex(2);
    EXPECT_FALSE(a->isEqual(*b));
    // Same identifiers and same index as a, hence the same UID and the same hash.
    auto c = GXDevice::create(deviceWith({}, "Pad", 1, 2));
    EXPECT_EQ(a->hash(), c->hash());
    // A path element is never equal to a device.
    auto input = GXInput::create("x", "Button 1", {});
    EXPECT_FALSE(a->isEqual(*input));
}

TEST(GXInput, PlainInputHasNoSubInputAndCannotBeNotified) {
    auto hid = deviceWith({element(1, kButton, 9, 1, 0, 1)});
    // Built without a device or an element. It has cookie 0 and no child list at all, unlike a
    // device without elements, whose list exists but is empty. Giving it a value is a programming
    // error and throws.
    auto input = GXInput::create("name", "Low", {});
    EXPECT_EQ(input->cookie(), 0u);
    EXPECT_EQ(input->findSubInputForValue(valueOf(hid, 1, 1)), nullptr);
    EXPECT_THROW(input->notifyEvent(valueOf(hid, 1, 1)), std::logic_error);
    EXPECT_FALSE(input->children().has_value());
}

TEST(GXInput, ElementNameIsAppendedToTheDisplayNameOnly) {
    auto e = element(1, kButton, 9, 1, 0, 1);
    e.name = "Trigger";
    auto device = GXDevice::create(deviceWith({e}));
    auto button = device->findInputByCookie(1);
    // The element's own name is added after "- ", with no blank before the dash. The UID leaves it
    // out.
    EXPECT_EQ(button->name(), "button 1- Trigger");
    EXPECT_EQ(button->uid(), "1118:654:1~Button 1");
}

TEST(GXInput, NamesComeFromTheStringTable) {
    // The string table is shared by the whole process, so the previous one is kept and put back at
    // the end; otherwise later tests would see these names. The checks in between are not fatal,
    // so a failing one does not skip the restoring line.
    auto previous = setStringTable(
        std::make_shared<MapStringTable>(std::unordered_map<std::string, std::string>{
            {"button %d", "Knopf %d"}, {"hat up", "oben"}}));
    auto device = GXDevice::create(
        deviceWith({element(1, kButton, 9, 1, 0, 1), element(2, kMisc, 1, 0x39, 0, 7)}));
    // The pattern "button %d" is the lookup key, and the number is filled into the text found for
    // it.
    EXPECT_EQ(device->findInputByCookie(1)->name(), "Knopf 1");
    EXPECT_EQ((*device->findInputByCookie(2)->children())[0]->name(), "oben");
    setStringTable(previous);
}

TEST(GXDevice, DeviceWithoutProductIsNamedByItsIdentifiers) {
    HIDDeviceProperties properties;
    properties.vendorId = 0x045E;
    properties.productId = 0x02D1;
    auto device =
        GXDevice::create(std::make_shared<const HIDDevice>(properties, std::vector<HIDElement>{}));
    // Both identifiers are padded to four upper-case hexadecimal digits, so 0x045E appears as
    // 045E. The index follows as for a named device.
    EXPECT_EQ(device->name(), "Unnamed device 045E:02D1 #1");
    EXPECT_FALSE(device->children()->size());
}

// The fixture name finds both the descriptor and the expected text, and also serves as the end of
// the test's name.
struct FixtureCase {
    const char* fixture;
    const char* product;
    std::int32_t vendor, productId;
};

class GXDeviceFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(GXDeviceFixtures, RealDescriptorsGiveTheExpectedTree) {
    const auto& p = GetParam();
    auto hid = testing::deviceFrom(testing::fixtureDescriptor(p.fixture), p.product, p.vendor,
                                   p.productId);
    ASSERT_TRUE(hid);
    // Compares the tree as one text, so a change in classification, numbering or naming shows up
    // here even if no smaller test covers it.
    EXPECT_EQ(describeInputTree(*GXDevice::create(hid)),
              testing::fixtureText(std::string(p.fixture) + ".tree.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, GXDeviceFixtures,
    ::testing::Values(FixtureCase{"dualshock4", "Wireless Controller", 0x054C, 0x09CC},
                      FixtureCase{"dragonrise_generic_usb_joystick",
                                  "DragonRise Inc. Generic USB Joystick", 0x0079, 0x0006},
                      FixtureCase{"frtec_raptor_mach2", "FR-TEC Raptor MACH 2", 0x11C0, 0x5606},
                      FixtureCase{"3dconnexion_spacenavigator", "3Dconnexion SpaceNavigator",
                                  0x046D, 0xC626}),
    [](const auto& info) { return std::string(info.param.fixture); });

}  // namespace
}  // namespace garvish
