#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui_logic/key_event.h"
#include "ui_logic/key_names.h"

namespace garvish {

class KeyInputFieldRules;

// Told when the user captured or cleared a key (the output editor).
class GXKeyInputFieldDelegate {
public:
    virtual ~GXKeyInputFieldDelegate() = default;
    virtual void keyInputFieldDidChangeKey(KeyInputFieldRules& field, std::uint16_t keyCode) = 0;
    virtual void keyInputFieldDidClear(KeyInputFieldRules& field) = 0;
};

// The keyboard focus of the widget that shows the field.
class KeyInputFieldFocus {
public:
    virtual ~KeyInputFieldFocus() = default;
    virtual bool hasFocus() const = 0;
    // Gives the field the focus (in typing mode: its text editor) and grabs the keyboard.
    virtual void takeFocus() = 0;
    // The window's focus goes nowhere, if the field has it.
    virtual void giveUpFocus() = 0;
};

// Result of reading typed text as a key code the way strtol reads base 16: leading blanks,
// a sign and a "0x" prefix are accepted.
struct TypedKeyCode {
    bool empty = true;           // the text is empty
    bool wholeTextRead = false;  // every character was part of the number
    long value = 0;
};
TypedKeyCode parseTypedKeyCode(std::string_view text);

// The rules of the key field, with no widget: a key is captured by its position, a lone
// modifier on its release, Command-Delete or Option-Delete clears, and in typing mode a
// hexadecimal key code is typed. The widget forwards its events here and shows text(),
// isHighlighted(), isTyping(), placeholder() and warningVisible().
class KeyInputFieldRules {
public:
    // Localized texts, by their string-table keys.
    static constexpr const char* kInvalidKeyCodeText = "invalid key code";
    static constexpr const char* kEnterKeyCodeText = "enter key code";

    explicit KeyInputFieldRules(std::shared_ptr<KeyInputFieldFocus> focus);

    void setDelegate(std::weak_ptr<GXKeyInputFieldDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    std::uint16_t keyCode() const { return keyCode_; }
    // Stores the code and shows its name; the delegate is not told.
    void setKeyCode(std::uint16_t keyCode);
    bool hasKeyCode() const { return keyCode_ != kNoKeyCode; }
    // No key, the delegate is told, and the field gives up the focus.
    void clear();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool acceptsFocus() const { return enabled_; }

    // The window moved the focus to or from the field: the highlight shows it waits for a key.
    void focusIn() { highlighted_ = true; }
    void focusOut() { highlighted_ = false; }

    // A click; with Command (Super) held it enters typing mode. Ignored while disabled.
    void mousePress(const KeyModifiers& modifiers);
    // Typing mode, also from the field's context menu. Ignored while disabled.
    void enterTypingMode();

    // A key press while the field has the focus; answers whether the field took it (in typing
    // mode the text editor gets the keys).
    bool keyPress(const KeyEventInfo& event);
    // A key release; `event.modifiers` are those still held afterwards.
    bool keyRelease(const KeyEventInfo& event);

    // Typing mode: the text changed, and editing ended (Return, Tab, loss of focus).
    void textChanged(std::string_view text);
    void editingFinished(std::string_view text);

    const std::string& text() const { return text_; }
    bool isHighlighted() const { return highlighted_; }
    bool isTyping() const { return typing_; }
    const std::string& placeholder() const { return placeholder_; }
    bool warningVisible() const { return warningVisible_; }
    // The warning's tooltip, localized.
    static std::string warningToolTip();

private:
    void capture(std::uint16_t keyCode);
    void leaveTypingMode();

    std::shared_ptr<KeyInputFieldFocus> focus_;
    std::weak_ptr<GXKeyInputFieldDelegate> delegate_;
    std::uint16_t keyCode_ = 0;
    std::string text_;
    std::string placeholder_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool typing_ = false;
    bool warningVisible_ = false;
};

}  // namespace garvish
