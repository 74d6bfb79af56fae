#include "ui/output_view_controller.h"

#include <QApplication>
#include <QButtonGroup>
#include <QSignalBlocker>
#include <QToolButton>
#include <cmath>

#include "engine/gx_mapping_list.h"
#include "ui/key_input_field.h"
#include "ui/segmented_control.h"
#include "ui_output_view.h"

namespace garvish {

namespace {

int sliderPosition(double value) {
    return static_cast<int>(std::lround(value * GXOutputViewController::kSliderScale));
}

void showSlider(QSlider* slider, const SliderState& state) {
    const QSignalBlocker block(slider);
    slider->setRange(sliderPosition(state.minimum), sliderPosition(state.maximum));
    slider->setValue(sliderPosition(state.value));
}

}  // namespace

GXOutputViewController::GXOutputViewController(NotificationCenter& center, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::OutputView>()),
      editor_(OutputEditor::create()),
      rows_(new QButtonGroup(this)) {
    ui_->setupUi(this);

    QAbstractButton* radios[] = {ui_->radioNone,      ui_->radioKeyPress,    ui_->radioMapping,
                                 ui_->radioMouseMove, ui_->radioMouseButton, ui_->radioMouseScroll};
    for (int row = 0; row < 6; ++row) rows_->addButton(radios[row], row);
    rows_->setExclusive(true);

    ui_->mouseDirSelect->setSegments({tr("Left"), tr("Right"), tr("Up"), tr("Down")});
    ui_->mouseBtnSelect->setSegments(
        {tr("Left"), tr("Right"), tr("Middle"), tr("Back"), tr("Forward")});
    ui_->scrollDirSelect->setSegments({tr("Up"), tr("Down"), tr("Left"), tr("Right")});
    for (SegmentedControl* s : {ui_->mouseDirSelect, ui_->mouseBtnSelect, ui_->scrollDirSelect})
        for (int i = 0; i < s->count(); ++i)
            s->segment(i)->setAccessibleName(s->accessibleName() + QStringLiteral(": ") +
                                             s->segment(i)->text());

    // The key field shows the editor's own key rules.
    ui_->keyInput->attachRules(std::shared_ptr<KeyInputFieldRules>(editor_, &editor_->keyInput()));

    connect(rows_, &QButtonGroup::idClicked, this, [this](int row) {
        editor_->outputTypeChanged(row);
        afterAct();
    });
    connect(ui_->keyInput, &GXKeyInputField::edited, this, &GXOutputViewController::afterAct);
    connect(ui_->mappingPopup, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        editor_->mappingChosen(index);
        afterAct();
    });
    connect(ui_->mouseDirSelect, &SegmentedControl::segmentClicked, this, [this](int i) {
        editor_->mouseDirectionChanged(static_cast<std::size_t>(i));
        afterAct();
    });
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
    connect(ui_->smoothCheck, &QCheckBox::clicked, this, [this](bool on) {
        editor_->scrollTypeChanged(on);
        afterAct();
    });
    // The editor keeps track of where the focus is, for its own rules (focusKey, giving up).
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { editor_->setFocusedControl(controlFor(now)); });

    listChanged_ = center.observe<GXMappingListChangedInfo>(
        kMappingListChangedNotification, nullptr, [this](const GXMappingListChangedInfo& info) {
            editor_->mappingListDidChange(info.mappingList);
            refresh();
        });

    // Nothing to edit until an input is shown.
    editor_->loadOutputForInput(nullptr, nullptr);
    refresh();
}

GXOutputViewController::~GXOutputViewController() {
    listChanged_.reset();
    disconnect(qApp, nullptr, this, nullptr);
}

void GXOutputViewController::setDelegate(std::weak_ptr<GXOutputViewControllerDelegate> delegate) {
    editor_->setDelegate(std::move(delegate));
}

void GXOutputViewController::loadOutputForInput(const std::shared_ptr<GXOutput>& output,
                                                const std::shared_ptr<GXInputPathElement>& input) {
    editor_->loadOutputForInput(output, input);
    refresh();
}

void GXOutputViewController::focusKey() {
    editor_->focusKey();
    afterAct();
}

void GXOutputViewController::afterAct() {
    refresh();
    applyFocus();
}

void GXOutputViewController::refresh() {
    const OutputEditor& e = *editor_;
    const bool enabled = e.enabled();

    ui_->title->setText(QString::fromStdString(e.title()));

    // No row at all is shown by leaving every radio button off.
    rows_->setExclusive(false);
    for (int row = 0; row < 6; ++row) {
        QAbstractButton* button = rows_->button(row);
        const QSignalBlocker block(button);
        button->setChecked(row == e.selectedRow());
        button->setEnabled(enabled);
    }
    rows_->setExclusive(true);

    ui_->keyInput->setEnabled(enabled);
    ui_->keyInput->refresh();

    {
        const QSignalBlocker block(ui_->mappingPopup);
        const std::vector<std::string> titles = e.popupTitles();
        bool same = ui_->mappingPopup->count() == static_cast<int>(titles.size());
        for (int i = 0; same && i < ui_->mappingPopup->count(); ++i)
            same = ui_->mappingPopup->itemText(i).toStdString() == titles[i];
        if (!same) {
            ui_->mappingPopup->clear();
            for (const std::string& t : titles)
                ui_->mappingPopup->addItem(QString::fromStdString(t));
        }
        ui_->mappingPopup->setCurrentIndex(static_cast<int>(e.popupSelectedIndex()));
        ui_->mappingPopup->setEnabled(enabled);
    }
    ui_->unknownMapping->setVisible(e.unknownMappingVisible());
    ui_->unknownMapping->setText(QString::fromStdString(e.unknownMappingTitle()));

    ui_->mouseDirSelect->setSelected(e.mouseDirection().selected);
    ui_->mouseDirSelect->setEnabled(enabled);
    showSlider(ui_->mouseSpeedSlider, e.mouseSpeed());
    ui_->mouseSpeedSlider->setEnabled(enabled);
    ui_->mouseBtnSelect->setSelected(e.mouseButton().selected);
    ui_->mouseBtnSelect->setEnabled(enabled);
    ui_->scrollDirSelect->setSelected(e.scrollDirection().selected);
    ui_->scrollDirSelect->setEnabled(enabled);
    showSlider(ui_->scrollSpeedSlider, e.scrollSpeed());
    ui_->scrollSpeedSlider->setEnabled(e.scrollSpeedEnabled());
    {
        const QSignalBlocker block(ui_->smoothCheck);
        ui_->smoothCheck->setChecked(e.smooth());
        ui_->smoothCheck->setEnabled(enabled);
    }
}

void GXOutputViewController::applyFocus() {
    const OutputEditorControl wanted = editor_->focusedControl();
    QWidget* focused = QApplication::focusWidget();
    if (wanted == OutputEditorControl::None) {
        // resignIfFirstResponder: only a control of the editor gives the focus up.
        if (focused && controlFor(focused) != OutputEditorControl::None) focused->clearFocus();
        return;
    }
    if (wanted == OutputEditorControl::KeyInput) {
        ui_->keyInput->applyFocus(true);
        return;
    }
    if (QWidget* target = widgetFor(wanted); target && !target->hasFocus())
        target->setFocus(Qt::OtherFocusReason);
}

QWidget* GXOutputViewController::widgetFor(OutputEditorControl control) const {
    auto selectedSegment = [](SegmentedControl* s) -> QWidget* {
        const auto i = s->selected();
        return s->segment(i ? static_cast<int>(*i) : 0);
    };
    switch (control) {
        case OutputEditorControl::None:
            return nullptr;
        case OutputEditorControl::Kind: {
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
    }
    return nullptr;
}

OutputEditorControl GXOutputViewController::controlFor(QWidget* widget) const {
    if (!widget) return OutputEditorControl::None;
    if (widget == ui_->keyInput || ui_->keyInput->isAncestorOf(widget))
        return OutputEditorControl::KeyInput;
    if (rows_->id(qobject_cast<QAbstractButton*>(widget)) >= 0) return OutputEditorControl::Kind;
    if (widget == ui_->mappingPopup || ui_->mappingPopup->isAncestorOf(widget))
        return OutputEditorControl::MappingPopup;
    if (ui_->mouseDirSelect->isAncestorOf(widget)) return OutputEditorControl::MouseDirection;
    if (widget == ui_->mouseSpeedSlider) return OutputEditorControl::MouseSpeed;
    if (ui_->mouseBtnSelect->isAncestorOf(widget)) return OutputEditorControl::MouseButton;
    if (ui_->scrollDirSelect->isAncestorOf(widget)) return OutputEditorControl::ScrollDirection;
    if (widget == ui_->scrollSpeedSlider) return OutputEditorControl::ScrollSpeed;
    if (widget == ui_->smoothCheck) return OutputEditorControl::Smooth;
    return OutputEditorControl::None;
}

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

}  // namespace garvish
