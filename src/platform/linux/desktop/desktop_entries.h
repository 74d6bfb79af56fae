#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garvish {

// The parts of a freedesktop .desktop file that tell which application a window belongs to.
struct DesktopEntry {
    std::string id;  // desktop file id without ".desktop", e.g. "org.gnome.Calculator"
    std::filesystem::path path;
    std::string name;                           // Name in the user's language, else Name
    std::optional<std::string> startupWMClass;  // StartupWMClass
    std::string program;                        // file name of Exec's program, or of TryExec
};

// Reads one entry; nothing for a file that is not an application entry, is hidden, or has
// no name. `language` is a locale such as "de_DE.UTF-8" (empty: untranslated names).
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string id,
                                              std::filesystem::path path,
                                              std::string_view language);

// The user's language for entry names, from LC_ALL, LC_MESSAGES or LANG.
std::string messagesLanguage();

// All application entries of a list of "applications" folders, the first folder winning for
// an id, as the XDG base directory rules say. Read lazily and again when a folder changes.
class DesktopEntryIndex {
public:
    DesktopEntryIndex(std::vector<std::filesystem::path> folders, std::string language);

    // $XDG_DATA_HOME/applications then each $XDG_DATA_DIRS/applications.
    static std::vector<std::filesystem::path> standardFolders();

    // The entry of a window: by StartupWMClass equal to the window's class or instance name,
    // then by an id equal to one of them (ignoring letter case), then by the program file.
    const DesktopEntry* find(const std::optional<std::string>& windowClass,
                             const std::optional<std::string>& windowInstance,
                             const std::optional<std::string>& executablePath);

    const std::vector<DesktopEntry>& entries();

private:
    void refreshIfChanged();

    std::vector<std::filesystem::path> folders_;
    std::string language_;
    std::vector<std::filesystem::file_time_type> stamps_;
    bool loaded_ = false;
    std::vector<DesktopEntry> entries_;
};

}  // namespace garvish
