#include "ui_logic/key_input_field_rules.h"

#include <cerrno>
#include <cstdlib>

#include "foundation/localized_strings.h"

namespace garvish {

namespace {

// Delete (Backspace on a PC keyboard).
constexpr std::uint16_t kDeleteKeyCode = 51;

}  // namespace

TypedKeyCode parseTypedKeyCode(std::string_view text) {
    TypedKeyCode result;
    result.empty = text.empty();
    // strtol needs a terminated string; a NUL inside the text ends the number early, so
    // such a text is never read whole.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    result.value = std::strtol(copy.c_str(), &end, 16);
    result.wholeTextRead = end == copy.c_str() + copy.size();
    return result;
}

KeyInputFieldRules::KeyInputFieldRules(std::shared_ptr<KeyInputFieldFocus> focus)
    : focus_(std::move(focus)) {}

void KeyInputFieldRules::setKeyCode(std::uint16_t keyCode) {
    keyCode_ = keyCode;
    text_ = displayNameForKeyCode(keyCode);
}

void KeyInputFieldRules::clear() {
    setKeyCode(kNoKeyCode);
    if (auto delegate = delegate_.lock()) delegate->keyInputFieldDidClear(*this);
    if (focus_->hasFocus()) focus_->giveUpFocus();
}

void KeyInputFieldRules::mousePress(const KeyModifiers& modifiers) {
    if (!enabled_) return;
    if (modifiers.super) {
        enterTypingMode();
    } else if (focus_->hasFocus()) {
        // A second click takes the focus away.
        focus_->giveUpFocus();
    } else if (acceptsFocus()) {
        focus_->takeFocus();
    }
}

void KeyInputFieldRules::enterTypingMode() {
    if (!enabled_) return;
    typing_ = true;
    text_.clear();
    placeholder_ = localizedString(kEnterKeyCodeText);
    warningVisible_ = false;
    focus_->takeFocus();
}

bool KeyInputFieldRules::keyPress(const KeyEventInfo& event) {
    if (typing_) return false;
    if (event.autoRepeat) return true;
    const auto keyCode = virtualKeyCodeForKeyEvent(event);
    // A modifier is captured when it is released alone; pressing one keeps the focus.
    if (keyCode && isModifierKeyCode(*keyCode)) return true;
    if (event.modifiers.commandOrOption()) {
        if (keyCode == kDeleteKeyCode) clear();
        // Command or Option with another key captures nothing.
    } else if (keyCode) {
        capture(*keyCode);
    }
    // A key no virtual key code stands for captures nothing either.
    if (focus_->hasFocus()) focus_->giveUpFocus();
    return true;
}

bool KeyInputFieldRules::keyRelease(const KeyEventInfo& event) {
    if (typing_) return false;
    const auto keyCode = virtualKeyCodeForKeyEvent(event);
    if (!keyCode || !isModifierKeyCode(*keyCode)) return false;
    // Only the release that leaves no modifier held captures; the field keeps the focus.
    if (!event.modifiers.any()) capture(*keyCode);
    return true;
}

void KeyInputFieldRules::textChanged(std::string_view text) {
    if (!typing_) return;
    const TypedKeyCode typed = parseTypedKeyCode(text);
    warningVisible_ =
        !typed.empty && !(typed.wholeTextRead && typed.value >= 0 && typed.value <= 0xFFFE);
}

void KeyInputFieldRules::editingFinished(std::string_view text) {
    if (!typing_) return;
    leaveTypingMode();
    const TypedKeyCode typed = parseTypedKeyCode(text);
    const auto low16 = static_cast<std::uint16_t>(static_cast<unsigned long>(typed.value) & 0xFFFF);
    if (typed.wholeTextRead && !typed.empty && static_cast<std::int16_t>(low16) >= 0) {
        capture(low16);
    } else {
        // The typed text gives way to the current key's name; nobody is told.
        setKeyCode(keyCode_);
    }
}

std::string KeyInputFieldRules::warningToolTip() { return localizedString(kInvalidKeyCodeText); }

void KeyInputFieldRules::capture(std::uint16_t keyCode) {
    setKeyCode(keyCode);
    if (auto delegate = delegate_.lock()) delegate->keyInputFieldDidChangeKey(*this, keyCode);
}

void KeyInputFieldRules::leaveTypingMode() {
    typing_ = false;
    placeholder_.clear();
    warningVisible_ = false;
}

}  // namespace garvish
