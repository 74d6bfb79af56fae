/*
 * Turns a text of timed steps into a list, one line at a time and in file order. A step is "@"
 * with a time, followed by an input and its value, by "app" and a name, or by "end". The first bad
 * line ends the parse with an error giving its number, and no steps are returned; an empty text
 * gives an empty list.
 */
#include "engine/timeline.h"

#include <charconv>

namespace garvish {

namespace {

// Dropping "\r" as well lets files with Windows line ends parse the same. The answer is a view
// into `text`, not a copy.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The whole text must be the number: "12ms" fails because reading stops before the end, and an
// overflowing value fails by its error code. `out` may be written even on failure, so use it only
// after true.
bool readInteger(std::string_view text, std::int64_t& out) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    return !text.empty() && error == std::errc() && stop == end;
}

Error lineError(int line, const std::string& why) {
    return Error::errorWithDomainCodeDescription("Garvish", 0,
                                                 "line " + std::to_string(line) + ": " + why);
}

}  // namespace

Result<std::vector<TimelineStep>> parseTimeline(std::string_view text) {
    std::vector<TimelineStep> steps;
    int number = 0;
    std::int64_t last = 0;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::string_view line =
            trimmed(newline == std::string_view::npos ? text : text.substr(0, newline));
        // Moved on before the line is examined, so that skipping a blank line or a remark still
        // makes progress. Skipped lines are counted too, which keeps the numbers in errors true to
        // the file.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++number;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() != '@')
            return lineError(number, "a step starts with @ and its time in milliseconds");
        const auto space = line.find_first_of(" \t");
        TimelineStep step;
        step.line = number;
        // In "@1500 Button 1" the space is at 5, so four characters from 1 give "1500". With "@
        // 1500" the time is empty and is refused.
        if (!readInteger(line.substr(1, space == std::string_view::npos ? line.npos : space - 1),
                         step.ms) ||
            step.ms < 0)
            return lineError(number, "the time is not a whole number of milliseconds");
        // Equal times are allowed, and such steps keep their order in the file.
        if (step.ms < last) return lineError(number, "the time goes back");
        last = step.ms;
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : trimmed(line.substr(space));
        if (rest == "end") {
            step.kind = TimelineStep::Kind::End;
        } else if (rest.starts_with("app ") || rest.starts_with("app\t")) {
            // This form takes precedence over an input: "app 5" means the application "5", not an
            // input "app" with the value 5.
            step.kind = TimelineStep::Kind::Application;
            step.name = std::string(trimmed(rest.substr(4)));
            if (step.name.empty()) return lineError(number, "which application?");
        } else {
            // The input's name may hold spaces ("Hat Switch 1"): the value is the last word.
            const auto lastSpace = rest.find_last_of(" \t");
            if (rest.empty() || lastSpace == std::string_view::npos)
                return lineError(number, "expected INPUT VALUE, app NAME or end");
            step.kind = TimelineStep::Kind::Input;
            // "Hat Switch 1 0" gives the name "Hat Switch 1" and the value 0. With the value left
            // out, "Hat Switch 1" reads as "Hat Switch" set to 1.
            step.name = std::string(trimmed(rest.substr(0, lastSpace)));
            if (!readInteger(rest.substr(lastSpace + 1), step.value))
                return lineError(number, "the value is not a whole number");
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace garvish
