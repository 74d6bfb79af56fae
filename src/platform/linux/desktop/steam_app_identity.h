#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace garvish {

// How a running program shows which Steam game it is, read from its names alone (no file is
// touched).

// The app id of a window class "steam_app_<id>" (in any letter case), which Steam gives the
// windows of games it runs through Proton; none for any other class, "steam_app_" and
// "steam_app_12x" included.
std::optional<std::string> steamAppIdOfWindowClass(std::string_view windowClass);

// The app id of a path through Proton's prefix of a game, ".../compatdata/<id>/...".
std::optional<std::string> steamAppIdOfCompatDataPath(std::string_view path);

// Where a file under a Steam library's games folder lies:
// <library>/steamapps/common/<installDir>/...
struct SteamInstallLocation {
    std::string library;
    std::string installDir;

    friend bool operator==(const SteamInstallLocation&, const SteamInstallLocation&) = default;
};

// The library and game folder of an absolute path inside a game's folder; none for any other
// path (the folder itself included).
std::optional<SteamInstallLocation> steamInstallLocationOf(std::string_view path);

}  // namespace garvish
