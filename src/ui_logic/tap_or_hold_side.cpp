/*
 * Turns the chooser's picks for one half of a tap or hold into an output object, and an existing
 * output back into picks. The current kind decides which detail counts: the key field, one of
 * three segmented choices or the mapping pop-up. Choosing a kind, loading and resetting all end in
 * tidy, which clears the details the kind does not use, so makeOutput reads the current kind's
 * detail without meeting leftovers of an earlier one.
 */
#include "ui_logic/tap_or_hold_side.h"

#include <algorithm>

#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"

namespace garvish {

TapOrHoldSide::TapOrHoldSide(bool continuousKinds, std::shared_ptr<KeyInputFieldFocus> keyFocus,
                             std::vector<std::int32_t> mouseButtonTags,
                             std::vector<std::int32_t> scrollDirectionTags)
    : kinds_{Kind::Nothing, Kind::MouseButton, Kind::MappingSwitch, Kind::MappingWhileHeld},
      keyInput_(std::make_shared<KeyInputFieldRules>(std::move(keyFocus))),
      mouseButton_{std::move(mouseButtonTags), std::nullopt},
      scrollDirection_{std::move(scrollDirectionTags), std::nullopt} {
    // Without the continuous kinds the list has five entries and the key press sits at position 4;
    // with them it has seven and the key press sits at 6.
    if (continuousKinds) {
        kinds_.push_back(Kind::MouseMove);
        kinds_.push_back(Kind::MouseScroll);
    }
    // Last: choosing it hands the focus to the key field, so arrow keys stepping through
    // the other kinds do not end up captured as the key.
    kinds_.push_back(Kind::KeyPress);
    keyInput_->setKeyCode(kNoKeyCode);
}

// kind_ is either taken from kinds_ or Nothing, which the list holds first, so the search finds
// it.
std::size_t TapOrHoldSide::kindIndex() const {
    return static_cast<std::size_t>(std::find(kinds_.begin(), kinds_.end(), kind_) -
                                    kinds_.begin());
}

bool TapOrHoldSide::chooseKind(std::size_t index) {
    if (index >= kinds_.size()) return false;
    kind_ = kinds_[index];
    // Choosing the current kind again keeps its detail, since tidy clears just what belongs to the
    // others.
    tidy();
    return true;
}

// A kind that is not offered is found at end(), which gives the index kinds_.size(), and the
// overload above refuses that: MouseMove among five kinds becomes 5 and answers false.
bool TapOrHoldSide::chooseKind(Kind kind) {
    return chooseKind(static_cast<std::size_t>(std::find(kinds_.begin(), kinds_.end(), kind) -
                                               kinds_.begin()));
}

bool TapOrHoldSide::chooseDetail(std::int64_t index) {
    if (targetsMappings()) return targets_.choose(index);
    SegmentedChoice* choice = segments();
    // Nothing and KeyPress have no segments and end here. The sign is tested before the cast, as
    // -1 would become a huge size.
    if (!choice || index < 0 || static_cast<std::size_t>(index) >= choice->tags.size())
        return false;
    choice->select(static_cast<std::size_t>(index));
    return true;
}

const SegmentedChoice* TapOrHoldSide::segments() const {
    switch (kind_) {
        case Kind::MouseButton:
            return &mouseButton_;
        case Kind::MouseMove:
            return &moveDirection_;
        case Kind::MouseScroll:
            return &scrollDirection_;
        default:
            return nullptr;
    }
}

SegmentedChoice* TapOrHoldSide::segments() {
    return const_cast<SegmentedChoice*>(std::as_const(*this).segments());
}

std::int64_t TapOrHoldSide::detailIndex() const {
    if (targetsMappings()) return targets_.selectedIndex();
    const SegmentedChoice* choice = segments();
    return choice && choice->selected ? static_cast<std::int64_t>(*choice->selected) : -1;
}

void TapOrHoldSide::load(const std::shared_ptr<GXOutput>& output) {
    // The details are filled in below while kind_ is still Nothing; tidy runs after kind_ is set,
    // so it keeps them.
    reset();
    Kind kind = Kind::Nothing;
    if (auto key = std::dynamic_pointer_cast<GXOutputKeyPress>(output)) {
        kind = Kind::KeyPress;
        keyInput_->setKeyCode(key->keyCode());
    } else if (auto button = std::dynamic_pointer_cast<GXOutputMouseButton>(output)) {
        kind = Kind::MouseButton;
        mouseButton_.selectTag(static_cast<std::int32_t>(button->button()));
    } else if (auto target = std::dynamic_pointer_cast<GXMappingTargetOutput>(output)) {
        // Both mapping kinds share the target base class, so a target that is not the held sort
        // counts as a switch.
        kind = std::dynamic_pointer_cast<GXOutputMappingWhileHeld>(output)
                   ? Kind::MappingWhileHeld
                   : Kind::MappingSwitch;
        targets_.show(*target);
    } else if (auto move = std::dynamic_pointer_cast<GXOutputMouseMove>(output)) {
        kind = Kind::MouseMove;
        // The axis serves as a position, which works because the move tags 0 to 3 equal their
        // positions. A negative axis selects nothing here, and tidy then falls back to the first
        // direction.
        if (move->axis() >= 0) moveDirection_.select(static_cast<std::size_t>(move->axis()));
        moveSpeed_ = move->speed();
    } else if (auto scroll = std::dynamic_pointer_cast<GXOutputMouseScroll>(output)) {
        kind = Kind::MouseScroll;
        scrollDirection_.selectTag(scroll->direction());
        scrollSpeed_ = scroll->speed();
        smooth_ = scroll->smooth();
    }
    // A mouse move loaded where moves are not offered ends as Nothing, and tidy wipes the
    // direction and speed just read from it.
    if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end()) kind = Kind::Nothing;
    kind_ = kind;
    tidy();
}

void TapOrHoldSide::reset() {
    kind_ = Kind::Nothing;
    tidy();
}

void TapOrHoldSide::tidy() {
    if (kind_ != Kind::KeyPress) keyInput_->setKeyCode(kNoKeyCode);
    if (!targetsMappings()) targets_.clear();
    // For a kind without segments, segments() is null and all three choices are cleared. Going
    // from MouseButton to MouseScroll clears the button and selects scroll position 0.
    for (SegmentedChoice* choice : {&mouseButton_, &moveDirection_, &scrollDirection_}) {
        if (choice != segments())
            choice->select(std::nullopt);
        else if (!choice->selected)
            choice->select(0);
    }
    if (kind_ != Kind::MouseMove) moveSpeed_ = kDefaultMouseSpeed;
    if (kind_ != Kind::MouseScroll) {
        scrollSpeed_ = 1;
        smooth_ = false;
    }
}

std::shared_ptr<GXOutput> TapOrHoldSide::makeOutput(const MappingAt& mappingAt) const {
    // Called just for the button, move and scroll kinds, where segments() is not null.
    const auto tag = [this] { return segments()->selectedTag().value_or(0); };
    switch (kind_) {
        case Kind::Nothing:
            return nullptr;
        case Kind::KeyPress:
            // A key press without a captured key makes no output, the same as Nothing.
            if (!keyInput_->hasKeyCode()) return nullptr;
            return std::make_shared<GXOutputKeyPress>(keyInput_->keyCode());
        case Kind::MouseButton:
            return std::make_shared<GXOutputMouseButton>(static_cast<std::uint32_t>(tag()));
        case Kind::MappingSwitch:
            return targets_.makeOutput<GXOutputMapping>(mappingAt(targets_.selectedIndex()));
        case Kind::MappingWhileHeld:
            return targets_.makeOutput<GXOutputMappingWhileHeld>(
                mappingAt(targets_.selectedIndex()));
        case Kind::MouseMove:
            return std::make_shared<GXOutputMouseMove>(tag(), moveSpeed_);
        case Kind::MouseScroll:
            return std::make_shared<GXOutputMouseScroll>(tag(), scrollSpeed_, smooth_);
    }
    return nullptr;
}

}  // namespace garvish
