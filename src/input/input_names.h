#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace garvish {

// The localized text for `key` with its "%d" replaced by `number` ("button %d" gives
// "button 3" with no table entry). Done by substitution so that a translation can never
// smuggle in another conversion.
std::string localizedNumbered(std::string_view key, std::int32_t number);

// The element identifier "%s %d" of the n-th input of a kind: "Button 3", "Axis 1".
std::string numberedEid(std::string_view kind, std::int32_t number);

}  // namespace garvish
