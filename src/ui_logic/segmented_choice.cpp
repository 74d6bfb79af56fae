/*
 * Stores the selection as a position and translates it to and from tags; an unknown tag clears it.
 */
#include "ui_logic/segmented_choice.h"

#include <algorithm>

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
    // The position is not checked again, so tags must not shrink while a segment is selected.
    return tags[*selected];
}

}  // namespace garvish
