/*
 * Translates between virtual key codes and Linux key codes in both directions from one constant
 * table. Each lookup walks the rows from the top and returns the other half of the first match, or
 * nothing when the key has no row. No code appears twice on either side, so a key that translates
 * one way translates back to itself: 0 gives KEY_A, and KEY_A gives 0.
 */
#include "platform/linux/linux_key_codes.h"

#include <linux/input-event-codes.h>

#include <array>

namespace garvish {

namespace {

// By key position. Keys that only Japanese keyboards have are the codes their HID usages
// get on Linux (Yen, Ro, keypad comma; Eisu is HID LANG2, Kana HID LANG1).
constexpr std::array<VirtualKeyCodeEntry, 119> kTable{{
    // Letters
    {0, KEY_A},
    {1, KEY_S},
    {2, KEY_D},
    {3, KEY_F},
    {4, KEY_H},
    {5, KEY_G},
    {6, KEY_Z},
    {7, KEY_X},
    {8, KEY_C},
    {9, KEY_V},
    {11, KEY_B},
    {12, KEY_Q},
    {13, KEY_W},
    {14, KEY_E},
    {15, KEY_R},
    {16, KEY_Y},
    {17, KEY_T},
    {31, KEY_O},
    {32, KEY_U},
    {34, KEY_I},
    {35, KEY_P},
    {37, KEY_L},
    {38, KEY_J},
    {40, KEY_K},
    {45, KEY_N},
    {46, KEY_M},
    // Digits
    {18, KEY_1},
    {19, KEY_2},
    {20, KEY_3},
    {21, KEY_4},
    {22, KEY_6},
    {23, KEY_5},
    {25, KEY_9},
    {26, KEY_7},
    {28, KEY_8},
    {29, KEY_0},
    // Punctuation
    {24, KEY_EQUAL},
    {27, KEY_MINUS},
    {30, KEY_RIGHTBRACE},
    {33, KEY_LEFTBRACE},
    {39, KEY_APOSTROPHE},
    {41, KEY_SEMICOLON},
    {42, KEY_BACKSLASH},
    {43, KEY_COMMA},
    {44, KEY_SLASH},
    {47, KEY_DOT},
    {50, KEY_GRAVE},
    {94, KEY_RO},
    // Editing, navigation and media keys
    {36, KEY_ENTER},
    {48, KEY_TAB},
    {49, KEY_SPACE},
    {51, KEY_BACKSPACE},
    {53, KEY_ESC},
    {57, KEY_CAPSLOCK},
    {71, KEY_NUMLOCK},
    {72, KEY_VOLUMEUP},
    {73, KEY_VOLUMEDOWN},
    {76, KEY_KPENTER},
    {93, KEY_YEN},
    {102, KEY_HANJA},
    {104, KEY_HANGEUL},
    {115, KEY_HOME},
    {116, KEY_PAGEUP},
    {117, KEY_DELETE},
    {119, KEY_END},
    {121, KEY_PAGEDOWN},
    {123, KEY_LEFT},
    {124, KEY_RIGHT},
    {125, KEY_DOWN},
    {126, KEY_UP},
    {127, KEY_POWER},
    // Function keys
    {63, KEY_FN},
    {122, KEY_F1},
    {120, KEY_F2},
    {99, KEY_F3},
    {118, KEY_F4},
    {96, KEY_F5},
    {97, KEY_F6},
    {98, KEY_F7},
    {100, KEY_F8},
    {101, KEY_F9},
    {109, KEY_F10},
    {103, KEY_F11},
    {111, KEY_F12},
    {105, KEY_F13},
    {107, KEY_F14},
    {113, KEY_F15},
    {106, KEY_F16},
    {64, KEY_F17},
    {79, KEY_F18},
    {80, KEY_F19},
    {90, KEY_F20},
    // Modifiers (the command keys are the Super keys), the keypad, Menu and Insert
    {54, KEY_RIGHTMETA},
    {55, KEY_LEFTMETA},
    {56, KEY_LEFTSHIFT},
    {58, KEY_LEFTALT},
    {59, KEY_LEFTCTRL},
    {60, KEY_RIGHTSHIFT},
    {61, KEY_RIGHTALT},
    {62, KEY_RIGHTCTRL},
    {65, KEY_KPDOT},
    {67, KEY_KPASTERISK},
    {69, KEY_KPPLUS},
    {75, KEY_KPSLASH},
    {78, KEY_KPMINUS},
    {81, KEY_KPEQUAL},
    {82, KEY_KP0},
    {83, KEY_KP1},
    {84, KEY_KP2},
    {85, KEY_KP3},
    {86, KEY_KP4},
    {87, KEY_KP5},
    {88, KEY_KP6},
    {89, KEY_KP7},
    {91, KEY_KP8},
    {92, KEY_KP9},
    {95, KEY_KPJPCOMMA},
    {110, KEY_COMPOSE},
    {114, KEY_INSERT},
}};

}  // namespace

// The table has static storage, so the span stays valid for the whole run. Rows are grouped by
// kind of key, not sorted by code (36 comes after 94), so a binary search over them would fail.
std::span<const VirtualKeyCodeEntry> virtualKeyCodeTable() { return kTable; }

// The virtual codes have gaps: 10 and 52, for example, have no row and give nullopt. Left and
// right modifiers stay apart, as 56 gives KEY_LEFTSHIFT and 60 gives KEY_RIGHTSHIFT.
std::optional<std::uint16_t> linuxKeyCodeForVirtualKeyCode(std::uint16_t virtualKeyCode) {
    for (const auto& entry : kTable)
        if (entry.virtualKeyCode == virtualKeyCode) return entry.linuxKeyCode;
    return std::nullopt;
}

// A result of 0 is a real key, the one for KEY_A, so callers must test whether the optional holds
// a value, not whether the value is zero. The array's size must equal its number of rows: a larger
// size would append {0, 0} rows, and Linux code 0 would then translate to that same key.
std::optional<std::uint16_t> virtualKeyCodeForLinuxKeyCode(std::uint16_t linuxKeyCode) {
    for (const auto& entry : kTable)
        if (entry.linuxKeyCode == linuxKeyCode) return entry.virtualKeyCode;
    return std::nullopt;
}

}  // namespace garvish
