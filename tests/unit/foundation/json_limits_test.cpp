/*
 * Checks JSON parsing with a limit on nesting, and the function that measures the depth of a
 * parsed value. A table tries both sides of a limit of 3, then the default limit is tried at its
 * edge.
 */
#include "foundation/json_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace garvish {
namespace {

// nestedArrays(2, "1") gives [[1]].
std::string nestedArrays(std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonLimits, NestingUpToTheLimitIsReadAndOneLevelMoreIsRefused) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // Objects and arrays count alike, so {"a": [[1]]} has depth 3. Siblings do not add up: [[],
    // [], [[]]] is 3 deep as well.
    const std::vector<Case> cases = {
        {nestedArrays(3), true},        {nestedArrays(4), false},
        {nestedArrays(3, "1"), true},  // a value inside the deepest array is no level
        {nestedArrays(3, "{}"), false}, {R"({"a": [[1]]})", true},
        {R"({"a": [[{}]]})", false},    {R"([[], [], [[]]])", true},
        {nestedArrays(200000), false},  // refused early, without deep recursion
    };
    for (const Case& c : cases) {
        // Keeps failure messages short; the longest text has 400000 characters.
        const std::string shown = c.text.substr(0, 40);
        if (c.accepted) {
            EXPECT_NO_THROW(parseJsonWithinDepth(c.text, 3)) << shown;
        } else {
            EXPECT_THROW(parseJsonWithinDepth(c.text, 3), JsonNestedTooDeeply) << shown;
        }
    }
    EXPECT_NO_THROW(parseJsonWithinDepth(nestedArrays(kMaxJsonDepth)));
    EXPECT_THROW(parseJsonWithinDepth(nestedArrays(kMaxJsonDepth + 1)), JsonNestedTooDeeply);
    // Malformed text within the limit still raises the library's own exception.
    EXPECT_THROW(parseJsonWithinDepth("[1,"), nlohmann::json::parse_error);
}

TEST(JsonLimits, DepthCountsNestedArraysAndObjects) {
    EXPECT_EQ(jsonDepth(nlohmann::json(5)), 0u);
    EXPECT_EQ(jsonDepth(nlohmann::json::array()), 1u);
    // The deepest path goes through object, array, object and array, which makes 4.
    EXPECT_EQ(jsonDepth(nlohmann::json::parse(R"({"a": [1, {"b": []}], "c": 2})")), 4u);
    EXPECT_EQ(jsonDepth(parseJsonWithinDepth(nestedArrays(kMaxJsonDepth))), kMaxJsonDepth);
}

}  // namespace
}  // namespace garvish
