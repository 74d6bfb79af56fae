/*
 * Checks when the program starts without a window, and which stored keys lie behind that choice. A
 * table feeds the rule with stored, missing and false values through an in-memory defaults store,
 * and a second test writes through TraySettings and reads the same keys back from the store.
 */
#include "driver/tray_settings.h"

#include <gtest/gtest.h>

#include <optional>

namespace garvish::test {
namespace {

struct TrayOnlyCase {
    const char* name;
    // An empty optional leaves the key out of the store, which is a different case from storing
    // false.
    std::optional<bool> trayOnlyChosen;  // none: never stored
    std::optional<bool> trayItemShown;
    bool trayAvailable;
    bool startsInTrayOnly;
};

class TrayOnlyRule : public ::testing::TestWithParam<TrayOnlyCase> {};

TEST_P(TrayOnlyRule, StartsWithoutAWindowOnlyWhereTheTrayItemCanBeReached) {
    const TrayOnlyCase& c = GetParam();
    MemoryUserDefaults defaults;
    if (c.trayOnlyChosen) defaults.setObjectForKey("hideDockIcon", *c.trayOnlyChosen);
    if (c.trayItemShown) defaults.setObjectForKey("menuBarMenu", *c.trayItemShown);
    EXPECT_EQ(TraySettings(defaults).startsInTrayOnly(c.trayAvailable), c.startsInTrayOnly);
}

// Only the first row has all three conditions true. A tray item that was never stored blocks the
// start just as one stored as false does.
INSTANTIATE_TEST_SUITE_P(
    Table, TrayOnlyRule,
    ::testing::Values(TrayOnlyCase{"allThree", true, true, true, true},
                      TrayOnlyCase{"noTray", true, true, false, false},
                      TrayOnlyCase{"trayItemOff", true, false, true, false},
                      TrayOnlyCase{"trayItemNeverStored", true, std::nullopt, true, false},
                      TrayOnlyCase{"notChosen", false, true, true, false},
                      TrayOnlyCase{"nothingStored", std::nullopt, std::nullopt, true, false}),
    [](const ::testing::TestParamInfo<TrayOnlyCase>& info) {
        // This becomes part of the test's name, where gtest accepts only letters, digits and
        // underscores.
        return std::string(info.param.name);
    });

TEST(TraySettings, WritesTheKeysItReads) {
    MemoryUserDefaults defaults;
    TraySettings tray(defaults);
    // trayItemChosen() tells whether a value was ever stored, not what it is: storing false turns
    // it true.
    EXPECT_FALSE(tray.trayItemChosen());
    tray.setTrayItemShown(false);
    EXPECT_TRUE(tray.trayItemChosen());
    EXPECT_FALSE(tray.trayItemShown());
    // The fallback is true, so a false result can only come from the stored value, not from a
    // missing key.
    EXPECT_FALSE(defaults.boolForKey("menuBarMenu", true));
    tray.setTrayItemShown(true);
    tray.setTrayOnlyChosen(true);
    EXPECT_TRUE(defaults.boolForKey("menuBarMenu"));
    EXPECT_TRUE(defaults.boolForKey("hideDockIcon"));
    EXPECT_TRUE(tray.trayOnlyChosen());
    tray.setTrayOnlyChosen(false);
    EXPECT_FALSE(defaults.boolForKey("hideDockIcon", true));
}

}  // namespace
}  // namespace garvish::test
