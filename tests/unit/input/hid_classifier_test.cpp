/*
 * Checks which HID descriptors isGameControllerDescriptor accepts, using stored descriptors of
 * whole devices and short byte lists written here. A controller application is required, but it is
 * not enough: a keyboard, mouse or security key served by the same node turns the answer to false,
 * as does any key input inside the controller's own collection. Empty and cut-off descriptors are
 * refused too. Many of the lists add one part to a pad that is accepted alone, so a wrong answer
 * points to that part.
 */
#include "input/hid_classifier.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace garvish {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The unnamed namespace keeps this type apart from the FixtureCase of the input tree tests, which
// has other members.
struct FixtureCase {
    const char* fixture;
    bool controller;
};

class HIDClassifierFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(HIDClassifierFixtures, GrantsGameControllersOnly) {
    const auto bytes = testing::fixtureDescriptor(GetParam().fixture);
    // An empty descriptor is refused anyway, so without this check a fixture that came back empty
    // would let the rows expecting false pass unnoticed.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(isGameControllerDescriptor(bytes), GetParam().controller);
}

INSTANTIATE_TEST_SUITE_P(Devices, HIDClassifierFixtures,
                         ::testing::Values(FixtureCase{"dualshock4", true},
                                           FixtureCase{"dragonrise_generic_usb_joystick", true},
                                           FixtureCase{"frtec_raptor_mach2", true},
                                           FixtureCase{"3dconnexion_spacenavigator", true},
                                           FixtureCase{"hid_boot_keyboard", false},
                                           FixtureCase{"keyboard_behind_consumer_usage", false},
                                           FixtureCase{"game_pad_with_key_inputs", false}),
                         [](const auto& info) { return std::string(info.param.fixture); });

TEST(HIDClassifier, RefusesWhatIsNotAControllerApplication) {
    const Bytes mouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0};
    // The controller collection sits inside another application here, and being nested does not
    // count.
    const Bytes padInsideVendorApplication = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x05,
                                              0x01, 0x09, 0x05, 0xA1, 0x02, 0xC0, 0xC0};
    const Bytes padWithKeyboard = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0xC0,
                                   0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0};
    const Bytes padWithSecurityKey = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0xC0, 0x06,
                                      0xD0, 0xF1, 0x09, 0x01, 0xA1, 0x01, 0xC0};
    const Bytes truncatedPad = {0x05, 0x01, 0x09, 0x05, 0xA1};
    const Bytes padWithMouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0,
                                0x05, 0x01, 0x09, 0x08, 0xA1, 0x01, 0xC0};
    EXPECT_FALSE(isGameControllerDescriptor(mouse));
    EXPECT_FALSE(isGameControllerDescriptor(padInsideVendorApplication));
    EXPECT_FALSE(isGameControllerDescriptor(padWithKeyboard));
    EXPECT_FALSE(isGameControllerDescriptor(padWithSecurityKey));
    EXPECT_FALSE(isGameControllerDescriptor(truncatedPad));
    EXPECT_FALSE(isGameControllerDescriptor({}));
    // A mouse's reports are the user's pointer: a node that also serves one stays root-only.
    EXPECT_FALSE(isGameControllerDescriptor(padWithMouse));
}

TEST(HIDClassifier, SeesUsagesAsTheKernelDoesAndRefusesAnyKeyboardInput) {
    struct Case {
        // Printed when a case fails; all cases share one test, so nothing else would tell which
        // one it was.
        const char* what;
        Bytes bytes;
        bool controller;
    };
    // A Game Pad application with one button, to which each case adds or changes a part.
    const Bytes pad = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x05, 0x09, 0x09, 0x01, 0x15,
                       0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0};
    // Works on a copy, so each case starts from the same unchanged pad. The first case shows that
    // this pad is accepted, which ties every refusal to the bytes added.
    const auto padAnd = [&pad](const Bytes& more) {
        Bytes bytes = pad;
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    };
    // Keys A to Z in a field.
    const Bytes keys = {0x19, 0x04, 0x29, 0x1D, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x1A};
    // Places the key field inside the pad's collection, not after it. The caller chooses the page
    // and the flags of the input, so the same field can be tried as variable, array or constant.
    const auto inPad = [&keys](Bytes pageAndUsages, std::uint8_t input) {
        Bytes bytes = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01};
        bytes.insert(bytes.end(), pageAndUsages.begin(), pageAndUsages.end());
        bytes.insert(bytes.end(), keys.begin(), keys.end());
        bytes.insert(bytes.end(), {0x81, input, 0xC0});
        return bytes;
    };
    // The cases come in contrasting pairs. A short usage takes the page in force when the
    // collection or input is reached, so Consumer usage 6 becomes a keyboard after a change of
    // page; the extended form carries its own page and stays harmless. Key inputs are refused even
    // as padding, whereas LED outputs alone leave the pad accepted.
    const std::vector<Case> cases = {
        {"the game pad alone", pad, true},
        {"a keyboard collection dressed as Consumer usage 6",
         padAnd({0x05, 0x0C, 0x09, 0x06, 0x05, 0x01, 0xA1, 0x01, 0xC0}), false},
        {"a keypad collection dressed as Consumer usage 7",
         padAnd({0x05, 0x0C, 0x09, 0x07, 0x05, 0x01, 0xA1, 0x01, 0xC0}), false},
        {"Consumer usage 6 given extended is no keyboard",
         padAnd({0x05, 0x0C, 0x0B, 0x06, 0x00, 0x0C, 0x00, 0x05, 0x01, 0xA1, 0x01, 0xC0}), true},
        {"key inputs inside the game pad collection", inPad({0x05, 0x07}, 0x02), false},
        {"key inputs as an array", inPad({0x05, 0x07}, 0x00), false},
        {"key inputs as constant padding", inPad({0x05, 0x07}, 0x01), false},
        {"Button usages turned into keys by a later Usage Page",
         inPad({0x05, 0x09, 0x19, 0x04, 0x29, 0x1D, 0x05, 0x07}, 0x02), false},
        {"an extended key usage behind a Consumer one in an array",
         inPad({0x05, 0x0C, 0x09, 0xE9, 0x0B, 0x04, 0x00, 0x07, 0x00}, 0x00), false},
        {"a FIDO input inside the game pad", inPad({0x06, 0xD0, 0xF1}, 0x02), false},
        {"key outputs (LEDs) only",
         padAnd({0x05, 0x08, 0x19, 0x01, 0x29, 0x03, 0x95, 0x03, 0x91, 0x02}), true},
    };
    // The check is not fatal, so one failing case does not hide the results of those after it.
    for (const Case& c : cases)
        EXPECT_EQ(isGameControllerDescriptor(c.bytes), c.controller) << c.what;
}

}  // namespace
}  // namespace garvish
