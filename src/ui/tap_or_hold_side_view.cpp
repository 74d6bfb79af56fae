/*
 * Ties three widgets handed in from outside to one side of the output editor. A choice by the user
 * goes to the editor first and is then announced with acted(); the widgets catch up when refresh()
 * is called, which reads the side's state afresh. The focus mapping works both ways, from a
 * control to its widget and back, and answers only for this side. The two free functions fill a
 * combo box from a list of titles and are used here for the detail pop-up.
 */
#include "ui/tap_or_hold_side_view.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>

#include "ui/key_input_field.h"

namespace garvish {

void showChoice(QComboBox* box, const QStringList& titles, int selected,
                const QString& placeholder) {
    // Rebuilding the list and setting the index would otherwise emit index changes that no user
    // made.
    const QSignalBlocker block(box);
    bool same = box->count() == titles.size();
    // Stops at the first difference: titles A, C against items A, B differ at row 1, so the list
    // is rebuilt.
    for (int i = 0; same && i < box->count(); ++i) same = box->itemText(i) == titles[i];
    if (!same) {
        box->clear();
        box->addItems(titles);
    }
    box->setPlaceholderText(placeholder);
    // Comes last because filling an emptied box can make Qt select a row by itself; with -1 no row
    // is current and the placeholder shows.
    box->setCurrentIndex(selected);
}

QStringList titlesOf(const MappingChoice& choice) {
    QStringList titles;
    for (const std::string& title : choice.titles()) titles << QString::fromStdString(title);
    return titles;
}

TapOrHoldSideView::TapOrHoldSideView(std::shared_ptr<OutputEditor> editor,
                                     OutputEditor::Side side, QComboBox* kind,
                                     GXKeyInputField* key, QComboBox* detail, DetailTexts texts,
                                     QObject* parent)
    : QObject(parent),
      editor_(std::move(editor)),
      side_(side),
      kind_(kind),
      key_(key),
      detail_(detail),
      texts_(std::move(texts)) {
    using Kind = TapOrHoldSide::Kind;
    // Rows are added in the order of kinds(), so a row number is also the index that
    // sideKindChosen() takes and kindIndex() gives. An entry left out here would shift the rows
    // after it.
    for (Kind k : editor_->side(side_).kinds()) {
        switch (k) {
            case Kind::Nothing: kind_->addItem(tr("Nothing")); break;
            case Kind::KeyPress: kind_->addItem(tr("Key press")); break;
            case Kind::MouseButton: kind_->addItem(tr("Mouse button")); break;
            case Kind::MappingSwitch: kind_->addItem(tr("Switch to mapping")); break;
            case Kind::MappingWhileHeld: kind_->addItem(tr("Mapping while held")); break;
            case Kind::MouseMove: kind_->addItem(tr("Mouse move")); break;
            case Kind::MouseScroll: kind_->addItem(tr("Mouse scroll")); break;
        }
    }
    // The pop-ups' own lists, which a screen reader walks when they open, read as their boxes.
    for (QComboBox* box : {kind_, detail_}) box->view()->setAccessibleName(box->accessibleName());
    // The field shows the side's own key rules, kept alive by the editor.
    key_->attachRules(std::shared_ptr<KeyInputFieldRules>(editor_, &editor_->side(side_).keyInput()));
    // activated is emitted for the user's choice alone, even when the same row is picked again,
    // and not for setCurrentIndex(), so a redraw does not come back as an act.
    connect(kind_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        editor_->sideKindChosen(side_, static_cast<std::size_t>(index));
        emit acted();
    });
    connect(detail_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        editor_->sideDetailChosen(side_, index);
        emit acted();
    });
    // The field edits the side's rules directly through attachRules(), so there is nothing to
    // forward but the news of the act.
    connect(key_, &GXKeyInputField::edited, this, &TapOrHoldSideView::acted);
}

QStringList TapOrHoldSideView::detailTitles() const {
    const TapOrHoldSide& side = editor_->side(side_);
    switch (side.kind()) {
        case TapOrHoldSide::Kind::MouseButton: return texts_.mouseButtons;
        case TapOrHoldSide::Kind::MouseMove: return texts_.moveDirections;
        case TapOrHoldSide::Kind::MouseScroll: return texts_.scrollDirections;
        // The kinds that target mappings list the mappings' titles; a kind without targets gets an
        // empty list, which empties the pop-up.
        default: return side.targetsMappings() ? titlesOf(side.targets()) : QStringList();
    }
}

void TapOrHoldSideView::refresh() {
    const TapOrHoldSide& side = editor_->side(side_);
    const bool enabled = editor_->enabled();
    {
        const QSignalBlocker block(kind_);
        kind_->setCurrentIndex(static_cast<int>(side.kindIndex()));
        kind_->setEnabled(enabled);
    }
    // The key field is shown for a key press alone but is refreshed whatever the kind, so its
    // content is current when it appears.
    key_->setVisible(side.kind() == TapOrHoldSide::Kind::KeyPress);
    key_->setEnabled(enabled);
    key_->refresh();
    const bool hasDetail = side.segments() || side.targetsMappings();
    // The test for targets comes first, so targets() is read only for a kind that has them. The
    // unknown title becomes the placeholder, which Qt paints only while no row is current.
    const bool unknown = side.targetsMappings() && side.targets().unknownVisible();
    showChoice(detail_, detailTitles(), static_cast<int>(side.detailIndex()),
               unknown ? QString::fromStdString(side.targets().unknownTitle()) : QString());
    detail_->setVisible(hasDetail);
    detail_->setEnabled(enabled);
}

// Null means that the control is not on this side: asked for HoldKey, the tap side matches none of
// its three and returns null.
QWidget* TapOrHoldSideView::widgetFor(OutputEditorControl control) const {
    const bool tap = side_ == OutputEditor::Side::Tap;
    if (control == (tap ? OutputEditorControl::TapKind : OutputEditorControl::HoldKind))
        return kind_;
    if (control == (tap ? OutputEditorControl::TapKey : OutputEditorControl::HoldKey))
        return key_;
    if (control == (tap ? OutputEditorControl::TapDetail : OutputEditorControl::HoldDetail))
        return detail_;
    return nullptr;
}

OutputEditorControl TapOrHoldSideView::controlFor(QWidget* widget) const {
    const bool tap = side_ == OutputEditor::Side::Tap;
    // The focus may sit on a widget nested inside one of the three; within the same window it
    // counts as that control.
    if (widget == kind_ || kind_->isAncestorOf(widget))
        return tap ? OutputEditorControl::TapKind : OutputEditorControl::HoldKind;
    if (widget == key_ || key_->isAncestorOf(widget))
        return tap ? OutputEditorControl::TapKey : OutputEditorControl::HoldKey;
    if (widget == detail_ || detail_->isAncestorOf(widget))
        return tap ? OutputEditorControl::TapDetail : OutputEditorControl::HoldDetail;
    return OutputEditorControl::None;
}

}  // namespace garvish
