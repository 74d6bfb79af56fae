#include "keys/key_table.h"

#include <array>

namespace garvish {

namespace {

// By key position. Keys that only Japanese keyboards have are the codes their HID usages
// get on Linux (Yen, Ro, keypad comma; Eisu is HID LANG2, Kana HID LANG1).
constexpr std::array<VirtualKeyCodeEntry, 119> kTable{{
    // Letters
    {0, 30},  // KEY_A
    {1, 31},  // KEY_S
    {2, 32},  // KEY_D
    {3, 33},  // KEY_F
    {4, 35},  // KEY_H
    {5, 34},  // KEY_G
    {6, 44},  // KEY_Z
    {7, 45},  // KEY_X
    {8, 46},  // KEY_C
    {9, 47},  // KEY_V
    {11, 48},  // KEY_B
    {12, 16},  // KEY_Q
    {13, 17},  // KEY_W
    {14, 18},  // KEY_E
    {15, 19},  // KEY_R
    {16, 21},  // KEY_Y
    {17, 20},  // KEY_T
    {31, 24},  // KEY_O
    {32, 22},  // KEY_U
    {34, 23},  // KEY_I
    {35, 25},  // KEY_P
    {37, 38},  // KEY_L
    {38, 36},  // KEY_J
    {40, 37},  // KEY_K
    {45, 49},  // KEY_N
    {46, 50},  // KEY_M
    // Digits
    {18, 2},  // KEY_1
    {19, 3},  // KEY_2
    {20, 4},  // KEY_3
    {21, 5},  // KEY_4
    {22, 7},  // KEY_6
    {23, 6},  // KEY_5
    {25, 10},  // KEY_9
    {26, 8},  // KEY_7
    {28, 9},  // KEY_8
    {29, 11},  // KEY_0
    // Punctuation
    {24, 13},  // KEY_EQUAL
    {27, 12},  // KEY_MINUS
    {30, 27},  // KEY_RIGHTBRACE
    {33, 26},  // KEY_LEFTBRACE
    {39, 40},  // KEY_APOSTROPHE
    {41, 39},  // KEY_SEMICOLON
    {42, 43},  // KEY_BACKSLASH
    {43, 51},  // KEY_COMMA
    {44, 53},  // KEY_SLASH
    {47, 52},  // KEY_DOT
    {50, 41},  // KEY_GRAVE
    {94, 89},  // KEY_RO
    // Editing, navigation and media keys
    {36, 28},  // KEY_ENTER
    {48, 15},  // KEY_TAB
    {49, 57},  // KEY_SPACE
    {51, 14},  // KEY_BACKSPACE
    {53, 1},  // KEY_ESC
    {57, 58},  // KEY_CAPSLOCK
    {71, 69},  // KEY_NUMLOCK
    {72, 115},  // KEY_VOLUMEUP
    {73, 114},  // KEY_VOLUMEDOWN
    {76, 96},  // KEY_KPENTER
    {93, 124},  // KEY_YEN
    {102, 123},  // KEY_HANJA
    {104, 122},  // KEY_HANGEUL
    {115, 102},  // KEY_HOME
    {116, 104},  // KEY_PAGEUP
    {117, 111},  // KEY_DELETE
    {119, 107},  // KEY_END
    {121, 109},  // KEY_PAGEDOWN
    {123, 105},  // KEY_LEFT
    {124, 106},  // KEY_RIGHT
    {125, 108},  // KEY_DOWN
    {126, 103},  // KEY_UP
    {127, 116},  // KEY_POWER
    // Function keys
    {63, 464},  // KEY_FN
    {122, 59},  // KEY_F1
    {120, 60},  // KEY_F2
    {99, 61},  // KEY_F3
    {118, 62},  // KEY_F4
    {96, 63},  // KEY_F5
    {97, 64},  // KEY_F6
    {98, 65},  // KEY_F7
    {100, 66},  // KEY_F8
    {101, 67},  // KEY_F9
    {109, 68},  // KEY_F10
    {103, 87},  // KEY_F11
    {111, 88},  // KEY_F12
    {105, 183},  // KEY_F13
    {107, 184},  // KEY_F14
    {113, 185},  // KEY_F15
    {106, 186},  // KEY_F16
    {64, 187},  // KEY_F17
    {79, 188},  // KEY_F18
    {80, 189},  // KEY_F19
    {90, 190},  // KEY_F20
    // Modifiers (the command keys are the Super keys), the keypad, Menu and Insert
    {54, 126},  // KEY_RIGHTMETA
    {55, 125},  // KEY_LEFTMETA
    {56, 42},  // KEY_LEFTSHIFT
    {58, 56},  // KEY_LEFTALT
    {59, 29},  // KEY_LEFTCTRL
    {60, 54},  // KEY_RIGHTSHIFT
    {61, 100},  // KEY_RIGHTALT
    {62, 97},  // KEY_RIGHTCTRL
    {65, 83},  // KEY_KPDOT
    {67, 55},  // KEY_KPASTERISK
    {69, 78},  // KEY_KPPLUS
    {75, 98},  // KEY_KPSLASH
    {78, 74},  // KEY_KPMINUS
    {81, 117},  // KEY_KPEQUAL
    {82, 82},  // KEY_KP0
    {83, 79},  // KEY_KP1
    {84, 80},  // KEY_KP2
    {85, 81},  // KEY_KP3
    {86, 75},  // KEY_KP4
    {87, 76},  // KEY_KP5
    {88, 77},  // KEY_KP6
    {89, 71},  // KEY_KP7
    {91, 72},  // KEY_KP8
    {92, 73},  // KEY_KP9
    {95, 95},  // KEY_KPJPCOMMA
    {110, 127},  // KEY_COMPOSE
    {114, 110},  // KEY_INSERT
}};

}  // namespace

std::span<const VirtualKeyCodeEntry> virtualKeyCodeTable() { return kTable; }

std::optional<std::uint16_t> linuxKeyCodeForVirtualKeyCode(std::uint16_t virtualKeyCode) {
    for (const auto& entry : kTable)
        if (entry.virtualKeyCode == virtualKeyCode) return entry.linuxKeyCode;
    return std::nullopt;
}

std::optional<std::uint16_t> virtualKeyCodeForLinuxKeyCode(std::uint16_t linuxKeyCode) {
    for (const auto& entry : kTable)
        if (entry.linuxKeyCode == linuxKeyCode) return entry.virtualKeyCode;
    return std::nullopt;
}

}  // namespace garvish
