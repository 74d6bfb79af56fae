/*
 * Checks the lookup of integers in XSETTINGS data, with properties made by SettingsBuilder. The
 * first test reads intact data in both byte orders. The second damages one good property in
 * several ways and expects no value each time; the wanted setting lies last there, so a reader has
 * to get past another entry first.
 */
#include "platform/linux/x11/xsettings.h"

#include <gtest/gtest.h>

#include <string>

#include "xsettings_builder.h"

namespace garvish {
namespace {

TEST(XSettings, FindTheDoubleClickTimeAmongOtherSettingsInEitherByteOrder) {
    for (const bool big : {false, true}) {
        const auto data = SettingsBuilder(big)
                              .string("Net/ThemeName", "Adwaita")
                              .colour("Gtk/Colour")
                              .integer("Net/DoubleClickTime", 400)
                              .integer("Net/DndDragThreshold", 8)
                              .bytes();
        EXPECT_EQ(xsettingsInteger(data, "Net/DoubleClickTime"), 400) << big;
        EXPECT_EQ(xsettingsInteger(data, "Net/DndDragThreshold"), 8) << big;
        EXPECT_EQ(xsettingsInteger(data, "Net/CursorBlinkTime"), std::nullopt) << big;
        EXPECT_EQ(xsettingsInteger(data, "Net/ThemeName"), std::nullopt) << big;
    }
}

TEST(XSettings, AnswerNothingForDataCutShortOrMalformedAnywhere) {
    const auto whole = SettingsBuilder(false)
                           .string("Net/ThemeName", "Adwaita")
                           .integer("Net/DoubleClickTime", 250)
                           .bytes();
    ASSERT_EQ(xsettingsInteger(whole, "Net/DoubleClickTime"), 250);
    // The whole is 80 bytes and ends with the value, so even 79 bytes, which lack just a zero high
    // byte of 250, must give nothing.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + length);
        EXPECT_EQ(xsettingsInteger(cut, "Net/DoubleClickTime"), std::nullopt) << length;
    }
    auto badOrder = whole;
    badOrder[0] = 7;
    EXPECT_EQ(xsettingsInteger(badOrder, "Net/DoubleClickTime"), std::nullopt);

    auto hugeString = whole;
    // Offset 36 is the header (12), type and name length (4), the padded 13-letter name (16) and
    // the serial (4).
    hugeString[12 + 4 + 16 + 4] = 0xff;  // the theme name's value length
    // The little-endian length is now 0xff0000ff, far beyond the data.
    hugeString[12 + 4 + 16 + 4 + 3] = 0xff;
    EXPECT_EQ(xsettingsInteger(hugeString, "Net/DoubleClickTime"), std::nullopt);

    auto unknownType = whole;
    unknownType[12] = 9;
    EXPECT_EQ(xsettingsInteger(unknownType, "Net/DoubleClickTime"), std::nullopt);
}

}  // namespace
}  // namespace garvish
