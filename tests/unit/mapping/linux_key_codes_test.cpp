/*
 * Checks the two-way translation between virtual key codes and Linux input event codes. The first
 * test walks a hand-kept list of 119 codes through both lookups, and its set and table counts rule
 * out shared keys and extra rows. A round trip would still pass if two keys were swapped in both
 * directions, so the second test pins chosen pairs to their KEY_ constants. The last test covers
 * codes that have no partner on the other side.
 */
#include "keys/key_table.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>

namespace garvish {
namespace {

// Every virtual key code that has a key name, by group of the names table.
// clang-format off
const std::vector<std::uint16_t> kNamedCodes = {
    // letters
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 31, 32, 34, 35, 37, 38, 40, 45, 46,
    // digits
    18, 19, 20, 21, 22, 23, 25, 26, 28, 29,
    // punctuation
    24, 27, 30, 33, 39, 41, 42, 43, 44, 47, 50, 94,
    // symbols
    36, 48, 49, 51, 53, 57, 71, 72, 73, 76, 93, 102, 104, 115, 116, 117, 119, 121, 123, 124,
    125, 126, 127,
    // function keys
    63, 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80,
    90,
    // modifiers, keypad, Menu, Insert
    54, 55, 56, 58, 59, 60, 61, 62, 65, 67, 69, 75, 78, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91,
    92, 95, 110, 114,
};
// clang-format on

TEST(LinuxKeyCodes, CoverEveryNamedVirtualKeyCodeAndMapBackToIt) {
    ASSERT_EQ(kNamedCodes.size(), 119u);
    // A repeated code would keep the list at 119 while leaving another code untested, so the
    // distinct values are counted too.
    ASSERT_EQ(std::set<std::uint16_t>(kNamedCodes.begin(), kNamedCodes.end()).size(), 119u);
    std::set<std::uint16_t> linuxCodes;
    for (const auto code : kNamedCodes) {
        const auto linux = linuxKeyCodeForVirtualKeyCode(code);
        ASSERT_TRUE(linux.has_value()) << "virtual key code " << code;
        EXPECT_NE(*linux, KEY_RESERVED) << code;
        linuxCodes.insert(*linux);
        EXPECT_EQ(virtualKeyCodeForLinuxKeyCode(*linux), code) << code;
    }
    EXPECT_EQ(linuxCodes.size(), 119u) << "two virtual codes share a Linux key";
    // The loop shows that each listed code is in the table; the equal size shows that the table
    // holds no further ones. A new key therefore needs an entry in both places.
    EXPECT_EQ(virtualKeyCodeTable().size(), 119u);
}

TEST(LinuxKeyCodes, FollowKeyPositions) {
    // clang-format off
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> positions = {
        {0, KEY_A},          {1, KEY_S},           {6, KEY_Z},         {12, KEY_Q},
        {18, KEY_1},         {22, KEY_6},          {23, KEY_5},        {29, KEY_0},
        {24, KEY_EQUAL},     {27, KEY_MINUS},      {30, KEY_RIGHTBRACE}, {33, KEY_LEFTBRACE},
        {36, KEY_ENTER},     {48, KEY_TAB},        {49, KEY_SPACE},    {50, KEY_GRAVE},
        {51, KEY_BACKSPACE}, {53, KEY_ESC},        {117, KEY_DELETE},  {114, KEY_INSERT},
        {55, KEY_LEFTMETA},  {54, KEY_RIGHTMETA},  {56, KEY_LEFTSHIFT}, {58, KEY_LEFTALT},
        {59, KEY_LEFTCTRL},  {62, KEY_RIGHTCTRL},  {76, KEY_KPENTER},  {82, KEY_KP0},
        {92, KEY_KP9},       {122, KEY_F1},        {120, KEY_F2},      {111, KEY_F12},
        {90, KEY_F20},       {123, KEY_LEFT},      {124, KEY_RIGHT},   {125, KEY_DOWN},
        {126, KEY_UP},       {115, KEY_HOME},      {119, KEY_END},     {116, KEY_PAGEUP},
        {121, KEY_PAGEDOWN}, {72, KEY_VOLUMEUP},   {73, KEY_VOLUMEDOWN},
    };
    // clang-format on
    for (const auto& [virtualCode, linuxCode] : positions) {
        EXPECT_EQ(linuxKeyCodeForVirtualKeyCode(virtualCode), linuxCode) << virtualCode;
        EXPECT_EQ(virtualKeyCodeForLinuxKeyCode(linuxCode), virtualCode) << linuxCode;
    }
}

TEST(LinuxKeyCodes, HaveNoKeyForUnnamedCodesAndNoCodeForKeysWithoutOne) {
    // The first nine are the gaps kNamedCodes leaves in 0 to 127. The rest lie above that range:
    // 300 cut to 8 bits would be 44, a named code, so the lookup must not narrow its argument.
    for (const std::uint16_t code : {10, 52, 66, 68, 70, 74, 77, 108, 112, 128, 300, 0xFFFF})
        EXPECT_EQ(linuxKeyCodeForVirtualKeyCode(code), std::nullopt) << code;
    for (const std::uint16_t code : {KEY_RESERVED, KEY_SYSRQ, KEY_PRINT, BTN_LEFT})
        EXPECT_EQ(virtualKeyCodeForLinuxKeyCode(code), std::nullopt) << code;
}

}  // namespace
}  // namespace garvish
