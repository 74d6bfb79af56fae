#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <set>

#include "ui_logic/key_event.h"
#include "ui_logic/key_input_field_rules.h"

class QLabel;
class QLineEdit;
class QKeyEvent;

namespace garvish {

// The key field: the user gives it the focus and presses a key, which is captured by its
// position (the scan code), not by the character the layout puts there. A lone modifier is
// captured on its release; Super-Delete or Alt-Delete clears; Super-click or the context
// menu's "Enter key code..." lets the user type a hexadecimal key code. While it waits for a
// key it grabs the keyboard, so that Tab, Escape and the window's shortcuts are captured
// as keys. The rules live in KeyInputFieldRules; this widget forwards events and shows them.
class GXKeyInputField final : public QWidget {
    Q_OBJECT
public:
    // A field with rules of its own, focused through this widget.
    explicit GXKeyInputField(QWidget* parent = nullptr);
    ~GXKeyInputField() override;

    // Shows and drives rules owned elsewhere (the output editor's, which keeps the focus
    // in its own state and asks for it through focusRequested()).
    void attachRules(std::shared_ptr<KeyInputFieldRules> rules);
    KeyInputFieldRules& rules() const { return *rules_; }

    std::uint16_t keyCode() const { return rules_->keyCode(); }
    void setKeyCode(std::uint16_t keyCode);
    bool hasKeyCode() const { return rules_->hasKeyCode(); }
    void clear();
    // Typing mode, as from the context menu.
    void enterTypingMode();

    // Redraws from the rules.
    void refresh();
    // Gives the field (or, while typing, its text) the focus, or takes it away.
    void applyFocus(bool focused);

    QLineEdit* textField() const { return field_; }
    QLabel* warning() const { return warning_; }
    bool isHighlighted() const { return rules_->isHighlighted(); }

    // The event as the rules read it: scan code, text, modifiers, repeat.
    static KeyEventInfo keyEventInfo(const QKeyEvent& event);
    static KeyModifiers modifiersOf(Qt::KeyboardModifiers modifiers);

signals:
    // Something the user did went to the rules (a key, a click, typed text).
    void edited();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    class WidgetFocus;
    void typingFinished();
    void afterEdit();

    std::shared_ptr<KeyInputFieldRules> rules_;
    QLineEdit* field_;
    QLabel* warning_;
    // The modifier keys held now (virtual key codes): a lone modifier is captured when the
    // release leaves none held, whatever side the other one is on.
    std::set<std::uint16_t> heldModifiers_;
    bool grabbing_ = false;
};

}  // namespace garvish
