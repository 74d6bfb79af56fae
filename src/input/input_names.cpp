#include "input/input_names.h"

#include "foundation/localized_strings.h"

namespace garvish {

std::string localizedNumbered(std::string_view key, std::int32_t number) {
    std::string text = localizedString(key);
    if (auto at = text.find("%d"); at != std::string::npos) {
        text.replace(at, 2, std::to_string(number));
    }
    return text;
}

std::string numberedEid(std::string_view kind, std::int32_t number) {
    return std::string(kind) + " " + std::to_string(number);
}

}  // namespace garvish
