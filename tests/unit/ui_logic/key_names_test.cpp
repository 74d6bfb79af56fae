/*
 * Checks the text shown for a virtual key code: a fixed name, a translated name, or a hexadecimal
 * fallback for codes without one. Each test first installs its own string table, because the
 * displayed names depend on a global one. The last test ties the names to the key table and to the
 * Linux key names, so that a key added there without a name is noticed.
 */
#include "ui_logic/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/localized_strings.h"
#include "keys/key_table.h"
#include "platform/linux/uinput/linux_key_names.h"

namespace garvish {
namespace {

// Installs a string table for one test and puts the previous one back.
class ScopedStringTable {
public:
    // The constructor swaps the global table and the destructor swaps it back, so the object must
    // be a named local; a temporary would restore the old table at the end of its own statement.
    explicit ScopedStringTable(std::unordered_map<std::string, std::string> entries)
        : previous_(setStringTable(std::make_shared<MapStringTable>(std::move(entries)))) {}
    ~ScopedStringTable() { setStringTable(previous_); }

private:
    std::shared_ptr<const StringTable> previous_;
};

TEST(KeyNames, NamesByPositionAndTheFallbackFormat) {
    const ScopedStringTable table({});
    // The fallback writes the code in lowercase hexadecimal without padding, so 10 becomes "key
    // 0xa". 0xFFFF, which stands for no key, has an empty name. With an empty table the translated
    // and untranslated names must agree.
    const struct {
        std::uint16_t code;
        std::string name;
    } cases[] = {
        {0, "A"},
        {1, "S"},
        {22, "6"},
        {23, "5"},
        {42, "\\"},
        {50, "`"},
        {94, "_"},
        {36, "\u21A9"},
        {49, "\u2423"},
        {51, "\u232B"},
        {72, "\U0001F50A"},
        {102, "\u82F1\u6570"},
        {104, "\u304B\u306A"},
        {127, "\u233D"},
        {63, "Fn"},
        {122, "F1"},
        {90, "F20"},
        {56, "Left \u21E7"},
        {54, "Right \u2318"},
        {95, "Key Pad ,"},
        {110, "Menu"},
        {114, "Insert"},
        // The unnamed codes below 128, and codes above it.
        {10, "key 0xa"},
        {52, "key 0x34"},
        {112, "key 0x70"},
        {128, "key 0x80"},
        {0xFFFE, "key 0xfffe"},
        {0xFFFF, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayNameForKeyCode(c.code), c.name) << "code " << c.code;
        EXPECT_EQ(untranslatedDisplayNameForKeyCode(c.code), c.name) << "code " << c.code;
    }
}

TEST(KeyNames, ExactlyTheNineUnnamedCodesBelow128UseTheFormat) {
    const ScopedStringTable table({});
    std::set<int> unnamed;
    for (int code = 0; code < 128; ++code) {
        const std::string name = displayNameForKeyCode(static_cast<std::uint16_t>(code));
        EXPECT_FALSE(name.empty()) << code;
        // rfind with position 0 tests for a prefix only.
        if (name.rfind("key 0x", 0) == 0) unnamed.insert(code);
    }
    EXPECT_EQ(unnamed, (std::set<int>{10, 52, 66, 68, 70, 74, 77, 108, 112}));
}

TEST(KeyNames, LocalizableNamesAndTheFormatGoThroughTheStringTable) {
    // The entry for "A" must have no effect, as letter names are not looked up. The format itself
    // is a table key: 128 is 0x80, which gives "Taste 0x80".
    const ScopedStringTable table({{"Left \u21E7", "Umschalt links"},
                                   {"Insert", "Einfg"},
                                   {"A", "must not be translated"},
                                   {"key 0x%x", "Taste 0x%x"}});
    EXPECT_EQ(displayNameForKeyCode(56), "Umschalt links");
    EXPECT_EQ(displayNameForKeyCode(114), "Einfg");
    EXPECT_EQ(displayNameForKeyCode(0), "A");
    EXPECT_EQ(displayNameForKeyCode(128), "Taste 0x80");
    // Tools read the names with no translation.
    EXPECT_EQ(untranslatedDisplayNameForKeyCode(56), "Left \u21E7");
    EXPECT_EQ(untranslatedDisplayNameForKeyCode(128), "key 0x80");
}

TEST(KeyNames, AFormatTranslationWithOtherConversionsIsNotTrusted) {
    // The translated format asks for more than the single number on offer, so the untranslated
    // format is used instead.
    const ScopedStringTable table(
        std::unordered_map<std::string, std::string>{{"key 0x%x", "%s %n %x"}});
    EXPECT_EQ(displayNameForKeyCode(0x1234), "key 0x1234");
}

TEST(KeyNames, EveryKeyOfTheKeyTableHasANameAndALinuxName) {
    const ScopedStringTable table({});
    for (const auto& entry : virtualKeyCodeTable()) {
        EXPECT_LT(entry.virtualKeyCode, 128);
        EXPECT_EQ(displayNameForKeyCode(entry.virtualKeyCode).rfind("key 0x", 0), std::string::npos)
            << entry.virtualKeyCode;
        const auto name = linuxKeyName(entry.linuxKeyCode);
        // ASSERT stops the test here, since the next line dereferences the name.
        ASSERT_TRUE(name.has_value()) << entry.linuxKeyCode;
        EXPECT_EQ(name->rfind("KEY_", 0), 0u);
    }
    EXPECT_EQ(linuxKeyName(30), std::optional<std::string_view>("KEY_A"));
    EXPECT_FALSE(linuxKeyName(0).has_value());
}

}  // namespace
}  // namespace garvish
