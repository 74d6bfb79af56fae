/*
 * Finds the virtual key code for a key event, from the scan code if there is one and otherwise
 * from the typed character. The two are not combined: a scan code that leads to no key code ends
 * the search without a look at the text.
 */
#include "ui_logic/key_event.h"

#include "keys/key_table.h"

namespace garvish {

namespace {

// X11 and Wayland number keys 8 above the kernel's key codes.
constexpr std::uint32_t kScanCodeOffset = 8;

// Several characters may share a code: '1' and '!' both give 18.
struct CharacterKey {
    char character;
    std::uint16_t virtualKeyCode;
};

// Where a US keyboard has each printable character and the control characters that keys
// type; for events that carry no scan code.
constexpr CharacterKey kCharacters[] = {
    {'a', 0},   {'s', 1},  {'d', 2},   {'f', 3},     {'h', 4},   {'g', 5},  {'z', 6},   {'x', 7},
    {'c', 8},   {'v', 9},  {'b', 11},  {'q', 12},    {'w', 13},  {'e', 14}, {'r', 15},  {'y', 16},
    {'t', 17},  {'o', 31}, {'u', 32},  {'i', 34},    {'p', 35},  {'l', 37}, {'j', 38},  {'k', 40},
    {'n', 45},  {'m', 46}, {'A', 0},   {'S', 1},     {'D', 2},   {'F', 3},  {'H', 4},   {'G', 5},
    {'Z', 6},   {'X', 7},  {'C', 8},   {'V', 9},     {'B', 11},  {'Q', 12}, {'W', 13},  {'E', 14},
    {'R', 15},  {'Y', 16}, {'T', 17},  {'O', 31},    {'U', 32},  {'I', 34}, {'P', 35},  {'L', 37},
    {'J', 38},  {'K', 40}, {'N', 45},  {'M', 46},    {'1', 18},  {'2', 19}, {'3', 20},  {'4', 21},
    {'6', 22},  {'5', 23}, {'9', 25},  {'7', 26},    {'8', 28},  {'0', 29}, {'!', 18},  {'@', 19},
    {'#', 20},  {'$', 21}, {'^', 22},  {'%', 23},    {'(', 25},  {'&', 26}, {'*', 28},  {')', 29},
    {'=', 24},  {'+', 24}, {'-', 27},  {'_', 27},    {']', 30},  {'}', 30}, {'[', 33},  {'{', 33},
    {'\'', 39}, {'"', 39}, {';', 41},  {':', 41},    {'\\', 42}, {'|', 42}, {',', 43},  {'<', 43},
    {'/', 44},  {'?', 44}, {'.', 47},  {'>', 47},    {'`', 50},  {'~', 50}, {'\r', 36}, {'\n', 36},
    {'\t', 48}, {' ', 49}, {'\b', 51}, {'\x1b', 53},
};

}  // namespace

std::optional<std::uint16_t> virtualKeyCodeForKeyEvent(const KeyEventInfo& event) {
    if (event.nativeScanCode != 0) {
        // Below 8 the unsigned subtraction would wrap, and above 65543 the cast would cut off high
        // bits. Scan code 38 passes and is looked up as 30.
        if (event.nativeScanCode < kScanCodeOffset ||
            event.nativeScanCode - kScanCodeOffset > 0xFFFF) {
            return std::nullopt;
        }
        return virtualKeyCodeForLinuxKeyCode(
            static_cast<std::uint16_t>(event.nativeScanCode - kScanCodeOffset));
    }
    // The size is in bytes, so a character outside ASCII, which takes at least two in UTF-8, finds
    // nothing, as does empty text.
    if (event.text.size() != 1) return std::nullopt;
    for (const auto& entry : kCharacters)
        if (entry.character == event.text[0]) return entry.virtualKeyCode;
    return std::nullopt;
}

bool isModifierKeyCode(std::uint16_t virtualKeyCode) {
    // The range 54 to 62 holds nine codes; leaving out 57 gives the eight modifiers.
    return virtualKeyCode >= 54 && virtualKeyCode <= 62 && virtualKeyCode != 57;
}

}  // namespace garvish
