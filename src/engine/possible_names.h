#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/workspace.h"

namespace garvish {

// The names under which a mapping may be meant for an application, and the one name a
// placeholder mapping takes when that application claims it.
class GXPossibleNames {
public:
    GXPossibleNames(const RunningApplication& application, Workspace& workspace)
        : app_(application), workspace_(workspace) {}

    // Titles of the application's titled windows on screen, front to back.
    std::vector<std::string> windowTitles() const;
    std::optional<std::string> frontWindowTitle() const;

    // Candidates in priority order: game title, bundle identifier, localized name, bundle file
    // name without extension, executable file name, front window title; absent ones left out.
    // The title comes first: it is the name a player gives a game's mapping, and it names that
    // one game where a class such as "steam_app_367520" says nothing to a reader.
    std::vector<std::string> possibleMappingNames() const;

    // The game title when there is one, else the most telling of the application's own names.
    std::string bestMappingName() const;

private:
    std::string bestMappingNameAsFound() const;
    std::optional<std::string> bundleFileName() const;
    std::optional<std::string> executableFileName() const;

    const RunningApplication& app_;
    Workspace& workspace_;
};

}  // namespace garvish
