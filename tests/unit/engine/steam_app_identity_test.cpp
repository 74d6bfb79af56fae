/*
 * Checks the functions that get a Steam app id or an install location out of plain strings: a
 * window class, a path inside a compatdata prefix, and a path inside a game's folder. Each test
 * runs a table of inputs through one function and compares the optional result, where nullopt
 * means that the text names no app. The paths are made up, so the answers cannot depend on what is
 * on disk.
 */
#include "platform/linux/desktop/steam_app_identity.h"

#include <gtest/gtest.h>

namespace garvish {
namespace {

const std::optional<std::string> none;

// Serves both id tables: in the path test, windowClass holds a path.
struct WindowClassCase {
    const char* windowClass;
    std::optional<std::string> appId;
};

TEST(SteamAppIdentity, WindowClassesNameAppsOnlyWithAnIdOfDigits) {
    // The prefix matches in either case but must start the class, and the rest must be one to ten
    // digits. 4294967295 has ten and passes, while 12345678901 has eleven and does not.
    const WindowClassCase cases[] = {
        {"steam_app_367520", "367520"},
        {"STEAM_App_367520", "367520"},
        {"steam_app_0", "0"},
        {"steam_app_4294967295", "4294967295"},
        {"steam_app_", none},
        {"steam_app_12x", none},
        {"steam_app_-1", none},
        {"steam_app_ 1", none},
        {"steam_app_12345678901", none},  // longer than a 32-bit id
        {"steam_app", none},
        {"steam", none},
        {"xsteam_app_1", none},
        {"", none},
    };
    for (const WindowClassCase& c : cases)
        EXPECT_EQ(steamAppIdOfWindowClass(c.windowClass), c.appId) << c.windowClass;
}

TEST(SteamAppIdentity, CompatDataPathsNameTheAppOfTheirPrefix) {
    // The folder must be called exactly compatdata, the next part must be an id, and something
    // must follow it.
    const WindowClassCase cases[] = {
        {"/home/u/.local/share/Steam/steamapps/compatdata/367520/pfx/drive_c/game.exe", "367520"},
        {"/lib/compatdata/1/x", "1"},
        {"/lib/compatdata/367520", none},  // the prefix itself, nothing inside it
        {"/lib/compatdata/abc/pfx/x", none},
        {"/lib/compatdata/12345678901/pfx/x", none},
        {"/lib/compatdata2/1/x", none},
        {"/usr/bin/wine64-preloader", none},
    };
    for (const WindowClassCase& c : cases)
        EXPECT_EQ(steamAppIdOfCompatDataPath(c.windowClass), c.appId) << c.windowClass;
}

struct InstallCase {
    const char* path;
    std::optional<SteamInstallLocation> location;
};

TEST(SteamAppIdentity, InstallLocationsSplitLibraryAndGameFolder) {
    // Doubled slashes collapse, so "//games//steamapps" gives "/games", and a steamapps folder at
    // the top gives the library "/". A "." or ".." in place of the game folder is refused, as it
    // would name a place other than a game's own folder.
    const InstallCase cases[] = {
        {"/games/SteamLibrary/steamapps/common/Hollow Knight/hollow_knight.x86_64",
         SteamInstallLocation{"/games/SteamLibrary", "Hollow Knight"}},
        {"/home/u/.local/share/Steam/SteamApps/Common/Game/bin/game",
         SteamInstallLocation{"/home/u/.local/share/Steam", "Game"}},
        {"//games//steamapps/common/G/x", SteamInstallLocation{"/games", "G"}},
        {"/steamapps/common/G/x", SteamInstallLocation{"/", "G"}},
        {"/games/steamapps/common/Hollow Knight", std::nullopt},  // the folder itself
        {"/games/steamapps/common/Hollow Knight/", std::nullopt},
        {"/games/steamapps/common/../etc/passwd", std::nullopt},
        {"/games/steamapps/common/./x", std::nullopt},
        {"games/steamapps/common/G/x", std::nullopt},  // not absolute
        {"/games/steamapps/G/x", std::nullopt},
        {"/usr/bin/game", std::nullopt},
        {"", std::nullopt},
    };
    for (const InstallCase& c : cases)
        EXPECT_EQ(steamInstallLocationOf(c.path), c.location) << c.path;
}

}  // namespace
}  // namespace garvish
