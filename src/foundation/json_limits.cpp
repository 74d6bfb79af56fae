/*
 * Keeps JSON nesting in bounds: parsing stops at the first container that is too deep, and a
 * finished value is measured with a list of pending nodes instead of recursion, so depth costs no
 * call stack.
 */
#include "foundation/json_limits.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace garvish {

nlohmann::json parseJsonWithinDepth(std::string_view text, std::size_t maxDepth) {
    // The parser reports each container's start with the number of containers around it.
    const auto limitDepth = [maxDepth](int depth, nlohmann::json::parse_event_t event,
                                       nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        // With maxDepth 2, [[1]] opens at depths 0 and 1 and passes, while the third bracket of
        // [[[1]]] opens at 2 and throws. A maxDepth of 0 admits only plain values.
        if (opens && static_cast<std::size_t>(depth) >= maxDepth) throw JsonNestedTooDeeply{};
        return true;
    };
    return nlohmann::json::parse(text, limitDepth);
}

std::size_t jsonDepth(const nlohmann::json& value) {
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        // Copied, because pop_back() destroys the entry.
        const auto [node, above] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        // For {"a":[1]} the object counts 1 and the array 2, so the answer is 2; an empty
        // container counts 1 and a plain value 0.
        deepest = std::max(deepest, above + 1);
        for (const auto& child : *node) pending.emplace_back(&child, above + 1);
    }
    return deepest;
}

}  // namespace garvish
