#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace garvish {

// What the main controller answers the views about the lists it shows. Views hand in
// whatever index they hold (a table with no selected row says -1, a mapping that is not
// listed comes as the not-found position), so every answer checks its index: nothing is
// ever read outside a list.

// Whether the mapping at `from` may be moved to `to` in a list of `count`: the first mapping
// never moves and is never displaced, and a move must go somewhere else inside the list.
bool canMoveMappingFromIndex(std::int64_t from, std::int64_t to, std::int64_t count);

// Whether the mapping at `index` may be removed: any listed mapping but the first.
bool canRemoveMappingAtIndex(std::int64_t index, std::int64_t count);

// The element at `index`, or none when the index is outside the list.
template <typename T>
std::shared_ptr<T> elementAtIndex(const std::vector<std::shared_ptr<T>>& list,
                                  std::uint64_t index) {
    return index < list.size() ? list[index] : nullptr;
}

// The row of the mapping list to show as the mapping in effect, for the position a mapping
// change announces; none (no selected row) for the not-found position or any other index
// outside a list of `count`.
std::optional<std::int64_t> mappingRowForIndex(std::uint64_t mappingIndex, std::int64_t count);

}  // namespace garvish
