#pragma once

#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>
#include <string_view>

namespace garvish {

// How deeply arrays and objects may nest in JSON text read from outside (mapping files, the
// settings). Real files stay far below it; the limit keeps the recursive writer and the
// destructor of a parsed value within a small stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Thrown by parseJsonWithinDepth for text nested deeper than its limit.
struct JsonNestedTooDeeply : std::exception {
    const char* what() const noexcept override { return "JSON text is nested too deeply"; }
};

// Parses JSON text whose arrays and objects nest at most `maxDepth` deep (a top-level
// object is depth 1). Throws nlohmann::json's exceptions for text that is not JSON and
// JsonNestedTooDeeply as soon as the limit is passed, before the deeper part is built.
nlohmann::json parseJsonWithinDepth(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// How deeply arrays and objects nest in `value` (0 for a scalar), measured without recursion
// so that any value can be measured.
std::size_t jsonDepth(const nlohmann::json& value);

}  // namespace garvish
