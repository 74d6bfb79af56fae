#include "ui/key_input_field.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

namespace garvish {

// The field's own focus: this widget, or its text while typing.
class GXKeyInputField::WidgetFocus final : public KeyInputFieldFocus {
public:
    explicit WidgetFocus(GXKeyInputField* field) : field_(field) {}
    bool hasFocus() const override { return field_->hasFocus() || field_->field_->hasFocus(); }
    void takeFocus() override { field_->applyFocus(true); }
    void giveUpFocus() override { field_->applyFocus(false); }

private:
    GXKeyInputField* field_;
};

GXKeyInputField::GXKeyInputField(QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)), warning_(new QLabel(this)) {
    // The field takes the focus only when asked: by a click, which the rules decide (a second
    // click gives it up), or by choosing the key press row. Once it has the focus Tab is a
    // key like any other, so it stays out of the Tab chain, which would end there.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAccessibleName(tr("Key"));
    setAccessibleDescription(
        tr("Click, then press the key to bind. Super-click to type a key code."));

    field_->setObjectName(QStringLiteral("keyText"));
    field_->setAlignment(Qt::AlignCenter);
    field_->setReadOnly(true);
    field_->setFocusPolicy(Qt::NoFocus);
    field_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    field_->setAccessibleName(tr("Key code"));

    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    warning_->setObjectName(QStringLiteral("keyWarning"));
    warning_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    warning_->setAccessibleName(tr("Warning"));
    warning_->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(field_, 1);
    layout->addWidget(warning_);

    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        rules_->textChanged(text.toStdString());
        refresh();
        emit edited();
    });
    connect(field_, &QLineEdit::editingFinished, this, &GXKeyInputField::typingFinished);

    rules_ = std::make_shared<KeyInputFieldRules>(std::make_shared<WidgetFocus>(this));
    refresh();
}

GXKeyInputField::~GXKeyInputField() {
    if (grabbing_) releaseKeyboard();
    // The text's last editingFinished must not reach rules that are going away.
    field_->disconnect(this);
}

void GXKeyInputField::attachRules(std::shared_ptr<KeyInputFieldRules> rules) {
    rules_ = std::move(rules);
    rules_->setEnabled(isEnabled());
    refresh();
}

void GXKeyInputField::setKeyCode(std::uint16_t keyCode) {
    rules_->setKeyCode(keyCode);
    refresh();
}

void GXKeyInputField::clear() {
    rules_->clear();
    afterEdit();
}

void GXKeyInputField::enterTypingMode() {
    rules_->enterTypingMode();
    afterEdit();
}

void GXKeyInputField::refresh() {
    const bool typing = rules_->isTyping();
    field_->setReadOnly(!typing);
    field_->setFocusPolicy(typing ? Qt::StrongFocus : Qt::NoFocus);
    field_->setAttribute(Qt::WA_TransparentForMouseEvents, !typing);
    field_->setPlaceholderText(QString::fromStdString(rules_->placeholder()));
    // While typing the text belongs to the user; outside it shows the key's name.
    if (!typing)
        field_->setText(QString::fromStdString(rules_->text()));
    else if (rules_->text().empty() && field_->text().isEmpty())
        field_->clear();
    warning_->setVisible(rules_->warningVisible());
    warning_->setToolTip(QString::fromStdString(KeyInputFieldRules::warningToolTip()));
    // The highlight says that the field waits for a key.
    QPalette palette = this->palette();
    if (rules_->isHighlighted() && !typing) {
        palette.setColor(QPalette::Base, palette.color(QPalette::Highlight));
        palette.setColor(QPalette::Text, palette.color(QPalette::HighlightedText));
    }
    field_->setPalette(palette);
}

void GXKeyInputField::applyFocus(bool focused) {
    if (focused) {
        if (rules_->isTyping()) {
            refresh();
            field_->setFocus(Qt::OtherFocusReason);
            field_->clear();
        } else {
            setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (field_->hasFocus() || hasFocus()) {
        // resignIfFirstResponder: the window's focus goes nowhere.
        clearFocus();
        field_->clearFocus();
    }
}

KeyModifiers GXKeyInputField::modifiersOf(Qt::KeyboardModifiers modifiers) {
    KeyModifiers result;
    result.shift = modifiers.testFlag(Qt::ShiftModifier);
    result.control = modifiers.testFlag(Qt::ControlModifier);
    result.alt = modifiers.testFlag(Qt::AltModifier);
    result.super = modifiers.testFlag(Qt::MetaModifier);
    return result;
}

KeyEventInfo GXKeyInputField::keyEventInfo(const QKeyEvent& event) {
    KeyEventInfo info;
    info.nativeScanCode = event.nativeScanCode();
    info.text = event.text().toStdString();
    info.modifiers = modifiersOf(event.modifiers());
    info.autoRepeat = event.isAutoRepeat();
    return info;
}

bool GXKeyInputField::event(QEvent* event) {
    // While the field waits for a key, the window's shortcuts must not take it.
    if (event->type() == QEvent::ShortcutOverride && hasFocus() && !rules_->isTyping()) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void GXKeyInputField::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) return;
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    rules_->mousePress(modifiersOf(event->modifiers()));
    afterEdit();
}

void GXKeyInputField::contextMenuEvent(QContextMenuEvent* event) {
    if (!isEnabled()) return;
    QMenu menu(this);
    QAction* typeCode = menu.addAction(tr("Enter key code..."));
    QAction* clearKey = menu.addAction(tr("Clear key"));
    clearKey->setEnabled(rules_->hasKeyCode());
    // Run once the menu has closed and given the focus back, so that typing keeps it.
    connect(typeCode, &QAction::triggered, this, &GXKeyInputField::enterTypingMode,
            Qt::QueuedConnection);
    connect(clearKey, &QAction::triggered, this, &GXKeyInputField::clear, Qt::QueuedConnection);
    menu.exec(event->globalPos());
}

void GXKeyInputField::keyPressEvent(QKeyEvent* event) {
    // Keys the typed text did not take (Return that ended the typing) are not captures.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    const KeyEventInfo info = keyEventInfo(*event);
    if (!info.autoRepeat)
        if (const auto code = virtualKeyCodeForKeyEvent(info); code && isModifierKeyCode(*code))
            heldModifiers_.insert(*code);
    if (!rules_->keyPress(info)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    afterEdit();
}

void GXKeyInputField::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() || !hasFocus()) {
        event->ignore();
        return;
    }
    KeyEventInfo info = keyEventInfo(*event);
    const auto code = virtualKeyCodeForKeyEvent(info);
    if (code) heldModifiers_.erase(*code);
    // What is still held after this release; the event's own flags may still name the key
    // just released.
    info.modifiers = KeyModifiers{};
    info.modifiers.shift = !heldModifiers_.empty();
    if (!rules_->keyRelease(info)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    afterEdit();
}

void GXKeyInputField::focusInEvent(QFocusEvent* event) {
    rules_->focusIn();
    heldModifiers_.clear();
    if (!rules_->isTyping() && !grabbing_) {
        grabKeyboard();
        grabbing_ = true;
    }
    refresh();
    QWidget::focusInEvent(event);
}

void GXKeyInputField::focusOutEvent(QFocusEvent* event) {
    rules_->focusOut();
    if (grabbing_) {
        releaseKeyboard();
        grabbing_ = false;
    }
    refresh();
    QWidget::focusOutEvent(event);
}

bool GXKeyInputField::focusNextPrevChild(bool next) {
    // Tab is a key like any other while the field waits for one.
    if (hasFocus() && !rules_->isTyping()) return false;
    return QWidget::focusNextPrevChild(next);
}

void GXKeyInputField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        rules_->setEnabled(isEnabled());
        if (!isEnabled()) applyFocus(false);
    }
    QWidget::changeEvent(event);
}

void GXKeyInputField::typingFinished() {
    if (!rules_->isTyping()) return;
    rules_->editingFinished(field_->text().toStdString());
    if (field_->hasFocus()) field_->clearFocus();
    afterEdit();
}

void GXKeyInputField::afterEdit() {
    refresh();
    emit edited();
}

}  // namespace garvish
