#pragma once

#include <QWidget>
#include <memory>

#include "foundation/notification_center.h"
#include "ui_logic/output_editor.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace Ui {
class OutputView;
}

namespace garvish {

class GXKeyInputField;
class SegmentedControl;
class TapOrHoldSideView;

// The output editor: the column of output kinds with each kind's controls, from
// resources/forms/output_view.ui. Every act of the user goes to OutputEditor, which decides
// what is committed; the widgets are then redrawn from its state.
class GXOutputViewController final : public QWidget {
    Q_OBJECT
public:
    explicit GXOutputViewController(NotificationCenter& center, QWidget* parent = nullptr);
    ~GXOutputViewController() override;

    OutputEditor& editor() const { return *editor_; }
    void setDelegate(std::weak_ptr<GXOutputViewControllerDelegate> delegate);

    // loadOutput:forInput:, focusKey, setEnabled: of the main controller.
    void loadOutputForInput(const std::shared_ptr<GXOutput>& output,
                            const std::shared_ptr<GXInputPathElement>& input);
    void focusKey();

    // Redraws every control from the editor's state.
    void refresh();

    // The form's controls, for the main window and tests.
    QAbstractButton* radioButton(int row) const;
    GXKeyInputField* keyInput() const;
    QComboBox* mappingPopup() const;
    QPushButton* unknownMapping() const;
    SegmentedControl* mouseDirSelect() const;
    QSlider* mouseSpeedSlider() const;
    SegmentedControl* mouseBtnSelect() const;
    SegmentedControl* scrollDirSelect() const;
    QSlider* scrollSpeedSlider() const;
    QCheckBox* smoothCheck() const;
    QLabel* title() const;
    QComboBox* whileHeldPopup() const;
    // A side of a tap or hold: its kind chooser, key field and detail pop-up.
    QComboBox* sideKind(OutputEditor::Side side) const;
    GXKeyInputField* sideKey(OutputEditor::Side side) const;
    QComboBox* sideDetail(OutputEditor::Side side) const;
    QSpinBox* holdTimeSpin() const;

    // Sliders work in tenths, so that the middle of a range is a position of its own.
    static constexpr double kSliderScale = 10.0;

private:
    // After an act of the user or of the main controller: redraw, then put the window's
    // focus where the editor says.
    void afterAct();
    void applyFocus();
    QWidget* widgetFor(OutputEditorControl control) const;
    OutputEditorControl controlFor(QWidget* widget) const;

    std::unique_ptr<Ui::OutputView> ui_;
    std::shared_ptr<OutputEditor> editor_;
    QButtonGroup* rows_;
    TapOrHoldSideView* tapView_;
    TapOrHoldSideView* holdView_;
    Observation listChanged_;
};

}  // namespace garvish
