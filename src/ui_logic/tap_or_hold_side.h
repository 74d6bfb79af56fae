#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mapping/output.h"
#include "ui_logic/key_input_field_rules.h"
#include "ui_logic/mapping_choice.h"
#include "ui_logic/segmented_choice.h"

namespace garvish {

// The speed a new mouse move starts with.
inline constexpr float kDefaultMouseSpeed = 10.0f;

// One side of a tap or hold in the output editor, chosen compactly: a kind, and the kind's
// one detail (a key, a mouse button, a direction or a target mapping). A move or scroll
// loaded here keeps its speed and smoothness; a new one starts at the defaults.
class TapOrHoldSide {
public:
    enum class Kind {
        Nothing,
        KeyPress,
        MouseButton,
        MappingSwitch,
        MappingWhileHeld,
        MouseMove,
        MouseScroll,
    };
    // The target of the mapping kinds, by its index in the pop-up; none when there is none.
    using MappingAt = std::function<std::shared_ptr<GXMapping>(std::int64_t)>;

    // `continuousKinds`: whether mouse move and scroll are offered (not for a tap, which is
    // over at once and would never move).
    TapOrHoldSide(bool continuousKinds, std::shared_ptr<KeyInputFieldFocus> keyFocus,
                  std::vector<std::int32_t> mouseButtonTags,
                  std::vector<std::int32_t> scrollDirectionTags);

    // The kinds offered, in the chooser's order.
    const std::vector<Kind>& kinds() const { return kinds_; }
    Kind kind() const { return kind_; }
    std::size_t kindIndex() const;
    // Chooses the kind at that position of kinds(); false for a position outside them.
    bool chooseKind(std::size_t index);
    bool chooseKind(Kind kind);
    // Chooses the detail at that position (a segment, or a mapping of the pop-up); false
    // when the kind has no such detail.
    bool chooseDetail(std::int64_t index);

    // The segments of the kind's detail: buttons, move or scroll directions; none for the
    // other kinds.
    const SegmentedChoice* segments() const;
    bool targetsMappings() const {
        return kind_ == Kind::MappingSwitch || kind_ == Kind::MappingWhileHeld;
    }
    // The detail's selected position: the segment, or the target's pop-up index; -1: none.
    std::int64_t detailIndex() const;
    MappingChoice& targets() { return targets_; }
    const MappingChoice& targets() const { return targets_; }
    KeyInputFieldRules& keyInput() { return *keyInput_; }
    const KeyInputFieldRules& keyInput() const { return *keyInput_; }

    // Shows the output; none, or a kind this side does not offer, shows nothing.
    void load(const std::shared_ptr<GXOutput>& output);
    // Back to nothing, every detail cleared.
    void reset();
    std::shared_ptr<GXOutput> makeOutput(const MappingAt& mappingAt) const;

private:
    // Clears what the kind does not use and gives defaults to what it uses.
    void tidy();
    SegmentedChoice* segments();

    std::vector<Kind> kinds_;
    Kind kind_ = Kind::Nothing;
    std::shared_ptr<KeyInputFieldRules> keyInput_;
    SegmentedChoice mouseButton_;
    SegmentedChoice moveDirection_{{0, 1, 2, 3}, std::nullopt};
    SegmentedChoice scrollDirection_;
    MappingChoice targets_;
    float moveSpeed_ = kDefaultMouseSpeed;
    float scrollSpeed_ = 1;
    bool smooth_ = false;
};

}  // namespace garvish
