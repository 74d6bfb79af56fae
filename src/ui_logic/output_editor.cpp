/*
 * Holds the editor's state and converts it to and from outputs. A user's act stores its value,
 * selects the row, sets the focus and calls commit(), which resets the controls of the other rows,
 * builds an output from the current row and hands it to the delegate with input_. Loading goes the
 * other way: the output's type picks the row and fills its controls, and the same cleanup runs
 * without a commit. Both the cleanup and makeOutput() go by row_, so the row must be set before
 * commit().
 */
#include "ui_logic/output_editor.h"

#include <algorithm>

#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"
#include "mapping/output_tap_or_hold.h"

namespace garvish {

// The key fields get their delegate here and not in the constructor, because the shared_ptr they
// are given exists only once the constructor has returned.
std::shared_ptr<OutputEditor> OutputEditor::create(OutputEditorForm form) {
    std::shared_ptr<OutputEditor> editor(new OutputEditor(std::move(form)));
    for (KeyInputFieldRules* field : {editor->keyInput_.get(), &editor->tap_.keyInput(),
                                      &editor->hold_.keyInput()})
        field->setDelegate(editor);
    return editor;
}

// focus_ is shared by the three key fields. Members are initialised in the order of their
// declaration, so focus_ must stay declared ahead of keyFocus_, tap_ and hold_.
OutputEditor::OutputEditor(OutputEditorForm form)
    : focus_(std::make_shared<Focus>()),
      keyFocus_(std::make_shared<KeyFocus>(focus_, OutputEditorControl::KeyInput)),
      keyInput_(std::make_shared<KeyInputFieldRules>(keyFocus_)),
      mouseSpeed_(form.mouseSpeed),
      mouseButton_{form.mouseButtonTags, std::nullopt},
      scrollDirection_{form.scrollDirectionTags, std::nullopt},
      scrollSpeed_(form.scrollSpeed),
      tap_(false, std::make_shared<KeyFocus>(focus_, OutputEditorControl::TapKey),
           form.mouseButtonTags, form.scrollDirectionTags),
      hold_(true, std::make_shared<KeyFocus>(focus_, OutputEditorControl::HoldKey),
            form.mouseButtonTags, form.scrollDirectionTags),
      holdMs_(GXOutputTapOrHold::kDefaultMs) {
    // The sliders start at their minimum, whatever value the form carries: 0 and 1 with the
    // default form.
    mouseSpeed_.value = mouseSpeed_.minimum;
    scrollSpeed_.value = scrollSpeed_.minimum;
    // Nothing is shown until the main controller loads an input.
    setEnabled(false);
    keyInput_->setKeyCode(kNoKeyCode);
}

void OutputEditor::commit() {
    // The cleanup comes first because it also fills in defaults, such as segment 0 or the default
    // mouse speed, which makeOutput() then reads.
    cleanUpInterface();
    // A switch or layer with no mapping chosen (no pop-up item, or an item the list no
    // longer has) is no output the user asked for: the binding stays as it is.
    if (const MappingChoice* target = targetOfRow(); target && !mappingAt(target->selectedIndex()))
        return;
    // A null output is passed on as well, for row None or for a key press that has no key yet, and
    // it removes the binding.
    auto output = makeOutput();
    if (auto delegate = delegate_.lock())
        delegate->outputViewControllerSetOutputForInput(*this, std::move(output), input_);
}

std::shared_ptr<GXOutput> OutputEditor::makeOutput() {
    switch (row_) {
        case KeyPress:
            if (!keyInput_->hasKeyCode()) return nullptr;
            return std::make_shared<GXOutputKeyPress>(keyInput_->keyCode());
        case MappingSwitch:
        case MappingWhileHeld: {
            // Only a mapping of the list: an unknown target is not chosen again here.
            auto target = mappingAt(targetOfRow()->selectedIndex());
            // commit() has already turned back when the target is missing; this check covers
            // makeOutput() being called directly.
            if (!target) return nullptr;
            return row_ == MappingSwitch
                       ? switchTarget_.makeOutput<GXOutputMapping>(target)
                       : whileHeldTarget_.makeOutput<GXOutputMappingWhileHeld>(target);
        }
        case TapOrHold: {
            // The lambda has the same name as the method, so the call inside needs this-> to reach
            // the method and not the variable being initialised.
            const auto mappingAt = [this](std::int64_t index) { return this->mappingAt(index); };
            return std::make_shared<GXOutputTapOrHold>(tap_.makeOutput(mappingAt),
                                                       hold_.makeOutput(mappingAt), holdMs_);
        }
        case MouseMove:
            // The axis is the segment's position itself, unlike the button and scroll direction
            // below, which go through tags. The fallback to 0 matters only when no cleanup ran
            // before.
            return std::make_shared<GXOutputMouseMove>(
                static_cast<std::int32_t>(mouseDirection_.selected.value_or(0)),
                static_cast<float>(mouseSpeed_.value));
        case MouseButton:
            return std::make_shared<GXOutputMouseButton>(
                static_cast<std::uint32_t>(mouseButton_.selectedTag().value_or(0)));
        case MouseScroll:
            // The direction is the segment's tag: in the default form the last segment, position
            // 3, gives -2.
            return std::make_shared<GXOutputMouseScroll>(scrollDirection_.selectedTag().value_or(0),
                                                         static_cast<float>(scrollSpeed_.value),
                                                         smooth_);
        default:
            return nullptr;
    }
}

// Brings the controls of the rows not selected back to their empty state, so that a value from an
// earlier kind does not reappear when its row is chosen again. It must run after the row is set,
// or it would wipe what was just entered.
void OutputEditor::cleanUpInterface() {
    if (row_ != KeyPress) {
        keyInput_->setKeyCode(kNoKeyCode);
        focus_->resign(OutputEditorControl::KeyInput);
    }
    if (row_ != MappingSwitch) {
        switchTarget_.clear();
        focus_->resign(OutputEditorControl::MappingPopup);
    }
    if (row_ != MappingWhileHeld) {
        whileHeldTarget_.clear();
        focus_->resign(OutputEditorControl::WhileHeldPopup);
    }
    if (row_ != TapOrHold) {
        tap_.reset();
        hold_.reset();
        holdMs_ = GXOutputTapOrHold::kDefaultMs;
        for (auto control : {OutputEditorControl::TapKind, OutputEditorControl::TapDetail,
                             OutputEditorControl::TapKey, OutputEditorControl::HoldKind,
                             OutputEditorControl::HoldDetail, OutputEditorControl::HoldKey,
                             OutputEditorControl::HoldTime})
            focus_->resign(control);
    }
    if (row_ == MouseMove) {
        if (!mouseDirection_.selected) mouseDirection_.select(0);
        // With a minimum of 0 a reset slider stands at 0, so choosing the row gives it the default
        // speed, held within the slider's range. A speed of 0 that was loaded or set by hand is
        // replaced in the same way.
        if (mouseSpeed_.value == 0) mouseSpeed_.value = clamp(mouseSpeed_, kDefaultMouseSpeed);
    } else {
        mouseDirection_.select(std::nullopt);
        mouseSpeed_.value = mouseSpeed_.minimum;
        focus_->resign(OutputEditorControl::MouseDirection);
    }
    if (row_ == MouseButton) {
        if (!mouseButton_.selected) mouseButton_.select(0);
    } else {
        mouseButton_.select(std::nullopt);
        focus_->resign(OutputEditorControl::MouseButton);
    }
    if (row_ == MouseScroll) {
        // Also reached after loading a direction that no segment carries: selectTag() then leaves
        // nothing selected and the first segment is shown.
        if (!scrollDirection_.selected) scrollDirection_.select(0);
    } else {
        scrollDirection_.select(std::nullopt);
        scrollSpeed_.value = scrollSpeed_.minimum;
        smooth_ = false;
        focus_->resign(OutputEditorControl::ScrollDirection);
        focus_->resign(OutputEditorControl::ScrollSpeed);
        focus_->resign(OutputEditorControl::Smooth);
    }
}

void OutputEditor::loadOutputForInput(const std::shared_ptr<GXOutput>& output,
                                      const std::shared_ptr<GXInputPathElement>& input) {
    // The input is applied before the output because the last branch below reads enabled_, which
    // is set here.
    input_ = input;
    if (input) {
        setEnabled(true);
        title_ = input->name();
        // Walks up to the root and puts each name in front: an input C under B under A becomes "A
        // ▸ B ▸ C".
        for (auto node = input->parent(); node; node = node->parent())
            title_ = node->name() + kTitleSeparator + title_;
    } else {
        setEnabled(false);
        title_.clear();
    }

    if (auto keyPress = std::dynamic_pointer_cast<GXOutputKeyPress>(output)) {
        selectRow(KeyPress);
        keyInput_->setKeyCode(keyPress->keyCode());
    } else if (auto mappingSwitch = std::dynamic_pointer_cast<GXOutputMapping>(output)) {
        selectRow(MappingSwitch);
        switchTarget_.show(*mappingSwitch);
    } else if (auto layer = std::dynamic_pointer_cast<GXOutputMappingWhileHeld>(output)) {
        selectRow(MappingWhileHeld);
        whileHeldTarget_.show(*layer);
    } else if (auto tapOrHold = std::dynamic_pointer_cast<GXOutputTapOrHold>(output)) {
        selectRow(TapOrHold);
        tap_.load(tapOrHold->tap());
        hold_.load(tapOrHold->hold());
        holdMs_ = tapOrHold->ms();
    } else if (auto move = std::dynamic_pointer_cast<GXOutputMouseMove>(output)) {
        selectRow(MouseMove);
        // A negative axis would wrap to a huge position in the cast, so it becomes no selection;
        // one that is too large is turned down by select(). The cleanup then picks segment 0 in
        // both cases.
        mouseDirection_.select(
            move->axis() >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(move->axis()))
                              : std::nullopt);
        // The slider cannot show a speed beyond its range: with the default form a loaded 50
        // becomes 40, and the next commit stores 40.
        mouseSpeed_.value = clamp(mouseSpeed_, move->speed());
    } else if (auto button = std::dynamic_pointer_cast<GXOutputMouseButton>(output)) {
        selectRow(MouseButton);
        mouseButton_.selectTag(static_cast<std::int32_t>(button->button()));
    } else if (auto scroll = std::dynamic_pointer_cast<GXOutputMouseScroll>(output)) {
        selectRow(MouseScroll);
        scrollDirection_.selectTag(scroll->direction());
        scrollSpeed_.value = clamp(scrollSpeed_, scroll->speed());
        smooth_ = scroll->smooth();
    } else {
        // No output, or one of a type not handled above: None while an input is shown, NoRow when
        // there is no input.
        selectRow(enabled_ ? None : NoRow);
    }
    // Showing never commits: defaults filled in here reach the mapping with the next change.
    cleanUpInterface();
}

void OutputEditor::setEnabled(bool enabled) {
    enabled_ = enabled;
    for (KeyInputFieldRules* field : {keyInput_.get(), &tap_.keyInput(), &hold_.keyInput()})
        field->setEnabled(enabled);
    if (!enabled) {
        switchTarget_.hideUnknown();
        whileHeldTarget_.hideUnknown();
    }
}

void OutputEditor::focusKey() {
    if (row_ == KeyPress || row_ == None || row_ == NoRow) {
        if (keyInput_->acceptsFocus()) keyFocus_->takeFocus();
    } else {
        // Takes the focus from the main key field only; if another control has it, it stays there.
        keyFocus_->giveUpFocus();
    }
}

void OutputEditor::outputTypeChanged(int row) {
    // The lower bound is None, so NoRow (-1) is refused: a user can choose to have no output but
    // cannot deselect the column.
    if (!enabled_ || row < None || row > TapOrHold) return;
    selectRow(row);
    focusControl(OutputEditorControl::Kind);
    // Must follow focusControl(), since both write the same focus and the last one wins.
    if (row == KeyPress) keyFocus_->takeFocus();
    commit();
}

void OutputEditor::keyInputFieldDidChangeKey(KeyInputFieldRules& field, std::uint16_t) {
    for (Side which : {Side::Tap, Side::Hold}) {
        // All three key fields report to this method, so the sender is recognised by its address;
        // a field of neither side is the main one.
        if (&field != &side(which).keyInput()) continue;
        // The field shows only for a key press; the side is one whatever it showed before.
        side(which).chooseKind(TapOrHoldSide::Kind::KeyPress);
        sideActed(which, OutputEditorControl::TapKind, OutputEditorControl::HoldKind);
        return;
    }
    selectRow(KeyPress);
    focusControl(OutputEditorControl::Kind);
    commit();
}

void OutputEditor::keyInputFieldDidClear(KeyInputFieldRules& field) {
    for (Side which : {Side::Tap, Side::Hold}) {
        if (&field != &side(which).keyInput()) continue;
        // A side without its key is empty; the tap or hold stays.
        side(which).reset();
        selectRow(TapOrHold);
        commit();
        return;
    }
    // Row None makes commit() send a null output, so clearing the main key removes the binding,
    // while clearing a side's key above keeps the tap or hold.
    selectRow(None);
    commit();
}

void OutputEditor::mappingChosen(std::int64_t popupIndex) {
    // When choose() refuses the index, the row, the focus and the binding stay as they were.
    if (!switchTarget_.choose(popupIndex)) return;
    selectRow(MappingSwitch);
    focusControl(OutputEditorControl::MappingPopup);
    commit();
}

void OutputEditor::mappingWhileHeldChosen(std::int64_t popupIndex) {
    if (!whileHeldTarget_.choose(popupIndex)) return;
    selectRow(MappingWhileHeld);
    focusControl(OutputEditorControl::WhileHeldPopup);
    commit();
}

void OutputEditor::sideKindChosen(Side which, std::size_t kindIndex) {
    if (!enabled_) return;
    TapOrHoldSide& s = side(which);
    if (!s.chooseKind(kindIndex)) return;
    // A key press waits for its key: the focus goes to the side's key field.
    if (s.kind() == TapOrHoldSide::Kind::KeyPress) {
        selectRow(TapOrHold);
        focusControl(which == Side::Tap ? OutputEditorControl::TapKey
                                        : OutputEditorControl::HoldKey);
        commit();
        return;
    }
    sideActed(which, OutputEditorControl::TapKind, OutputEditorControl::HoldKind);
}

void OutputEditor::sideDetailChosen(Side which, std::int64_t index) {
    if (!enabled_ || !side(which).chooseDetail(index)) return;
    sideActed(which, OutputEditorControl::TapDetail, OutputEditorControl::HoldDetail);
}

void OutputEditor::holdTimeChanged(int ms) {
    if (!enabled_) return;
    // A time beyond the limits is moved to the nearer limit, not refused.
    holdMs_ = std::clamp(ms, GXOutputTapOrHold::kMinimumMs, GXOutputTapOrHold::kMaximumMs);
    selectRow(TapOrHold);
    focusControl(OutputEditorControl::HoldTime);
    commit();
}

void OutputEditor::sideActed(Side which, OutputEditorControl tapControl,
                             OutputEditorControl holdControl) {
    // The row has to be set before commit(): for another row the cleanup would reset both sides
    // and lose the value just chosen.
    selectRow(TapOrHold);
    focusControl(which == Side::Tap ? tapControl : holdControl);
    commit();
}

void OutputEditor::mouseDirectionChanged(std::size_t segment) {
    // A segment outside the row selects none, which the cleanup in commit() turns into segment 0.
    mouseDirection_.select(segment);
    selectRow(MouseMove);
    focusControl(OutputEditorControl::MouseDirection);
    commit();
}

// Moving the slider is enough to make the output a mouse move; if no direction was chosen yet, the
// cleanup selects segment 0.
void OutputEditor::mouseSpeedChanged(double value) {
    mouseSpeed_.value = clamp(mouseSpeed_, value);
    selectRow(MouseMove);
    focusControl(OutputEditorControl::MouseSpeed);
    commit();
}

void OutputEditor::mouseButtonChanged(std::size_t segment) {
    mouseButton_.select(segment);
    selectRow(MouseButton);
    focusControl(OutputEditorControl::MouseButton);
    commit();
}

void OutputEditor::scrollDirectionChanged(std::size_t segment) {
    scrollDirection_.select(segment);
    selectRow(MouseScroll);
    focusControl(OutputEditorControl::ScrollDirection);
    commit();
}

void OutputEditor::scrollSpeedChanged(double value) {
    scrollSpeed_.value = clamp(scrollSpeed_, value);
    selectRow(MouseScroll);
    focusControl(OutputEditorControl::ScrollSpeed);
    commit();
}

void OutputEditor::scrollTypeChanged(bool smooth) {
    smooth_ = smooth;
    selectRow(MouseScroll);
    focusControl(OutputEditorControl::Smooth);
    // The previous speed is not kept. Smooth scrolling starts in the middle of the range, 1 + (20
    // - 1) / 2 = 10.5 in the default form, and turning it off returns to the minimum.
    scrollSpeed_.value =
        smooth ? scrollSpeed_.minimum + (scrollSpeed_.maximum - scrollSpeed_.minimum) / 2
               : scrollSpeed_.minimum;
    commit();
}

// The pop-ups of both sides and of rows not selected follow the list too. Nothing is committed
// from here.
void OutputEditor::mappingListDidChange(const std::vector<std::shared_ptr<GXMapping>>& mappings) {
    for (MappingChoice* choice :
         {&switchTarget_, &whileHeldTarget_, &tap_.targets(), &hold_.targets()})
        choice->listDidChange(mappings);
}

std::shared_ptr<GXMapping> OutputEditor::mappingAt(std::int64_t popupIndex) {
    auto delegate = delegate_.lock();
    // The sign is tested before the cast below, where -1 would become a huge position.
    if (!delegate || popupIndex < 0) return nullptr;
    return delegate->outputViewControllerMappingForIndex(*this,
                                                         static_cast<std::uint64_t>(popupIndex));
}

// A tap or hold gives none although its sides can have targets: each side looks up its own in
// makeOutput(), so the check in commit() does not cover them.
const MappingChoice* OutputEditor::targetOfRow() const {
    if (row_ == MappingSwitch) return &switchTarget_;
    if (row_ == MappingWhileHeld) return &whileHeldTarget_;
    return nullptr;
}

// Changes the row alone; the controls of the row left behind keep their values until
// cleanUpInterface() runs.
void OutputEditor::selectRow(int row) { row_ = row; }

double OutputEditor::clamp(const SliderState& slider, double value) {
    // std::clamp needs minimum <= maximum, so a form must not supply a reversed range.
    return std::clamp(value, slider.minimum, slider.maximum);
}

}  // namespace garvish
