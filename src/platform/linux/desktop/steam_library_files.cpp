/*
 * Turns the text of Steam's manifests and library lists into checked values. parseKeyValues()
 * reads the syntax, and the two parsers here then pick out the entries they need and test them. A
 * manifest is refused as a whole at its first bad field, whereas a library list merely drops
 * entries it cannot use. Key lookups go through child() and childText() and so ignore letter case.
 */
#include "platform/linux/desktop/steam_library_files.h"

#include <algorithm>

#include "platform/linux/desktop/valve_key_values.h"

namespace garvish {

namespace {

constexpr std::size_t kMaxNameBytes = 256;

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as control
        // characters: 0xC3 would be -61, below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool isPlainFolderName(std::string_view name) {
    return name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

Error refused(SteamLibraryFileError code, std::string description) {
    return Error::errorWithDomainCodeDescription(kSteamLibraryErrorDomain, static_cast<int>(code),
                                                 std::move(description));
}

}  // namespace

// Ten digits are enough for 4294967295, the largest 32-bit number. Only the length is limited, not
// the value, and the id stays text.
bool isSteamAppId(std::string_view text) { return text.size() <= 10 && allDigits(text); }

Result<SteamAppManifest> parseSteamAppManifest(std::string_view text) {
    Result<KeyValuesEntry> parsed = parseKeyValues(text);
    if (!parsed) return parsed.error();
    const KeyValuesEntry* state = parsed->child("AppState");
    if (!state || !state->isBlock)
        return refused(SteamLibraryFileError::NotAManifest, "no \"AppState\" block");
    SteamAppManifest manifest;
    // A missing key and a key that holds a block both become "", which the check below refuses.
    manifest.appId = state->childText("appid").value_or("");
    if (!isSteamAppId(manifest.appId))
        return refused(SteamLibraryFileError::BadAppId, "no app id of digits");
    manifest.name = state->childText("name").value_or("");
    if (manifest.name.empty() || manifest.name.size() > kMaxNameBytes ||
        hasControlCharacter(manifest.name))
        return refused(SteamLibraryFileError::BadName, "no name that can be shown");
    manifest.installDir = state->childText("installdir").value_or("");
    // An empty installdir is let through: the manifest can still give a title by app id.
    if (!manifest.installDir.empty() && !isPlainFolderName(manifest.installDir))
        return refused(SteamLibraryFileError::BadInstallDir, "an installdir outside its folder");
    return manifest;
}

Result<std::vector<std::string>> parseSteamLibraryFolders(std::string_view text) {
    Result<KeyValuesEntry> parsed = parseKeyValues(text);
    if (!parsed) return parsed.error();
    const KeyValuesEntry* list = parsed->child("libraryfolders");
    if (!list || !list->isBlock)
        return refused(SteamLibraryFileError::NotALibraryList, "no \"libraryfolders\" block");
    std::vector<std::string> folders;
    for (const KeyValuesEntry& entry : list->children) {
        if (!allDigits(entry.key)) continue;  // "contentstatsid" and the like
        // Takes both forms: "1" { "path" "/mnt/games" } and "1" "/mnt/games" give the same folder.
        const std::string path = entry.isBlock ? entry.childText("path").value_or("") : entry.text;
        if (!path.empty() && path.front() == '/') folders.push_back(path);
    }
    return folders;
}

}  // namespace garvish
