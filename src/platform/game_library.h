#pragma once

#include <optional>
#include <string>

#include "platform/workspace.h"

namespace garvish {

// A store of installed games (Steam's library) that can tell which game a running application
// is and under which title the store lists it.
class GameLibrary {
public:
    virtual ~GameLibrary() = default;

    // The title of the game `application` runs, or none when it is no game the library knows.
    // Unreadable or malformed library files count as unknown; nothing is thrown.
    virtual std::optional<std::string> gameTitle(const RunningApplication& application) = 0;
};

}  // namespace garvish
