/*
 * Finds the title of the Steam game a running application belongs to. gameTitle() turns the window
 * class or executable path into an app id or an install location, and the two lookups then search
 * the manifests of the folders that libraryFolders() gathers. That list is rebuilt for each
 * lookup, while the parsed files come from the two caches. Folders are compared by real path
 * throughout, so links to the same library count as one. Whatever is missing or refused ends in no
 * title, not in an error.
 */
#include "platform/linux/desktop/steam_library.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

namespace garvish {

namespace {

namespace fs = std::filesystem;

// More manifests than any library holds; a folder with more is not read further.
constexpr int kMaxLibraryEntries = 100000;

// "appmanifest_<id>.acf" answers the id.
std::optional<std::string> appIdOfManifestFileName(const std::string& name) {
    constexpr std::string_view kPrefix = "appmanifest_", kSuffix = ".acf";
    // The length test leaves at least one character for the id and keeps prefix and suffix from
    // overlapping. "appmanifest_620.acf" has 19 characters, less 12 and 4, which leaves "620".
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix))
        return std::nullopt;
    std::string id = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (!isSteamAppId(id)) return std::nullopt;
    return id;
}

fs::path manifestPath(const fs::path& library, const std::string& appId) {
    return library / "steamapps" / ("appmanifest_" + appId + ".acf");
}

// canonical() resolves links and fails for a path that does not exist; with the error code, a
// failure gives no folder instead of an exception.
std::optional<fs::path> realFolder(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (error || !fs::is_directory(real, error)) return std::nullopt;
    return real;
}

}  // namespace

std::vector<fs::path> SteamLibrary::standardRoots(const fs::path& home) {
    return {home / ".steam" / "steam", home / ".local" / "share" / "Steam",
            home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam"};
}

std::vector<fs::path> SteamLibrary::rootsOfThisUser() {
    const char* home = std::getenv("HOME");
    // An empty or relative $HOME is refused too, as the roots would otherwise depend on the
    // working directory.
    if (!home || home[0] != '/') return {};
    return standardRoots(home);
}

SteamLibrary::SteamLibrary(std::vector<fs::path> roots)
    : roots_(std::move(roots)),
      libraryLists_(kMaxLibraryFoldersBytes, parseSteamLibraryFolders, "Steam library list"),
      manifests_(kMaxManifestBytes, parseSteamAppManifest, "Steam manifest") {}

// Tries the evidence in order: window class, Proton prefix, install folder. An id without a
// readable manifest does not end the search; the next kind of evidence is tried.
std::optional<std::string> SteamLibrary::gameTitle(const RunningApplication& application) {
    if (application.bundleIdentifier)
        if (auto appId = steamAppIdOfWindowClass(*application.bundleIdentifier))
            if (auto title = titleOfApp(*appId)) return title;
    if (!application.executablePath) return std::nullopt;
    if (auto appId = steamAppIdOfCompatDataPath(*application.executablePath))
        if (auto title = titleOfApp(*appId)) return title;
    if (auto location = steamInstallLocationOf(*application.executablePath))
        return titleOfInstallLocation(*location);
    return std::nullopt;
}

std::vector<fs::path> SteamLibrary::libraryFolders() {
    std::vector<fs::path> folders;
    std::set<fs::path> seen;
    // Answers true only for a folder that exists and was not added before. When ~/.steam/steam
    // links to ~/.local/share/Steam, the second of them gives the same real path and is passed
    // over.
    auto add = [&](const fs::path& path) {
        const std::optional<fs::path> real = realFolder(path);
        if (!real || !seen.insert(*real).second) return false;
        folders.push_back(*real);
        return true;
    };
    for (const fs::path& root : roots_) {
        // ~/.steam/steam is mostly a link to another root, whose list is read once.
        if (!add(root)) continue;
        const std::vector<std::string>* listed =
            libraryLists_.valueAt(root / "steamapps" / "libraryfolders.vdf");
        // A root whose list cannot be had still counts as a library itself, since it was added
        // above.
        if (!listed) continue;
        for (const std::string& folder : *listed) add(folder);
    }
    return folders;
}

std::optional<std::string> SteamLibrary::titleOfApp(const std::string& appId) {
    // The id becomes part of a file name: digits only.
    if (!isSteamAppId(appId)) return std::nullopt;
    for (const fs::path& library : libraryFolders()) {
        const SteamAppManifest* manifest = manifests_.valueAt(manifestPath(library, appId));
        // The id inside the manifest must agree with the one in its file name; otherwise the next
        // library is tried.
        if (manifest && manifest->appId == appId) return manifest->name;
    }
    return std::nullopt;
}

std::optional<std::string> SteamLibrary::titleOfInstallLocation(
    const SteamInstallLocation& location) {
    const std::optional<fs::path> library = realFolder(location.library);
    if (!library) return std::nullopt;
    const std::vector<fs::path> folders = libraryFolders();
    // The path came from a running program, so its library counts only if Steam's own lists name
    // it. Both sides are real paths, which makes plain equality enough.
    if (std::find(folders.begin(), folders.end(), *library) == folders.end()) return std::nullopt;
    const fs::path steamapps = *library / "steamapps";
    // Proton and the runtimes run every game from their folders: a program there tells no
    // game. They are known by the tool manifest at the top of their folder.
    std::error_code error;
    if (fs::exists(steamapps / "common" / location.installDir / "toolmanifest.vdf", error))
        return std::nullopt;
    int seenEntries = 0;
    // Both the constructor and increment() report through `error`, so a folder that cannot be read
    // ends the loop without an exception.
    for (fs::directory_iterator it(steamapps, error), end; !error && it != end;
         it.increment(error)) {
        // Every entry counts towards the limit, manifest or not.
        if (++seenEntries > kMaxLibraryEntries) break;
        const std::optional<std::string> appId =
            appIdOfManifestFileName(it->path().filename().string());
        if (!appId) continue;
        const SteamAppManifest* manifest = manifests_.valueAt(it->path());
        // The folder name is compared exactly, letter case included, although "steamapps" and
        // "common" were matched in any case.
        if (manifest && manifest->appId == *appId && manifest->installDir == location.installDir)
            return manifest->name;
    }
    return std::nullopt;
}

}  // namespace garvish
