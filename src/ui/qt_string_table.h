#pragma once

#include "foundation/localized_strings.h"

namespace garvish {

// The string table of the logic backed by Qt's translations: a key is looked up in the
// context "Garvish" of the installed translators, and shows as it stands without an entry.
class QtStringTable final : public StringTable {
public:
    static constexpr const char* kContext = "Garvish";
    std::string lookup(std::string_view key) const override;
};

}  // namespace garvish
