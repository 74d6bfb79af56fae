/*
 * Bounds checks on positions in the mapping list, computed from the arguments alone; moving and
 * removing also keep index 0 fixed.
 */
#include "ui_logic/mapping_list_answers.h"

namespace garvish {

bool canMoveMappingFromIndex(std::int64_t from, std::int64_t to, std::int64_t count) {
    if (from == 0 || to == 0 || from == to) return false;
    // A source outside the list has nothing to move.
    if (from < 0 || from >= count) return false;
    return to > 0 && to < count;
}

bool canRemoveMappingAtIndex(std::int64_t index, std::int64_t count) {
    return index > 0 && index < count;
}

std::optional<std::int64_t> mappingRowForIndex(std::uint64_t mappingIndex, std::int64_t count) {
    // The signed count is tested first, since a negative one cast to unsigned would let huge
    // indexes through.
    if (count <= 0 || mappingIndex >= static_cast<std::uint64_t>(count)) return std::nullopt;
    return static_cast<std::int64_t>(mappingIndex);
}

}  // namespace garvish
