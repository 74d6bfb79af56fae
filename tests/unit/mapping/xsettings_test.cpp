#include "platform/linux/xsettings.h"

#include <gtest/gtest.h>

#include <string>

namespace garvish {
namespace {

// Builds an _XSETTINGS_SETTINGS property, one setting at a time.
class SettingsBuilder {
public:
    explicit SettingsBuilder(bool bigEndian) : big_(bigEndian) {
        bytes_ = {static_cast<std::uint8_t>(big_ ? 1 : 0), 0, 0, 0};
        card(4, 7);  // serial
        card(4, 0);  // count, patched as settings are added
    }
    SettingsBuilder& integer(const std::string& name, std::int32_t value) {
        header(0, name);
        card(4, static_cast<std::uint32_t>(value));
        return *this;
    }
    SettingsBuilder& string(const std::string& name, const std::string& value) {
        header(1, name);
        card(4, value.size());
        bytes_.insert(bytes_.end(), value.begin(), value.end());
        pad(value.size());
        return *this;
    }
    SettingsBuilder& colour(const std::string& name) {
        header(2, name);
        for (int i = 0; i < 4; ++i) card(2, 0xffff);
        return *this;
    }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    void header(std::uint8_t type, const std::string& name) {
        ++count_;
        patchCount();
        bytes_.push_back(type);
        bytes_.push_back(0);
        card(2, name.size());
        bytes_.insert(bytes_.end(), name.begin(), name.end());
        pad(name.size());
        card(4, 1);  // last change serial
    }
    void card(int width, std::uint32_t value) {
        for (int i = 0; i < width; ++i) {
            const int shift = big_ ? 8 * (width - 1 - i) : 8 * i;
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    void pad(std::size_t length) { bytes_.resize(bytes_.size() + (4 - length % 4) % 4, 0); }
    void patchCount() {
        for (int i = 0; i < 4; ++i) {
            const int shift = big_ ? 8 * (3 - i) : 8 * i;
            bytes_[8 + i] = static_cast<std::uint8_t>(count_ >> shift);
        }
    }

    bool big_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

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
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + length);
        EXPECT_EQ(xsettingsInteger(cut, "Net/DoubleClickTime"), std::nullopt) << length;
    }
    auto badOrder = whole;
    badOrder[0] = 7;
    EXPECT_EQ(xsettingsInteger(badOrder, "Net/DoubleClickTime"), std::nullopt);

    auto hugeString = whole;
    hugeString[12 + 4 + 16 + 4] = 0xff;  // the theme name's value length
    hugeString[12 + 4 + 16 + 4 + 3] = 0xff;
    EXPECT_EQ(xsettingsInteger(hugeString, "Net/DoubleClickTime"), std::nullopt);

    auto unknownType = whole;
    unknownType[12] = 9;
    EXPECT_EQ(xsettingsInteger(unknownType, "Net/DoubleClickTime"), std::nullopt);
}

}  // namespace
}  // namespace garvish
