/*
 * Connects the output form's widgets to OutputEditor, which holds the state and the rules. A
 * user's action goes to the editor through a signal, then afterAct() copies the whole editor state
 * back into the widgets and moves the keyboard focus where the editor wants it. Loading another
 * input or a change of the mapping list only refreshes and leaves the focus alone. Focus changes
 * made by the user are reported to the editor, with controlFor() and widgetFor() translating
 * between widgets and the editor's control names.
 */
#include "ui/output_view_controller.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

#include "engine/gx_mapping_list.h"
#include "ui/key_input_field.h"
#include "ui/segmented_control.h"
#include "ui/tap_or_hold_side_view.h"
#include "ui_output_view.h"

namespace garvish {

namespace {

// Rows count from 0 and TapOrHold is the last one. A new row must also get its radio button, at
// the same position, in the constructor's array, since the loops index by row.
constexpr int kRows = OutputEditor::TapOrHold + 1;

// Sliders hold whole numbers, so a value is scaled up here and divided by the same scale when the
// slider reports back. Rounding matters: with a scale of 100, 0.29 comes out as 28.999... in
// floating point, and a plain cast would give 28 instead of 29.
int sliderPosition(double value) {
    return static_cast<int>(std::lround(value * GXOutputViewController::kSliderScale));
}

void showSlider(QSlider* slider, const SliderState& state) {
    // Both calls below can emit valueChanged, which would send the editor's own value back to it
    // as if the user had moved the slider.
    const QSignalBlocker block(slider);
    // The range comes before the value, because setValue() clamps to the range in force: going
    // from 0-10 to 0-50 with value 30, the other order would leave 10.
    slider->setRange(sliderPosition(state.minimum), sliderPosition(state.maximum));
    slider->setValue(sliderPosition(state.value));
}

}  // namespace

// The order counts: the form first, then the segments, whose buttons the accessible names and
// connections need, and the first refresh() last. The key field's rules are part of the editor,
// and the pointer given to the field shares ownership of the whole editor, so the rules stay valid
// as long as the field holds them.
GXOutputViewController::GXOutputViewController(NotificationCenter& center, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::OutputView>()),
      editor_(OutputEditor::create()),
      rows_(new QButtonGroup(this)) {
    ui_->setupUi(this);

    // By the editor's row numbers.
    QAbstractButton* radios[] = {ui_->radioNone,        ui_->radioKeyPress,   ui_->radioMapping,
                                 ui_->radioMouseMove,   ui_->radioMouseButton,
                                 ui_->radioMouseScroll, ui_->radioWhileHeld,  ui_->radioTapOrHold};
    // The button's id is its row number, so idClicked hands the row straight to the editor.
    for (int row = 0; row < kRows; ++row) rows_->addButton(radios[row], row);
    rows_->setExclusive(true);

    // The segments' texts, which the sides of a tap or hold offer too.
    const TapOrHoldSideView::DetailTexts texts{
        {tr("Left"), tr("Right"), tr("Middle"), tr("Back"), tr("Forward")},
        {tr("Left"), tr("Right"), tr("Up"), tr("Down")},
        {tr("Up"), tr("Down"), tr("Left"), tr("Right")}};
    ui_->mouseDirSelect->setSegments(texts.moveDirections);
    ui_->mouseBtnSelect->setSegments(texts.mouseButtons);
    ui_->scrollDirSelect->setSegments(texts.scrollDirections);
    // Both sides work on the same editor and differ only in the Side they are given. They are
    // children of this widget, which deletes them.
    tapView_ = new TapOrHoldSideView(editor_, OutputEditor::Side::Tap, ui_->tapKind, ui_->tapKey,
                                     ui_->tapDetail, texts, this);
    holdView_ = new TapOrHoldSideView(editor_, OutputEditor::Side::Hold, ui_->holdKind,
                                      ui_->holdKey, ui_->holdDetail, texts, this);
    for (TapOrHoldSideView* view : {tapView_, holdView_})
        connect(view, &TapOrHoldSideView::acted, this, &GXOutputViewController::afterAct);
    // valueChanged also fires for changes made by code, so refresh() has to block it while it sets
    // the time.
    connect(ui_->holdTimeSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int ms) {
        editor_->holdTimeChanged(ms);
        afterAct();
    });
    // Words such as "Left" appear in several controls. The prefix tells a screen reader which one
    // is meant: a control named "Direction" gives "Direction: Left".
    for (SegmentedControl* s : {ui_->mouseDirSelect, ui_->mouseBtnSelect, ui_->scrollDirSelect})
        for (int i = 0; i < s->count(); ++i)
            s->segment(i)->setAccessibleName(s->accessibleName() + QStringLiteral(": ") +
                                             s->segment(i)->text());

    // The key field shows the editor's own key rules.
    ui_->keyInput->attachRules(std::shared_ptr<KeyInputFieldRules>(editor_, &editor_->keyInput()));

    // idClicked comes from clicks only; refresh() checking a button does not trigger it.
    connect(rows_, &QButtonGroup::idClicked, this, [this](int row) {
        editor_->outputTypeChanged(row);
        afterAct();
    });
    connect(ui_->keyInput, &GXKeyInputField::edited, this, &GXOutputViewController::afterAct);
    // The pop-up's own list is what a screen reader walks when it opens.
    ui_->mappingPopup->view()->setAccessibleName(tr("Mappings"));
    ui_->whileHeldPopup->view()->setAccessibleName(tr("Mappings"));
    // activated is sent only when the user picks an item, even the current one, so filling the
    // list from refresh() does not count as a choice.
    connect(ui_->whileHeldPopup, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        editor_->mappingWhileHeldChosen(index);
        afterAct();
    });
    connect(ui_->mappingPopup, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        editor_->mappingChosen(index);
        afterAct();
    });
    connect(ui_->mouseDirSelect, &SegmentedControl::segmentClicked, this, [this](int i) {
        editor_->mouseDirectionChanged(static_cast<std::size_t>(i));
        afterAct();
    });
    // Turns the position back into the editor's unit, the reverse of sliderPosition(). The refresh
    // that follows shows the value the editor actually kept.
    connect(ui_->mouseSpeedSlider, &QSlider::valueChanged, this, [this](int position) {
        editor_->mouseSpeedChanged(position / kSliderScale);
        afterAct();
    });
    connect(ui_->mouseBtnSelect, &SegmentedControl::segmentClicked, this, [this](int i) {
        editor_->mouseButtonChanged(static_cast<std::size_t>(i));
        afterAct();
    });
    connect(ui_->scrollDirSelect, &SegmentedControl::segmentClicked, this, [this](int i) {
        editor_->scrollDirectionChanged(static_cast<std::size_t>(i));
        afterAct();
    });
    connect(ui_->scrollSpeedSlider, &QSlider::valueChanged, this, [this](int position) {
        editor_->scrollSpeedChanged(position / kSliderScale);
        afterAct();
    });
    // clicked rather than toggled, so that setting the box from code is not taken for a user's
    // choice.
    connect(ui_->smoothCheck, &QCheckBox::clicked, this, [this](bool on) {
        editor_->scrollTypeChanged(on);
        afterAct();
    });
    // The editor keeps track of where the focus is, for its own rules (focusKey, giving up).
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { editor_->setFocusedControl(controlFor(now)); });

    // listChanged_ keeps the subscription; the callback captures `this`, so the destructor ends it
    // first.
    listChanged_ = center.observe<GXMappingListChangedInfo>(
        kMappingListChangedNotification, nullptr, [this](const GXMappingListChangedInfo& info) {
            editor_->mappingListDidChange(info.mappingList);
            refresh();
        });

    // Nothing to edit until an input is shown.
    editor_->loadOutputForInput(nullptr, nullptr);
    // Brings the widgets in line with the empty editor, so the form's design-time state never
    // shows.
    refresh();
}

// The child widgets are deleted by the QWidget base, after ui_ and editor_ are gone. A child that
// loses the focus at that point can still raise focusChanged, and its handler would use both, so
// the connections are cut here.
GXOutputViewController::~GXOutputViewController() {
    listChanged_.reset();
    disconnect(qApp, nullptr, this, nullptr);
}

void GXOutputViewController::setDelegate(std::weak_ptr<GXOutputViewControllerDelegate> delegate) {
    editor_->setDelegate(std::move(delegate));
}

// Does not call applyFocus(): showing another input must not pull the keyboard focus away from
// where the user is working. Null for both means there is nothing to edit.
void GXOutputViewController::loadOutputForInput(const std::shared_ptr<GXOutput>& output,
                                                const std::shared_ptr<GXInputPathElement>& input) {
    editor_->loadOutputForInput(output, input);
    refresh();
}

// The editor decides whether and which control gets the focus; afterAct() then carries it out.
void GXOutputViewController::focusKey() {
    editor_->focusKey();
    afterAct();
}

void GXOutputViewController::afterAct() {
    // The refresh must come first: a disabled widget cannot take the focus, and widgetFor() reads
    // the checked radio button and the selected segments that refresh() sets.
    refresh();
    applyFocus();
}

// Copies state one way, from the editor to the widgets, and can be run at any time. Widgets whose
// change signals are connected to the editor are blocked while they are set; otherwise each
// refresh would act on the editor and start another refresh.
void GXOutputViewController::refresh() {
    const OutputEditor& e = *editor_;
    const bool enabled = e.enabled();

    ui_->title->setText(QString::fromStdString(e.title()));

    // No row at all is shown by leaving every radio button off.
    rows_->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, hence the switch off and on
    // around this loop. When selectedRow() matches no row, every button ends up off.
    for (int row = 0; row < kRows; ++row) {
        QAbstractButton* button = rows_->button(row);
        const QSignalBlocker block(button);
        button->setChecked(row == e.selectedRow());
        button->setEnabled(enabled);
    }
    rows_->setExclusive(true);

    ui_->keyInput->setEnabled(enabled);
    ui_->keyInput->refresh();

    QStringList titles;
    for (const std::string& t : e.popupTitles()) titles << QString::fromStdString(t);
    showChoice(ui_->mappingPopup, titles, static_cast<int>(e.popupSelectedIndex()));
    ui_->mappingPopup->setEnabled(enabled);
    // The mapping row has a separate button for a target the editor reports as unknown. Its text
    // is set even while it is hidden.
    ui_->unknownMapping->setVisible(e.unknownMappingVisible());
    ui_->unknownMapping->setText(QString::fromStdString(e.unknownMappingTitle()));
    // A layer's target that is not in the list is named where the pop-up shows no item.
    const MappingChoice& layer = e.whileHeldTarget();
    showChoice(ui_->whileHeldPopup, titlesOf(layer), static_cast<int>(layer.selectedIndex()),
               layer.unknownVisible() ? QString::fromStdString(layer.unknownTitle()) : QString());
    ui_->whileHeldPopup->setEnabled(enabled);

    ui_->mouseDirSelect->setSelected(e.mouseDirection().selected);
    ui_->mouseDirSelect->setEnabled(enabled);
    showSlider(ui_->mouseSpeedSlider, e.mouseSpeed());
    ui_->mouseSpeedSlider->setEnabled(enabled);
    ui_->mouseBtnSelect->setSelected(e.mouseButton().selected);
    ui_->mouseBtnSelect->setEnabled(enabled);
    ui_->scrollDirSelect->setSelected(e.scrollDirection().selected);
    ui_->scrollDirSelect->setEnabled(enabled);
    showSlider(ui_->scrollSpeedSlider, e.scrollSpeed());
    // The scroll speed has a condition of its own in the editor and does not follow the general
    // `enabled` flag.
    ui_->scrollSpeedSlider->setEnabled(e.scrollSpeedEnabled());
    {
        const QSignalBlocker block(ui_->smoothCheck);
        ui_->smoothCheck->setChecked(e.smooth());
        ui_->smoothCheck->setEnabled(enabled);
    }

    tapView_->refresh();
    holdView_->refresh();
    {
        // Without the block, setValue() would reach holdTimeChanged() and run afterAct() from
        // inside this refresh.
        const QSignalBlocker block(ui_->holdTimeSpin);
        ui_->holdTimeSpin->setValue(e.holdMs());
        ui_->holdTimeSpin->setEnabled(enabled);
    }
}

// Moves the Qt focus to the control the editor names. The resulting focusChanged reports that
// control back to the editor but starts no refresh, so this does not loop.
void GXOutputViewController::applyFocus() {
    const OutputEditorControl wanted = editor_->focusedControl();
    QWidget* focused = QApplication::focusWidget();
    if (wanted == OutputEditorControl::None) {
        // resignIfFirstResponder: only a control of the editor gives the focus up.
        if (focused && controlFor(focused) != OutputEditorControl::None) focused->clearFocus();
        return;
    }
    // Key fields take the focus through their own applyFocus() rather than a bare setFocus(). The
    // main field is handled here, and those of the tap and hold sides by the cast below.
    if (wanted == OutputEditorControl::KeyInput) {
        ui_->keyInput->applyFocus(true);
        return;
    }
    QWidget* target = widgetFor(wanted);
    if (auto* field = qobject_cast<GXKeyInputField*>(target)) {
        field->applyFocus(true);
        return;
    }
    // A control without a widget is skipped, and one that already has the focus is left alone.
    if (target && !target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
}

// The reverse of controlFor(): gives the widget that should receive the focus for a control, which
// for a group of buttons is one button in it. Returns null when there is none.
QWidget* GXOutputViewController::widgetFor(OutputEditorControl control) const {
    // The selected segment stands for the whole control; with nothing selected, the first one
    // does.
    auto selectedSegment = [](SegmentedControl* s) -> QWidget* {
        const auto i = s->selected();
        return s->segment(i ? static_cast<int>(*i) : 0);
    };
    switch (control) {
        case OutputEditorControl::None:
            return nullptr;
        case OutputEditorControl::Kind: {
            // With no row checked, the first radio button takes the focus, so the keyboard can
            // still enter the group.
            QAbstractButton* checked = rows_->checkedButton();
            return checked ? checked : rows_->button(0);
        }
        case OutputEditorControl::KeyInput:
            return ui_->keyInput;
        case OutputEditorControl::MappingPopup:
            return ui_->mappingPopup;
        case OutputEditorControl::MouseDirection:
            return selectedSegment(ui_->mouseDirSelect);
        case OutputEditorControl::MouseSpeed:
            return ui_->mouseSpeedSlider;
        case OutputEditorControl::MouseButton:
            return selectedSegment(ui_->mouseBtnSelect);
        case OutputEditorControl::ScrollDirection:
            return selectedSegment(ui_->scrollDirSelect);
        case OutputEditorControl::ScrollSpeed:
            return ui_->scrollSpeedSlider;
        case OutputEditorControl::Smooth:
            return ui_->smoothCheck;
        case OutputEditorControl::WhileHeldPopup:
            return ui_->whileHeldPopup;
        case OutputEditorControl::HoldTime:
            return ui_->holdTimeSpin;
        // The remaining values may belong to the tap or hold side, which are asked after the
        // switch.
        default:
            break;
    }
    for (const TapOrHoldSideView* view : {tapView_, holdView_})
        if (QWidget* widget = view->widgetFor(control)) return widget;
    return nullptr;
}

// Names the control a widget belongs to, or None for null and for widgets outside the editor;
// applyFocus() relies on None to leave foreign widgets alone. Composite controls also check their
// descendants, because the focus may sit on an inner widget. A control added here needs its
// counterpart in widgetFor().
OutputEditorControl GXOutputViewController::controlFor(QWidget* widget) const {
    if (!widget) return OutputEditorControl::None;
    if (widget == ui_->keyInput || ui_->keyInput->isAncestorOf(widget))
        return OutputEditorControl::KeyInput;
    // The cast gives null for anything that is not a button, and id() returns -1 for null or a
    // button outside the group. The segments' buttons therefore fall through to the checks below.
    if (rows_->id(qobject_cast<QAbstractButton*>(widget)) >= 0) return OutputEditorControl::Kind;
    if (widget == ui_->mappingPopup || ui_->mappingPopup->isAncestorOf(widget))
        return OutputEditorControl::MappingPopup;
    // Only descendants are tested, because the focus goes to a segment and not to the control
    // around it.
    if (ui_->mouseDirSelect->isAncestorOf(widget)) return OutputEditorControl::MouseDirection;
    if (widget == ui_->mouseSpeedSlider) return OutputEditorControl::MouseSpeed;
    if (ui_->mouseBtnSelect->isAncestorOf(widget)) return OutputEditorControl::MouseButton;
    if (ui_->scrollDirSelect->isAncestorOf(widget)) return OutputEditorControl::ScrollDirection;
    if (widget == ui_->scrollSpeedSlider) return OutputEditorControl::ScrollSpeed;
    if (widget == ui_->smoothCheck) return OutputEditorControl::Smooth;
    if (widget == ui_->whileHeldPopup || ui_->whileHeldPopup->isAncestorOf(widget))
        return OutputEditorControl::WhileHeldPopup;
    if (widget == ui_->holdTimeSpin || ui_->holdTimeSpin->isAncestorOf(widget))
        return OutputEditorControl::HoldTime;
    for (const TapOrHoldSideView* view : {tapView_, holdView_})
        if (auto control = view->controlFor(widget); control != OutputEditorControl::None)
            return control;
    return OutputEditorControl::None;
}

// Null for a number that is no row. This and the accessors below return widgets that still belong
// to the form. A value set through them from code can reach the editor where the connection
// listens to valueChanged, as with the sliders and the hold time.
QAbstractButton* GXOutputViewController::radioButton(int row) const { return rows_->button(row); }
GXKeyInputField* GXOutputViewController::keyInput() const { return ui_->keyInput; }
QComboBox* GXOutputViewController::mappingPopup() const { return ui_->mappingPopup; }
QPushButton* GXOutputViewController::unknownMapping() const { return ui_->unknownMapping; }
SegmentedControl* GXOutputViewController::mouseDirSelect() const { return ui_->mouseDirSelect; }
QSlider* GXOutputViewController::mouseSpeedSlider() const { return ui_->mouseSpeedSlider; }
SegmentedControl* GXOutputViewController::mouseBtnSelect() const { return ui_->mouseBtnSelect; }
SegmentedControl* GXOutputViewController::scrollDirSelect() const { return ui_->scrollDirSelect; }
QSlider* GXOutputViewController::scrollSpeedSlider() const { return ui_->scrollSpeedSlider; }
QCheckBox* GXOutputViewController::smoothCheck() const { return ui_->smoothCheck; }
QLabel* GXOutputViewController::title() const { return ui_->title; }
QComboBox* GXOutputViewController::whileHeldPopup() const { return ui_->whileHeldPopup; }
// In this and the next two accessors, any side other than Tap is answered with the hold side's
// widget.
QComboBox* GXOutputViewController::sideKind(OutputEditor::Side side) const {
    return side == OutputEditor::Side::Tap ? ui_->tapKind : ui_->holdKind;
}
GXKeyInputField* GXOutputViewController::sideKey(OutputEditor::Side side) const {
    return side == OutputEditor::Side::Tap ? ui_->tapKey : ui_->holdKey;
}
QComboBox* GXOutputViewController::sideDetail(OutputEditor::Side side) const {
    return side == OutputEditor::Side::Tap ? ui_->tapDetail : ui_->holdDetail;
}
QSpinBox* GXOutputViewController::holdTimeSpin() const { return ui_->holdTimeSpin; }

}  // namespace garvish
