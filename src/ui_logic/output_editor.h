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
};

// A slider's range and value.
struct SliderState {
    double minimum = 0;
    double maximum = 1;
    double value = 0;
};

// A row of segments of which at most one is selected; each segment carries a tag.
struct SegmentedChoice {
    std::vector<std::int32_t> tags;
    std::optional<std::size_t> selected;  // none: no segment selected

    // Selects the segment; an index outside the row selects none.
    void select(std::optional<std::size_t> index);
    void selectTag(std::int32_t tag);
    std::optional<std::int32_t> selectedTag() const;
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
    };
    static constexpr float kDefaultMouseSpeed = 10.0f;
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
    std::vector<std::string> popupTitles() const;
    std::int64_t popupSelectedIndex() const { return popupSelected_; }
    bool unknownMappingVisible() const { return unknownMappingVisible_; }
    const std::string& unknownMappingTitle() const { return unknownMappingTitle_; }
    OutputEditorControl focusedControl() const { return focus_->focused; }
    // The widgets report where the window's focus went.
    void setFocusedControl(OutputEditorControl control) { focus_->focused = control; }
    const std::shared_ptr<GXInputPathElement>& input() const { return input_; }

private:
    struct Focus final : public KeyInputFieldFocus {
        bool hasFocus() const override { return focused == OutputEditorControl::KeyInput; }
        void takeFocus() override { focused = OutputEditorControl::KeyInput; }
        void giveUpFocus() override { resign(OutputEditorControl::KeyInput); }
        // resignIfFirstResponder: the focus goes nowhere if this control has it.
        void resign(OutputEditorControl control) {
            if (focused == control) focused = OutputEditorControl::None;
        }
        OutputEditorControl focused = OutputEditorControl::None;
    };

    explicit OutputEditor(OutputEditorForm form);
    void selectRow(int row);
    void focusControl(OutputEditorControl control) { focus_->focused = control; }
    static double clamp(const SliderState& slider, double value);

    std::weak_ptr<GXOutputViewControllerDelegate> delegate_;
    std::shared_ptr<GXInputPathElement> input_;
    std::shared_ptr<Focus> focus_;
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
    // The pop-up's items hold the mappings themselves; identity, not names, finds them.
    std::vector<std::shared_ptr<GXMapping>> popupItems_;
    std::int64_t popupSelected_ = -1;
    bool unknownMappingVisible_ = false;
    std::string unknownMappingTitle_;
};

}  // namespace garvish
