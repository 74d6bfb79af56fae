#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/game_library.h"
#include "platform/linux/desktop/checked_file_cache.h"
#include "platform/linux/desktop/steam_app_identity.h"
#include "platform/linux/desktop/steam_library_files.h"

namespace garvish {

// The games of the user's Steam installations, read from Steam's own files: each root's
// steamapps/libraryfolders.vdf names the library folders, each library's
// steamapps/appmanifest_<id>.acf names one installed game.
//
// An application is a Steam game by its window class "steam_app_<id>" (Proton), by a path
// through Proton's prefix "compatdata/<id>/", or by an executable inside a library's
// steamapps/common/<installdir>/ (a native game). The files are untrusted: size-capped,
// refused when malformed (one log line a file until it changes) and cached until they change.
class SteamLibrary final : public GameLibrary {
public:
    // A libraryfolders.vdf lists a few folders; a manifest holds a few dozen lines.
    static constexpr std::size_t kMaxLibraryFoldersBytes = 1024 * 1024;
    static constexpr std::size_t kMaxManifestBytes = 64 * 1024;

    // Where Steam keeps its installation under a home folder: ~/.steam/steam (mostly a link
    // to the next), ~/.local/share/Steam, and the Flatpak's.
    static std::vector<std::filesystem::path> standardRoots(const std::filesystem::path& home);
    // Those of the user running the program ($HOME); none without a home.
    static std::vector<std::filesystem::path> rootsOfThisUser();

    explicit SteamLibrary(std::vector<std::filesystem::path> roots);

    std::optional<std::string> gameTitle(const RunningApplication& application) override;

    // The library folders: each root that exists and the folders its libraryfolders.vdf
    // lists, each once (by real path), in that order.
    std::vector<std::filesystem::path> libraryFolders();

    // The title of an installed game by its app id, from the first library with its manifest.
    std::optional<std::string> titleOfApp(const std::string& appId);

    // The title of the game installed in `location`'s folder, when that is one of the
    // libraries' and no compatibility tool (Proton, a runtime) is installed there.
    std::optional<std::string> titleOfInstallLocation(const SteamInstallLocation& location);

private:
    std::vector<std::filesystem::path> roots_;
    CheckedFileCache<std::vector<std::string>> libraryLists_;
    CheckedFileCache<SteamAppManifest> manifests_;
};

}  // namespace garvish
