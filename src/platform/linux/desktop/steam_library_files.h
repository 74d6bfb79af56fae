#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace garvish {

inline constexpr const char* kSteamLibraryErrorDomain = "Garvish.SteamLibrary";

// Why a Steam library file was refused although it is KeyValues text (the error's code).
enum class SteamLibraryFileError {
    NotAManifest = 1,
    BadAppId,
    BadName,
    BadInstallDir,
    NotALibraryList,
};

// What a game's appmanifest_<id>.acf records about it.
struct SteamAppManifest {
    std::string appId;       // digits only
    std::string name;        // the title shown in Steam
    std::string installDir;  // its folder under steamapps/common, possibly empty

    friend bool operator==(const SteamAppManifest&, const SteamAppManifest&) = default;
};

// An app id that can name a file: 1 to 10 ASCII digits (Steam's ids are 32-bit).
bool isSteamAppId(std::string_view text);

// Reads an appmanifest: "AppState" { "appid" "..." "name" "..." "installdir" "..." }. Refused:
// text that is not KeyValues, no AppState block, an app id that is not one, a name that is
// empty, longer than 256 bytes or holds control characters, and an installdir that could
// leave its folder ("..", "." or a slash).
Result<SteamAppManifest> parseSteamAppManifest(std::string_view text);

// The library folders a libraryfolders.vdf lists, in its order: the "path" of each numbered
// block, or (the older form) each numbered entry's text. Relative paths are left out.
Result<std::vector<std::string>> parseSteamLibraryFolders(std::string_view text);

}  // namespace garvish
