/*
 * Exercises the rules of a field that captures a key code, without a real widget. Key presses,
 * releases, clicks and typed text go in as plain values; the outcome is read from the field's code
 * and text, the fake focus and the calls recorded by the delegate. There are two ways to enter a
 * code: pressing a key while the field is focused, or typing a hexadecimal number after a click
 * with super held. Taking the focus through the fake does not notify the field, so tests call
 * focusIn and focusOut themselves.
 */
#include "ui_logic/key_input_field_rules.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "foundation/localized_strings.h"

namespace garvish {
namespace {

class FakeFocus final : public KeyInputFieldFocus {
public:
    bool hasFocus() const override { return focused; }
    void takeFocus() override { focused = true; }
    void giveUpFocus() override { focused = false; }
    bool focused = false;
};

class RecordingDelegate final : public GXKeyInputFieldDelegate {
public:
    void keyInputFieldDidChangeKey(KeyInputFieldRules&, std::uint16_t keyCode) override {
        calls.push_back("change " + std::to_string(keyCode));
    }
    void keyInputFieldDidClear(KeyInputFieldRules&) override { calls.push_back("clear"); }
    std::vector<std::string> calls;
};

// A key as X11 reports it: the Linux key code + 8.
KeyEventInfo key(std::uint16_t linuxKeyCode, KeyModifiers modifiers = {}, bool repeat = false) {
    KeyEventInfo event;
    event.nativeScanCode = linuxKeyCode + 8u;
    event.modifiers = modifiers;
    event.autoRepeat = repeat;
    return event;
}

KeyModifiers shift() { return {.shift = true}; }
KeyModifiers super() { return {.super = true}; }
KeyModifiers alt() { return {.alt = true}; }
KeyModifiers control() { return {.control = true}; }

class KeyInputFieldRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty table leaves texts untranslated, so the expected strings can be the English
        // ones. The table is global, so the previous one is kept and TearDown puts it back for
        // other tests.
        previous_ = setStringTable(std::make_shared<MapStringTable>());
        field.setDelegate(delegate);
    }
    void TearDown() override { setStringTable(previous_); }

    // Focused and waiting for a key, as after a click.
    void focusField() {
        // A click toggles the focus, so this helper needs an unfocused field; on a focused one the
        // click would give the focus up and the assertion would fail.
        field.mousePress({});
        ASSERT_TRUE(focus->focused);
        field.focusIn();
    }

    std::shared_ptr<FakeFocus> focus = std::make_shared<FakeFocus>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Declared after focus because members are initialised in order and the field is built from
    // it.
    KeyInputFieldRules field{focus};

private:
    std::shared_ptr<const StringTable> previous_;
};

// Code 0 is a real key, A, so hasKeyCode is true from the start although nothing is displayed yet.
// Having no key is a separate state, reached by clear(), which also informs the delegate.
TEST_F(KeyInputFieldRulesTest, StartsWithCodeZeroAndAnEmptyDisplay) {
    EXPECT_EQ(field.keyCode(), 0);
    EXPECT_TRUE(field.hasKeyCode());
    EXPECT_EQ(field.text(), "");
    field.clear();
    EXPECT_FALSE(field.hasKeyCode());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"clear"});
}

TEST_F(KeyInputFieldRulesTest, KeyPressesAsTable) {
    // Command and option stop a key from being captured, while shift and control are ignored and
    // the bare key is taken. Together with delete, command or option clears the field instead,
    // leaving 0xFFFF, the code for no key. The scan code decides first: KEY_Y is 21, arrives as 29
    // and gives 16, whatever the character says. Only a scan code of 0 lets the character count.
    const struct {
        const char* name;
        KeyEventInfo event;
        std::vector<std::string> calls;
        std::uint16_t keyCode;  // after the event; the field started at 0x7 ("X")
        std::string text;
    } cases[] = {
        {"A", key(KEY_A), {"change 0"}, 0, "A"},
        {"shift-A takes the key alone", key(KEY_A, shift()), {"change 0"}, 0, "A"},
        {"control-Q", key(KEY_Q, control()), {"change 12"}, 12, "Q"},
        {"command-A captures nothing", key(KEY_A, super()), {}, 7, "X"},
        {"option-A captures nothing", key(KEY_A, alt()), {}, 7, "X"},
        {"delete alone", key(KEY_BACKSPACE), {"change 51"}, 51, "\u232B"},
        {"command-delete clears", key(KEY_BACKSPACE, super()), {"clear"}, 0xFFFF, ""},
        {"option-delete clears", key(KEY_BACKSPACE, alt()), {"clear"}, 0xFFFF, ""},
        {"tab is a key", key(KEY_TAB), {"change 48"}, 48, "\u21E5"},
        {"escape is a key", key(KEY_ESC), {"change 53"}, 53, "\u238B"},
        {"a key with no virtual code", key(KEY_PRINT), {}, 7, "X"},
        // Synthetic events without a scan code fall back to the character.
        {"character fallback", KeyEventInfo{0, "m", {}, false}, {"change 46"}, 46, "M"},
        {"unknown character", KeyEventInfo{0, "\xc3\xa9", {}, false}, {}, 7, "X"},
        // The scan code wins over the character (a German layout types z on Y's position).
        {"position, not character",
         KeyEventInfo{KEY_Y + 8u, "z", {}, false},
         {"change 16"},
         16,
         "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The calls are emptied before setKeyCode, so rows that expect no calls also show that
        // setting a code from the program does not reach the delegate.
        delegate->calls.clear();
        field.setKeyCode(7);
        focusField();
        // The press is reported as handled even when nothing is captured.
        EXPECT_TRUE(field.keyPress(c.event));
        EXPECT_EQ(delegate->calls, c.calls);
        EXPECT_EQ(field.keyCode(), c.keyCode);
        EXPECT_EQ(field.text(), c.text);
        // Every press that is not a repeat gives up the focus.
        EXPECT_FALSE(focus->focused);
    }
}

TEST_F(KeyInputFieldRulesTest, RepeatsAreIgnoredCompletely) {
    focusField();
    field.keyPress(key(KEY_A));
    // The first press gave the focus up, so the field has to be focused again before the repeats.
    // Had either repeat been handled like a press, the focus would be gone or a second call
    // recorded.
    focusField();
    field.keyPress(key(KEY_A, {}, true));
    field.keyPress(key(KEY_A, {}, true));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"change 0"});
    EXPECT_TRUE(focus->focused);
}

TEST_F(KeyInputFieldRulesTest, LoneModifiersAreTakenOnRelease) {
    focusField();
    // Left shift: the press keeps the focus and captures nothing; the release captures 56.
    EXPECT_TRUE(field.keyPress(key(KEY_LEFTSHIFT, shift())));
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(field.keyRelease(key(KEY_LEFTSHIFT)));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"change 56"});
    EXPECT_EQ(field.text(), "Left \u21E7");
    // Unlike an ordinary key press, capturing a modifier on release leaves the focus in place, so
    // the next sequences need no new click.
    EXPECT_TRUE(focus->focused);

    // Shift held, control pressed and released: nothing until both are up, then the last.
    delegate->calls.clear();
    field.keyPress(key(KEY_LEFTSHIFT, shift()));
    field.keyPress(key(KEY_LEFTCTRL, {.shift = true, .control = true}));
    // Shift is still down in this event's modifiers, so releasing control captures nothing. The
    // later shift release has no modifiers left and yields 56, the key released last.
    field.keyRelease(key(KEY_LEFTCTRL, shift()));
    EXPECT_TRUE(delegate->calls.empty());
    field.keyRelease(key(KEY_LEFTSHIFT));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"change 56"});

    delegate->calls.clear();
    field.keyPress(key(KEY_RIGHTMETA, super()));
    field.keyRelease(key(KEY_RIGHTMETA));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"change 54"});
    EXPECT_EQ(field.text(), "Right \u2318");

    // Releasing an ordinary key captures nothing.
    delegate->calls.clear();
    // False says the release was not used, whereas a captured modifier returns true.
    EXPECT_FALSE(field.keyRelease(key(KEY_A)));
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(KeyInputFieldRulesTest, ClicksToggleTheFocusAndDisabledFieldsIgnoreThem) {
    field.mousePress({});
    EXPECT_TRUE(focus->focused);
    field.mousePress({});
    EXPECT_FALSE(focus->focused);
    field.mousePress({});
    EXPECT_TRUE(focus->focused);
    // The highlight follows focusIn and focusOut, not the fake's flag, which the earlier clicks
    // changed.
    field.focusIn();
    EXPECT_TRUE(field.isHighlighted());
    field.focusOut();
    EXPECT_FALSE(field.isHighlighted());

    // Starts from no focus, so that a disabled field that reacted to a click or to enterTypingMode
    // would be noticed.
    focus->focused = false;
    field.setEnabled(false);
    EXPECT_FALSE(field.acceptsFocus());
    field.mousePress({});
    field.mousePress(super());
    field.enterTypingMode();
    EXPECT_FALSE(focus->focused);
    EXPECT_FALSE(field.isTyping());
}

TEST_F(KeyInputFieldRulesTest, TypingModeAsTable) {
    // Typed text is read as hexadecimal: "31" is 3 * 16 + 1 = 49. Leading blanks and "0x" are
    // accepted, while a trailing blank gives a warning. The largest code taken is 7fff; 8000 and
    // fffe change nothing, yet show no warning. Of "10005" the low 16 bits remain, so it warns and
    // still gives 5. Empty input leaves the old key. The literal with the zero byte is split
    // because "\02" would be read as one octal escape, and its length is passed so that the string
    // does not end at that byte.
    const struct {
        std::string typed;
        bool warningWhileTyping;
        std::vector<std::string> calls;
        std::uint16_t keyCode;  // after Return; the field started at 0x7 ("X")
        std::string text;
    } cases[] = {
        {"31", false, {"change 49"}, 49, "\u2423"},
        {"zz", true, {}, 7, "X"},
        {"8000", false, {}, 7, "X"},
        {"ffff", true, {}, 7, "X"},
        {"10005", true, {"change 5"}, 5, "G"},
        {"", false, {}, 7, "X"},
        {"0x2e", false, {"change 46"}, 46, "M"},
        {"  c", false, {"change 12"}, 12, "Q"},
        {"c ", true, {}, 7, "X"},
        {"-1", true, {}, 7, "X"},
        {"fffe", false, {}, 7, "X"},
        {"7fff", false, {"change 32767"}, 32767, "key 0x7fff"},
        {"ffffffffffffffffffff", true, {}, 7, "X"},
        {std::string("1\0"
                     "2",
                     3),
         true,
         {},
         7,
         "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        delegate->calls.clear();
        field.setKeyCode(7);
        // A click with super held takes the focus and starts typing mode, which empties the text
        // and shows the placeholder; the old code 7 is kept in case the input is not accepted.
        field.mousePress(super());
        EXPECT_TRUE(field.isTyping());
        EXPECT_TRUE(focus->focused);
        EXPECT_EQ(field.text(), "");
        EXPECT_EQ(field.placeholder(), "enter key code");
        // Keys go to the text editor while typing.
        EXPECT_FALSE(field.keyPress(key(KEY_A)));
        field.textChanged(c.typed);
        EXPECT_EQ(field.warningVisible(), c.warningWhileTyping);
        // Finishing ends typing mode whether or not the text is accepted, and the warning goes
        // with it. A rejected text brings the old key's name back, here "X".
        field.editingFinished(c.typed);
        EXPECT_FALSE(field.isTyping());
        EXPECT_FALSE(field.warningVisible());
        EXPECT_EQ(field.placeholder(), "");
        EXPECT_EQ(delegate->calls, c.calls);
        EXPECT_EQ(field.keyCode(), c.keyCode);
        EXPECT_EQ(field.text(), c.text);
        // Reset by hand, so that the next row's focus check proves that its own click took the
        // focus.
        focus->focused = false;
    }
}

TEST_F(KeyInputFieldRulesTest, LoneModifierReleaseIsNotTakenWhileTyping) {
    field.enterTypingMode();
    // Outside typing mode this same release would be captured as 56.
    EXPECT_FALSE(field.keyRelease(key(KEY_LEFTSHIFT)));
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(KeyInputFieldRulesTest, TextsComeFromTheStringTable) {
    // The field already exists when the table is exchanged, so its texts must be looked up when
    // they are needed and not kept from construction.
    setStringTable(std::make_shared<MapStringTable>(std::unordered_map<std::string, std::string>{
        {"invalid key code", "ungültiger Tastencode"}, {"enter key code", "Tastencode eingeben"}}));
    EXPECT_EQ(KeyInputFieldRules::warningToolTip(), "ungültiger Tastencode");
    field.enterTypingMode();
    EXPECT_EQ(field.placeholder(), "Tastencode eingeben");
}

}  // namespace
}  // namespace garvish
