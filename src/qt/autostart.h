#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/result.h"

namespace garvish {

// Launch at login as an XDG autostart entry: <folder>/garvish.desktop whose Exec starts
// this executable by its absolute path with --autostart, the mark of a login launch.
// An entry that starts another copy of the program is not ours and is left alone (ours
// then takes a name of its own); an entry with Hidden=true or
// X-GNOME-Autostart-enabled=false is off. Entries are read as the settings are: regular
// files only, never waited on, at most kMaxEntryBytes. An entry of ours that is a symbolic
// link (a dotfiles folder) is rewritten where the link points, so the link stays.
class Autostart {
public:
    static inline constexpr const char* kLoginArgument = "--autostart";
    // Far more than any desktop entry; a larger file is not read.
    static inline constexpr std::size_t kMaxEntryBytes = 64 * 1024;

    Autostart(std::filesystem::path folder, std::filesystem::path executable);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
    static std::filesystem::path defaultFolder();
    // The running program's absolute path (/proc/self/exe).
    static std::filesystem::path runningExecutable();

    bool isLaunchAtStartup() const;
    // Adds or removes our entry. Answers why (and changes nothing) when it cannot.
    Result<void> setLaunchAtStartup(bool on);
    Result<void> toggleLaunchAtStartup() { return setLaunchAtStartup(!isLaunchAtStartup()); }

    // The entry file this executable uses (present or not).
    std::filesystem::path entryPath() const;

    // The first word of an Exec value, unquoted as the desktop entry format says.
    static std::optional<std::string> execProgram(const std::string& exec);
    // The Exec value that starts `executable` as a login launch.
    static std::string execLine(const std::filesystem::path& executable);

private:
    // Answers the executable an entry file starts, and whether it is switched on.
    struct Entry {
        std::string program;
        bool enabled = true;
    };
    static std::optional<Entry> readEntry(const std::filesystem::path& file);
    bool isOurs(const std::filesystem::path& file) const;

    std::filesystem::path folder_;
    std::filesystem::path executable_;
};

}  // namespace garvish
