#include "input/hid_classifier.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace garvish {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct FixtureCase {
    const char* fixture;
    bool controller;
};

class HIDClassifierFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(HIDClassifierFixtures, GrantsGameControllersOnly) {
    const auto bytes = testing::fixtureDescriptor(GetParam().fixture);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(isGameControllerDescriptor(bytes), GetParam().controller);
}

INSTANTIATE_TEST_SUITE_P(Devices, HIDClassifierFixtures,
                         ::testing::Values(FixtureCase{"dualshock4", true},
                                           FixtureCase{"dragonrise_generic_usb_joystick", true},
                                           FixtureCase{"frtec_raptor_mach2", true},
                                           FixtureCase{"3dconnexion_spacenavigator", true},
                                           FixtureCase{"hid_boot_keyboard", false}),
                         [](const auto& info) { return std::string(info.param.fixture); });

TEST(HIDClassifier, RefusesWhatIsNotAControllerApplication) {
    const Bytes mouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0};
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
    EXPECT_TRUE(isGameControllerDescriptor(padWithMouse));
}

}  // namespace
}  // namespace garvish
