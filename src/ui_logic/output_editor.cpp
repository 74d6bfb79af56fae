#include "ui_logic/output_editor.h"

#include <algorithm>

#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"

namespace garvish {

void SegmentedChoice::select(std::optional<std::size_t> index) {
    selected = index && *index < tags.size() ? index : std::nullopt;
}

void SegmentedChoice::selectTag(std::int32_t tag) {
    const auto it = std::find(tags.begin(), tags.end(), tag);
    selected = it == tags.end()
                   ? std::nullopt
                   : std::optional<std::size_t>(static_cast<std::size_t>(it - tags.begin()));
}

std::optional<std::int32_t> SegmentedChoice::selectedTag() const {
    if (!selected) return std::nullopt;
    return tags[*selected];
}

std::shared_ptr<OutputEditor> OutputEditor::create(OutputEditorForm form) {
    std::shared_ptr<OutputEditor> editor(new OutputEditor(std::move(form)));
    editor->keyInput_->setDelegate(editor);
    return editor;
}

OutputEditor::OutputEditor(OutputEditorForm form)
    : focus_(std::make_shared<Focus>()),
      keyInput_(std::make_shared<KeyInputFieldRules>(focus_)),
      mouseSpeed_(form.mouseSpeed),
      mouseButton_{std::move(form.mouseButtonTags), std::nullopt},
      scrollDirection_{std::move(form.scrollDirectionTags), std::nullopt},
      scrollSpeed_(form.scrollSpeed) {
    mouseSpeed_.value = mouseSpeed_.minimum;
    scrollSpeed_.value = scrollSpeed_.minimum;
    // Nothing is shown until the main controller loads an input.
    setEnabled(false);
    keyInput_->setKeyCode(kNoKeyCode);
}

void OutputEditor::commit() {
    cleanUpInterface();
    // A mapping switch with no mapping chosen (no pop-up item, or an item the list no
    // longer has) is no output the user asked for: the binding stays as it is.
    if (row_ == MappingSwitch) {
        if (popupSelected_ < 0) return;
        auto delegate = delegate_.lock();
        if (!delegate || !delegate->outputViewControllerMappingForIndex(
                             *this, static_cast<std::uint64_t>(popupSelected_)))
            return;
    }
    auto output = makeOutput();
    if (auto delegate = delegate_.lock())
        delegate->outputViewControllerSetOutputForInput(*this, std::move(output), input_);
}

std::shared_ptr<GXOutput> OutputEditor::makeOutput() {
    switch (row_) {
        case KeyPress:
            if (!keyInput_->hasKeyCode()) return nullptr;
            return std::make_shared<GXOutputKeyPress>(keyInput_->keyCode());
        case MappingSwitch: {
            auto delegate = delegate_.lock();
            if (!delegate || popupSelected_ < 0) return nullptr;
            auto target = delegate->outputViewControllerMappingForIndex(
                *this, static_cast<std::uint64_t>(popupSelected_));
            if (!target) return nullptr;
            auto output = std::make_shared<GXOutputMapping>();
            output->setMapping(target);
            return output;
        }
        case MouseMove:
            return std::make_shared<GXOutputMouseMove>(
                static_cast<std::int32_t>(mouseDirection_.selected.value_or(0)),
                static_cast<float>(mouseSpeed_.value));
        case MouseButton:
            return std::make_shared<GXOutputMouseButton>(
                static_cast<std::uint32_t>(mouseButton_.selectedTag().value_or(0)));
        case MouseScroll:
            return std::make_shared<GXOutputMouseScroll>(scrollDirection_.selectedTag().value_or(0),
                                                         static_cast<float>(scrollSpeed_.value),
                                                         smooth_);
        default:
            return nullptr;
    }
}

void OutputEditor::cleanUpInterface() {
    if (row_ != KeyPress) {
        keyInput_->setKeyCode(kNoKeyCode);
        focus_->resign(OutputEditorControl::KeyInput);
    }
    if (row_ != MappingSwitch) {
        popupSelected_ = -1;
        focus_->resign(OutputEditorControl::MappingPopup);
        unknownMappingVisible_ = false;
    }
    if (row_ == MouseMove) {
        if (!mouseDirection_.selected) mouseDirection_.select(0);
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
    input_ = input;
    if (input) {
        setEnabled(true);
        title_ = input->name();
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
        const auto target = mappingSwitch->mapping();
        const auto it =
            target ? std::find(popupItems_.begin(), popupItems_.end(), target) : popupItems_.end();
        popupSelected_ = it == popupItems_.end() ? -1 : it - popupItems_.begin();
        unknownMappingVisible_ = it == popupItems_.end();
        // Without a stored name, the target's own name if it still has one.
        unknownMappingTitle_ = mappingSwitch->mappingName().value_or(target ? target->name() : "");
    } else if (auto move = std::dynamic_pointer_cast<GXOutputMouseMove>(output)) {
        selectRow(MouseMove);
        mouseDirection_.select(
            move->axis() >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(move->axis()))
                              : std::nullopt);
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
        selectRow(enabled_ ? None : NoRow);
    }
    // Showing never commits: defaults filled in here reach the mapping with the next change.
    cleanUpInterface();
}

void OutputEditor::setEnabled(bool enabled) {
    enabled_ = enabled;
    keyInput_->setEnabled(enabled);
    if (!enabled) unknownMappingVisible_ = false;
}

void OutputEditor::focusKey() {
    if (row_ == KeyPress || row_ == None || row_ == NoRow) {
        if (keyInput_->acceptsFocus()) focus_->takeFocus();
    } else {
        focus_->giveUpFocus();
    }
}

void OutputEditor::outputTypeChanged(int row) {
    if (!enabled_ || row < None || row > MouseScroll) return;
    selectRow(row);
    focusControl(OutputEditorControl::Kind);
    if (row == KeyPress) focus_->takeFocus();
    commit();
}

void OutputEditor::keyInputFieldDidChangeKey(KeyInputFieldRules&, std::uint16_t) {
    selectRow(KeyPress);
    focusControl(OutputEditorControl::Kind);
    commit();
}

void OutputEditor::keyInputFieldDidClear(KeyInputFieldRules&) {
    selectRow(None);
    commit();
}

void OutputEditor::mappingChosen(std::int64_t popupIndex) {
    if (popupIndex < 0 || popupIndex >= static_cast<std::int64_t>(popupItems_.size())) return;
    popupSelected_ = popupIndex;
    selectRow(MappingSwitch);
    focusControl(OutputEditorControl::MappingPopup);
    unknownMappingVisible_ = false;
    commit();
}

void OutputEditor::mouseDirectionChanged(std::size_t segment) {
    mouseDirection_.select(segment);
    selectRow(MouseMove);
    focusControl(OutputEditorControl::MouseDirection);
    commit();
}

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
    scrollSpeed_.value =
        smooth ? scrollSpeed_.minimum + (scrollSpeed_.maximum - scrollSpeed_.minimum) / 2
               : scrollSpeed_.minimum;
    commit();
}

void OutputEditor::mappingListDidChange(const std::vector<std::shared_ptr<GXMapping>>& mappings) {
    const auto remembered =
        popupSelected_ >= 0 ? popupItems_[static_cast<std::size_t>(popupSelected_)] : nullptr;
    popupItems_ = mappings;
    const auto it = remembered ? std::find(popupItems_.begin(), popupItems_.end(), remembered)
                               : popupItems_.end();
    popupSelected_ = it == popupItems_.end() ? -1 : it - popupItems_.begin();
}

std::vector<std::string> OutputEditor::popupTitles() const {
    std::vector<std::string> titles;
    for (const auto& mapping : popupItems_) titles.push_back(mapping ? mapping->name() : "");
    return titles;
}

void OutputEditor::selectRow(int row) { row_ = row; }

double OutputEditor::clamp(const SliderState& slider, double value) {
    return std::clamp(value, slider.minimum, slider.maximum);
}

}  // namespace garvish
