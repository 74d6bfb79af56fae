// Feeds arbitrary bytes to the readers of Steam's library files, as a manifest and as a
// library list. Nothing may crash, and what is accepted keeps the promises the library
// relies on: an app id of digits that can name a file, a name that can be shown, absolute
// library paths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/desktop/steam_library_files.h"
#include "platform/linux/desktop/valve_key_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)garvish::parseKeyValues(text);

    if (auto manifest = garvish::parseSteamAppManifest(text)) {
        if (!garvish::isSteamAppId(manifest->appId)) std::abort();
        const std::string& name = manifest->name;
        if (name.empty() || name.size() > 256) std::abort();
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            std::abort();
        if (manifest->installDir.find('/') != std::string::npos || manifest->installDir == "..")
            std::abort();
    }
    if (auto folders = garvish::parseSteamLibraryFolders(text)) {
        for (const std::string& folder : *folders)
            if (folder.empty() || folder.front() != '/') std::abort();
    }
    return 0;
}
