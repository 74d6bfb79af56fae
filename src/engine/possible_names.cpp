/*
 * Gathers the names an application goes by from its own details, its paths and its windows on
 * screen. One route lists every name found, for looking up an existing mapping; the other settles
 * on a single name for a mapping to take. Nothing is cached, so window titles are asked for anew
 * and can differ between calls.
 */
#include "engine/possible_names.h"

#include <filesystem>

#include "foundation/localized_strings.h"
#include "foundation/utf8.h"

namespace garvish {

namespace {

// An empty name counts as absent, so it can neither match a mapping nor become its name.
bool present(const std::optional<std::string>& name) { return name && !name->empty(); }

}  // namespace

std::vector<std::string> GXPossibleNames::windowTitles() const {
    std::vector<std::string> titles;
    for (const WindowDescription& window : workspace_.onScreenWindows()) {
        if (window.ownerProcessIdentifier == app_.processIdentifier && present(window.title))
            titles.push_back(*window.title);
    }
    return titles;
}

std::optional<std::string> GXPossibleNames::frontWindowTitle() const {
    std::vector<std::string> titles = windowTitles();
    if (titles.empty()) return std::nullopt;
    return std::move(titles.front());
}

std::optional<std::string> GXPossibleNames::bundleFileName() const {
    if (!present(app_.bundlePath)) return std::nullopt;
    // Drops the last extension only: "/Applications/Foo.app" gives "Foo". A path ending in a slash
    // has no file name and so yields nothing.
    std::string stem = std::filesystem::path(*app_.bundlePath).stem().string();
    if (stem.empty()) return std::nullopt;
    return stem;
}

std::optional<std::string> GXPossibleNames::executableFileName() const {
    if (!present(app_.executablePath)) return std::nullopt;
    std::string name = std::filesystem::path(*app_.executablePath).filename().string();
    if (name.empty()) return std::nullopt;
    return name;
}

std::vector<std::string> GXPossibleNames::possibleMappingNames() const {
    std::vector<std::string> names;
    auto add = [&names](const std::optional<std::string>& name) {
        if (present(name)) names.push_back(*name);
    };
    // The order of these calls is the priority, as activateMappingForProcess() takes the first
    // name that has a mapping. Repeated names stay in, since a second failed lookup changes
    // nothing.
    add(app_.gameTitle);
    add(app_.bundleIdentifier);
    add(app_.localizedName);
    add(bundleFileName());
    add(executableFileName());
    add(frontWindowTitle());
    return names;
}

std::string GXPossibleNames::bestMappingName() const {
    // The name is stored with the mappings as JSON, which only holds UTF-8; window titles and
    // file names may be any bytes.
    return validUTF8(bestMappingNameAsFound());
}

std::string GXPossibleNames::bestMappingNameAsFound() const {
    if (present(app_.gameTitle)) return *app_.gameTitle;
    // Players and wrappers whose own name says nothing about the program they run.
    const bool special = app_.bundleIdentifier == "com.macromedia.Flash Player Debugger.app" ||
                         app_.bundleIdentifier == "com.macromedia.Flash Player.app" ||
                         app_.localizedName == "wine.bin";
    // For "wine.bin" without a game title or bundle path, a front window titled "Chess" gives
    // "Chess"; an ordinary program would have answered its localized name here.
    if (!special) {
        if (present(app_.localizedName)) return *app_.localizedName;
        if (present(app_.bundleIdentifier)) return *app_.bundleIdentifier;
    }
    if (auto name = bundleFileName()) return *name;
    if (auto title = frontWindowTitle()) return *title;
    if (auto name = executableFileName()) return *name;
    // Only the special programs get here with either of these names present, as a last resort when
    // no path or window gave a better one.
    if (present(app_.localizedName)) return *app_.localizedName;
    if (present(app_.bundleIdentifier)) return *app_.bundleIdentifier;
    // The placeholder's own name, so a mapping renamed to it can still be claimed by a later
    // application.
    return localizedString("@Application");
}

}  // namespace garvish
