#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace garvish {

// A row of segments of which at most one is selected; each segment carries a tag.
struct SegmentedChoice {
    std::vector<std::int32_t> tags;
    std::optional<std::size_t> selected;  // none: no segment selected

    // Selects the segment; an index outside the row selects none.
    void select(std::optional<std::size_t> index);
    void selectTag(std::int32_t tag);
    std::optional<std::int32_t> selectedTag() const;
};

}  // namespace garvish
