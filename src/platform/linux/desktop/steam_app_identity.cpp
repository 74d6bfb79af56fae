/*
 * Recognises Steam games from text alone: a window class, a path through a Proton prefix, or a
 * path inside a library's games folder. Both path readers split the path with componentsOf() and
 * look for marker folders by position, so doubled slashes make no difference. Links and ".." are
 * not resolved here, and an id is returned only when isSteamAppId() accepts it.
 */
#include "platform/linux/desktop/steam_app_identity.h"

#include <algorithm>
#include <vector>

#include "platform/linux/desktop/steam_library_files.h"

namespace garvish {

namespace {

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The non-empty components of a path, in order.
std::vector<std::string_view> componentsOf(std::string_view path) {
    // The views point into the caller's text and hold only as long as it does. "/a//b/" gives "a"
    // and "b".
    std::vector<std::string_view> components;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (!component.empty()) components.push_back(component);
        // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix() would take nothing away.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return components;
}

}  // namespace

std::optional<std::string> steamAppIdOfWindowClass(std::string_view windowClass) {
    constexpr std::string_view kPrefix = "steam_app_";
    // `<=` also turns away the bare prefix, so the id below has at least one character.
    if (windowClass.size() <= kPrefix.size() ||
        !equalsIgnoringASCIICase(windowClass.substr(0, kPrefix.size()), kPrefix))
        return std::nullopt;
    const std::string_view id = windowClass.substr(kPrefix.size());
    if (!isSteamAppId(id)) return std::nullopt;
    return std::string(id);
}

std::optional<std::string> steamAppIdOfCompatDataPath(std::string_view path) {
    const std::vector<std::string_view> components = componentsOf(path);
    // The id must be followed by something inside the prefix.
    for (std::size_t i = 0; i + 2 < components.size(); ++i)
        if (components[i] == "compatdata" && isSteamAppId(components[i + 1]))
            return std::string(components[i + 1]);
    return std::nullopt;
}

std::optional<SteamInstallLocation> steamInstallLocationOf(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    const std::vector<std::string_view> components = componentsOf(path);
    // Three components must follow "steamapps": "common", the game's folder and something inside
    // it.
    for (std::size_t i = 0; i + 3 < components.size(); ++i) {
        if (!equalsIgnoringASCIICase(components[i], "steamapps") ||
            !equalsIgnoringASCIICase(components[i + 1], "common"))
            continue;
        const std::string_view installDir = components[i + 2];
        if (installDir == "." || installDir == "..") return std::nullopt;
        SteamInstallLocation location;
        // "/mnt/g/steamapps/common/Foo/bin/foo" matches at i = 2, which gives library "/mnt/g" and
        // installDir "Foo".
        for (std::size_t j = 0; j < i; ++j) location.library += "/" + std::string(components[j]);
        // With "steamapps" directly under the root, i is 0 and the loop adds nothing.
        if (location.library.empty()) location.library = "/";
        location.installDir = std::string(installDir);
        return location;
    }
    return std::nullopt;
}

}  // namespace garvish
