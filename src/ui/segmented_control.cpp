/*
 * Builds a row of checkable tool buttons whose checked states are the sole record of the
 * selection. A click goes out as segmentClicked with the button's index, and the selection stays
 * as it was until the owner calls setSelected().
 */
#include "ui/segmented_control.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QToolButton>

namespace garvish {

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void SegmentedControl::setSegments(const QStringList& labels) {
    // Deleting a button also takes it out of the layout, so the new row starts empty; the old
    // selection goes with the buttons.
    for (QToolButton* button : buttons_) delete button;
    buttons_.clear();
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(labels[i]);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(labels[i]);
        button->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        // The owner decides what a click selects; the button shows only what it is told.
        connect(button, &QToolButton::clicked, this, [this, i, button] {
            // Qt has already toggled a checkable button when clicked arrives, so this flips it
            // back before the owner hears of it.
            button->setChecked(!button->isChecked());
            emit segmentClicked(i);
        });
        layout()->addWidget(button);
        buttons_.push_back(button);
    }
}

QToolButton* SegmentedControl::segment(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setSelected(std::optional<std::size_t> index) {
    // No index, or one past the last segment, unchecks every button.
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(index && *index == i);
}

std::optional<std::size_t> SegmentedControl::selected() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return i;
    return std::nullopt;
}

}  // namespace garvish
