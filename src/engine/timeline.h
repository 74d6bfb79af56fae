#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace garvish {

// One line of a timeline for a dry run of a mapping: at `ms`, an input of the device takes a
// value, another application comes to the front, or the run ends.
struct TimelineStep {
    enum class Kind { Input, Application, End };
    Kind kind = Kind::Input;
    std::int64_t ms = 0;
    int line = 0;            // where it stands in the text, from 1
    std::string name;        // Input: the element as the input tree names it; Application: its name
    std::int64_t value = 0;  // Input: the element's logical value
};

// Reads a timeline: one step a line, `@MS INPUT VALUE`, `@MS app NAME` or `@MS end`, times
// in whole milliseconds that never go back; blank lines and lines starting with # are
// skipped. A line that is none of these is an error naming its number.
Result<std::vector<TimelineStep>> parseTimeline(std::string_view text);

}  // namespace garvish
