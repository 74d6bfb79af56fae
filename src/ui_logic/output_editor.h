#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/gx_input_path_element.h"
#include "mapping/mapping.h"
#include "mapping/output.h"
#include "ui_logic/key_input_field_rules.h"
#include "ui_logic/mapping_choice.h"
#include "ui_logic/segmented_choice.h"
#include "ui_logic/tap_or_hold_side.h"

namespace garvish {

class OutputEditor;

// The main controller, as the output editor asks it.
class GXOutputViewControllerDelegate {
public:
    virtual ~GXOutputViewControllerDelegate() = default;
    // The mapping at that position of the list; none for a position outside it.
    virtual std::shared_ptr<GXMapping> outputViewControllerMappingForIndex(OutputEditor& editor,
                                                                           std::uint64_t index) = 0;
    // Stores the output (none: removes the binding) for the input in the current mapping.
    virtual void outputViewControllerSetOutputForInput(
        OutputEditor& editor, std::shared_ptr<GXOutput> output,
        std::shared_ptr<GXInputPathElement> input) = 0;
};

// The controls of the editor that can hold the keyboard focus.
enum class OutputEditorControl {
    None,
    Kind,  // the column of output kinds
    KeyInput,
    MappingPopup,
    MouseDirection,
    MouseSpeed,
    MouseButton,
    ScrollDirection,
    ScrollSpeed,
    Smooth,
    WhileHeldPopup,
    TapKind,
    TapDetail,
    TapKey,
    HoldKind,
    HoldDetail,
    HoldKey,
    HoldTime,
};

// A slider's range and value.
struct SliderState {
    double minimum = 0;
    double maximum = 1;
    double value = 0;
};

// The ranges and segments of the editor's form.
struct OutputEditorForm {
    SliderState mouseSpeed{0, 40, 0};
    SliderState scrollSpeed{1, 20, 1};
    // Mouse buttons by number: left, right, middle, back, forward.
    std::vector<std::int32_t> mouseButtonTags{0, 1, 2, 3, 4};
    // Scroll directions: up, down, left, right.
    std::vector<std::int32_t> scrollDirectionTags{1, -1, 2, -2};
};

// The output editor without widgets: which kind of output is chosen, the state of every
// control, and the output each change of the user commits for the input being shown. The
// form's widgets forward the user's acts here and redraw from the state.
class OutputEditor final : public GXKeyInputFieldDelegate,
                           public std::enable_shared_from_this<OutputEditor> {
public:
    // The rows of the kind column.
    enum Row : int {
        NoRow = -1,
        None = 0,
        KeyPress = 1,
        MappingSwitch = 2,
        MouseMove = 3,
        MouseButton = 4,
        MouseScroll = 5,
        MappingWhileHeld = 6,
        TapOrHold = 7,
    };
    // The two sides of a tap or hold.
    enum class Side { Tap, Hold };
    static constexpr float kDefaultMouseSpeed = garvish::kDefaultMouseSpeed;
    // " ▸ " between the names of a path.
    static constexpr const char* kTitleSeparator = " \u25B8 ";

    static std::shared_ptr<OutputEditor> create(OutputEditorForm form = {});

    void setDelegate(std::weak_ptr<GXOutputViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // loadOutput:forInput:
    void loadOutputForInput(const std::shared_ptr<GXOutput>& output,
                            const std::shared_ptr<GXInputPathElement>& input);
    // focusKey: after a controller input, the focus goes where the next key press binds.
    void focusKey();
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The user's acts.
    void outputTypeChanged(int row);
    void mappingChosen(std::int64_t popupIndex);
    void mouseDirectionChanged(std::size_t segment);
    void mouseSpeedChanged(double value);
    void mouseButtonChanged(std::size_t segment);
    void scrollDirectionChanged(std::size_t segment);
    void scrollSpeedChanged(double value);
    void scrollTypeChanged(bool smooth);
    void mappingWhileHeldChosen(std::int64_t popupIndex);
    // A tap or hold: a side's kind (a position in its kinds()), a side's detail (a segment
    // or a mapping of its pop-up), and the time a press must last to be a hold.
    void sideKindChosen(Side side, std::size_t kindIndex);
    void sideDetailChosen(Side side, std::int64_t index);
    void holdTimeChanged(int ms);
    // Keeps the pop-up in step with the mapping list (Garvish.MappingListChanged).
    void mappingListDidChange(const std::vector<std::shared_ptr<GXMapping>>& mappings);

    // GXKeyInputFieldDelegate
    void keyInputFieldDidChangeKey(KeyInputFieldRules& field, std::uint16_t keyCode) override;
    void keyInputFieldDidClear(KeyInputFieldRules& field) override;

    // commit, makeOutput, cleanUpInterface.
    void commit();
    std::shared_ptr<GXOutput> makeOutput();
    void cleanUpInterface();

    // The state the widgets show.
    int selectedRow() const { return row_; }
    const std::string& title() const { return title_; }
    KeyInputFieldRules& keyInput() { return *keyInput_; }
    const SegmentedChoice& mouseDirection() const { return mouseDirection_; }
    const SliderState& mouseSpeed() const { return mouseSpeed_; }
    const SegmentedChoice& mouseButton() const { return mouseButton_; }
    const SegmentedChoice& scrollDirection() const { return scrollDirection_; }
    const SliderState& scrollSpeed() const { return scrollSpeed_; }
    bool scrollSpeedEnabled() const { return enabled_ && smooth_; }
    bool smooth() const { return smooth_; }
    // The pop-up: one title per mapping, and the selected item (-1: none).
    std::vector<std::string> popupTitles() const { return switchTarget_.titles(); }
    std::int64_t popupSelectedIndex() const { return switchTarget_.selectedIndex(); }
    bool unknownMappingVisible() const { return switchTarget_.unknownVisible(); }
    const std::string& unknownMappingTitle() const { return switchTarget_.unknownTitle(); }
    // The target of a mapping while held.
    const MappingChoice& whileHeldTarget() const { return whileHeldTarget_; }
    TapOrHoldSide& side(Side side) { return side == Side::Tap ? tap_ : hold_; }
    const TapOrHoldSide& side(Side side) const { return side == Side::Tap ? tap_ : hold_; }
    int holdMs() const { return holdMs_; }
    OutputEditorControl focusedControl() const { return focus_->focused; }
    // The widgets report where the window's focus went.
    void setFocusedControl(OutputEditorControl control) { focus_->focused = control; }
    const std::shared_ptr<GXInputPathElement>& input() const { return input_; }

private:
    // Which control has the focus: one for the whole editor.
    struct Focus {
        // resignIfFirstResponder: the focus goes nowhere if this control has it.
        void resign(OutputEditorControl control) {
            if (focused == control) focused = OutputEditorControl::None;
        }
        OutputEditorControl focused = OutputEditorControl::None;
    };
    // The focus as one key field sees it.
    struct KeyFocus final : public KeyInputFieldFocus {
        KeyFocus(std::shared_ptr<Focus> focus, OutputEditorControl field)
            : focus(std::move(focus)), field(field) {}
        bool hasFocus() const override { return focus->focused == field; }
        void takeFocus() override { focus->focused = field; }
        void giveUpFocus() override { focus->resign(field); }
        std::shared_ptr<Focus> focus;
        OutputEditorControl field;
    };

    explicit OutputEditor(OutputEditorForm form);
    void selectRow(int row);
    void focusControl(OutputEditorControl control) { focus_->focused = control; }
    // The list's mapping at a pop-up's index, as the delegate answers; none for -1.
    std::shared_ptr<GXMapping> mappingAt(std::int64_t popupIndex);
    // The pop-up the row takes its target from; none for the other rows.
    const MappingChoice* targetOfRow() const;
    // A side's act: the row becomes the tap or hold, the focus goes to the control.
    void sideActed(Side side, OutputEditorControl tapControl, OutputEditorControl holdControl);
    static double clamp(const SliderState& slider, double value);

    std::weak_ptr<GXOutputViewControllerDelegate> delegate_;
    std::shared_ptr<GXInputPathElement> input_;
    std::shared_ptr<Focus> focus_;
    std::shared_ptr<KeyFocus> keyFocus_;
    std::shared_ptr<KeyInputFieldRules> keyInput_;
    int row_ = NoRow;
    bool enabled_ = true;
    std::string title_;
    SegmentedChoice mouseDirection_{{0, 1, 2, 3}, std::nullopt};
    SliderState mouseSpeed_;
    SegmentedChoice mouseButton_;
    SegmentedChoice scrollDirection_;
    SliderState scrollSpeed_;
    bool smooth_ = false;
    MappingChoice switchTarget_;
    MappingChoice whileHeldTarget_;
    TapOrHoldSide tap_;
    TapOrHoldSide hold_;
    int holdMs_;
};

}  // namespace garvish
