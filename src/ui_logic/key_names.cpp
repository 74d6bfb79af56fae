/*
 * Turns a virtual key code into a short text by looking it up in a 128-entry table and, for a code
 * the table leaves unnamed, by putting the code in hexadecimal into a format. Both public
 * functions run through nameForKeyCode and differ only in the flag that lets marked names and the
 * format pass through the string table. The table is constant, so a lookup changes nothing here
 * and calls may come in any order.
 */
#include "ui_logic/key_names.h"

#include <array>
#include <string_view>

#include "foundation/format.h"
#include "foundation/localized_strings.h"

namespace garvish {

namespace {

// The name points at a string literal, which lives as long as the program, so entries own nothing
// and can be built at compile time.
struct KeyName {
    const char* name;  // nullptr: no name
    bool localizable;  // looked up in the string table
};

constexpr KeyName plain(const char* name) { return {name, false}; }
// The text serves both as the untranslated name and as the string-table key, so changing its
// spelling also changes which translation is looked up.
constexpr KeyName localizable(const char* name) { return {name, true}; }

// Virtual key codes 0 to 127 by position. Codes without a name fall back to "key 0x%x".
constexpr std::array<KeyName, 128> makeTable() {
    // The empty braces set each name to nullptr, so a code not assigned below, such as 10 or 52,
    // stays unnamed.
    std::array<KeyName, 128> t{};
    // Letters
    t[0] = plain("A");
    t[1] = plain("S");
    t[2] = plain("D");
    t[3] = plain("F");
    t[4] = plain("H");
    t[5] = plain("G");
    t[6] = plain("Z");
    t[7] = plain("X");
    t[8] = plain("C");
    t[9] = plain("V");
    t[11] = plain("B");
    t[12] = plain("Q");
    t[13] = plain("W");
    t[14] = plain("E");
    t[15] = plain("R");
    t[16] = plain("Y");
    t[17] = plain("T");
    t[31] = plain("O");
    t[32] = plain("U");
    t[34] = plain("I");
    t[35] = plain("P");
    t[37] = plain("L");
    t[38] = plain("J");
    t[40] = plain("K");
    t[45] = plain("N");
    t[46] = plain("M");
    // Digits
    t[18] = plain("1");
    t[19] = plain("2");
    t[20] = plain("3");
    t[21] = plain("4");
    // The codes do not rise with the digits: 22 is "6" and 23 is "5", so a digit's code cannot be
    // computed from its value.
    t[22] = plain("6");
    t[23] = plain("5");
    t[25] = plain("9");
    t[26] = plain("7");
    t[28] = plain("8");
    t[29] = plain("0");
    // Punctuation
    t[24] = plain("=");
    t[27] = plain("-");
    t[30] = plain("]");
    t[33] = plain("[");
    t[39] = plain("'");
    t[41] = plain(";");
    t[42] = plain("\\");
    t[43] = plain(",");
    t[44] = plain("/");
    t[47] = plain(".");
    t[50] = plain("`");
    t[94] = plain("_");
    // Symbols
    t[36] = plain("\u21A9");
    t[48] = plain("\u21E5");
    // A visible mark, because a real blank would make the field look empty.
    t[49] = plain("\u2423");
    t[51] = plain("\u232B");
    t[53] = plain("\u238B");
    t[57] = plain("\u21EA");
    t[71] = plain("\u2327");
    t[72] = plain("\U0001F50A");
    t[73] = plain("\U0001F509");
    t[76] = plain("\u2324");
    t[93] = plain("\u00A5");
    t[102] = plain("\u82F1\u6570");
    t[104] = plain("\u304B\u306A");
    t[115] = plain("\u2196");
    t[116] = plain("\u21DE");
    t[117] = plain("\u2326");
    t[119] = plain("\u2198");
    t[121] = plain("\u21DF");
    t[123] = plain("\u2190");
    t[124] = plain("\u2192");
    t[125] = plain("\u2193");
    t[126] = plain("\u2191");
    t[127] = plain("\u233D");
    // Function keys
    t[63] = plain("Fn");
    // Function key codes follow no order either: F1 is 122 but F2 is 120.
    t[122] = plain("F1");
    t[120] = plain("F2");
    t[99] = plain("F3");
    t[118] = plain("F4");
    t[96] = plain("F5");
    t[97] = plain("F6");
    t[98] = plain("F7");
    t[100] = plain("F8");
    t[101] = plain("F9");
    t[109] = plain("F10");
    t[103] = plain("F11");
    t[111] = plain("F12");
    t[105] = plain("F13");
    t[107] = plain("F14");
    t[113] = plain("F15");
    t[106] = plain("F16");
    t[64] = plain("F17");
    t[79] = plain("F18");
    t[80] = plain("F19");
    t[90] = plain("F20");
    // Names that read differently in other languages
    t[54] = localizable("Right \u2318");
    t[55] = localizable("Left \u2318");
    t[56] = localizable("Left \u21E7");
    t[58] = localizable("Left \u2325");
    t[59] = localizable("Left \u2303");
    t[60] = localizable("Right \u21E7");
    t[61] = localizable("Right \u2325");
    t[62] = localizable("Right \u2303");
    t[65] = localizable("Key Pad .");
    t[67] = localizable("Key Pad *");
    t[69] = localizable("Key Pad +");
    t[75] = localizable("Key Pad /");
    t[78] = localizable("Key Pad -");
    t[81] = localizable("Key Pad =");
    t[82] = localizable("Key Pad 0");
    t[83] = localizable("Key Pad 1");
    t[84] = localizable("Key Pad 2");
    t[85] = localizable("Key Pad 3");
    t[86] = localizable("Key Pad 4");
    t[87] = localizable("Key Pad 5");
    t[88] = localizable("Key Pad 6");
    t[89] = localizable("Key Pad 7");
    // The keypad run is broken here: 89 is 7 and 91 is 8, because 90 is F20.
    t[91] = localizable("Key Pad 8");
    t[92] = localizable("Key Pad 9");
    t[95] = localizable("Key Pad ,");
    t[110] = localizable("Menu");
    t[114] = localizable("Insert");
    return t;
}

// Being constexpr, the table is filled by the compiler, so an index of 128 or more in makeTable
// fails to compile instead of writing out of bounds.
constexpr std::array<KeyName, 128> kNames = makeTable();

std::string nameForKeyCode(std::uint16_t keyCode, bool translate) {
    // Tested first, since 0xFFFF lies outside the table and would otherwise be shown as "key
    // 0xffff".
    if (keyCode == kNoKeyCode) return {};
    // The range test must precede the array access: code 200 stops at it, while code 10 passes it
    // and stops at the null name. Both go on to the hexadecimal format.
    if (keyCode < kNames.size() && kNames[keyCode].name != nullptr) {
        const KeyName& entry = kNames[keyCode];
        if (entry.localizable && translate) return localizedString(entry.name);
        return entry.name;
    }
    // The format comes from the string table; a translation must keep exactly one %x.
    // Filling a translated format with printf would let a bad entry read arbitrary
    // arguments, so the one conversion is replaced by hand.
    const std::string format = translate ? localizedString("key 0x%x") : "key 0x%x";
    const std::string hex = formatString("%x", static_cast<unsigned>(keyCode));
    const auto at = format.find("%x");
    // Accepts a format only if its first '%' begins "%x" and no other '%' follows. "%d %x" fails
    // because the first '%' comes earlier, "0x%x %s" because one comes later, and "%02x" because
    // it has no "%x". Each gets the built-in English text.
    if (at == std::string::npos || format.find('%', at + 2) != std::string::npos ||
        format.find('%') != at) {
        return "key 0x" + hex;
    }
    // For "key 0x%x" and code 200, at is 6: "key 0x" + "c8" + the empty rest. The last substr may
    // start exactly at the end of the string.
    return format.substr(0, at) + hex + format.substr(at + 2);
}

}  // namespace

std::string displayNameForKeyCode(std::uint16_t keyCode) { return nameForKeyCode(keyCode, true); }

std::string untranslatedDisplayNameForKeyCode(std::uint16_t keyCode) {
    return nameForKeyCode(keyCode, false);
}

}  // namespace garvish
