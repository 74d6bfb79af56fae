/*
 * Runs SteamLibrary against a real folder tree built in a temporary home, to see which libraries
 * it finds, which title it gives for an app id or a running application, and how it treats damaged
 * files. The fixture writes manifests, library lists and empty program files; a test then changes
 * some of them and asks again. A recording log sink stands in for the log throughout, because how
 * many lines are logged is part of what is checked. Tests about rereading keep one SteamLibrary
 * across their questions, since its memory of earlier files is what they look at.
 */
#include "platform/linux/desktop/steam_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "foundation/log.h"
#include "temp_dir.h"

namespace garvish {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders and replaces what the file held before. The string_view carries a
// length, so text with a NUL byte is written whole.
void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The values go in unescaped, so a quote or backslash in a name would change the syntax of the
// file.
std::string manifest(const std::string& appId, const std::string& name,
                     const std::string& installDir) {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + appId + "\"\n\t\"name\"\t\t\"" + name +
           "\"\n\t\"installdir\"\t\t\"" + installDir + "\"\n}\n";
}

// A home with two Steam installations and two more library folders:
//   ~/.local/share/Steam        the native root, its list in the newer form, naming itself
//                               and ~/games/SteamLibrary (and a folder that is gone)
//   ~/.steam/steam              a link to the native root
//   ~/.var/app/.../Steam        the Flatpak root, its list in the older form, naming ~/flat
class SteamLibraryTest : public testing::Test {
protected:
    SteamLibraryTest() {
        fs::create_directories(home() / ".steam");
        // The link is made before its target exists, which a symbolic link allows. The write that
        // follows creates the native root.
        fs::create_directory_symlink(nativeRoot(), home() / ".steam" / "steam");
        write(nativeRoot() / "steamapps" / "libraryfolders.vdf",
              "\"libraryfolders\"\n{\n\t\"contentstatsid\" \"-1\"\n\t\"0\"\n\t{\n\t\t\"path\" \"" +
                  nativeRoot().string() +
                  "\"\n\t\t\"apps\" { \"367520\" \"1\" }\n\t}\n\t\"1\"\n\t{\n"
                  "\t\t\"path\" \"" +
                  secondLibrary().string() + "\"\n\t}\n\t\"2\" { \"path\" \"" +
                  (home() / "gone").string() + "\" }\n}\n");
        write(flatpakRoot() / "steamapps" / "libraryfolders.vdf",
              "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\" \"1\"\n\t\"1\" \"" +
                  flatLibrary().string() + "\"\n}\n");

        installGame(nativeRoot(), "367520", "Hollow Knight", "Hollow Knight",
                    "hollow_knight.x86_64");
        installGame(secondLibrary(), "620", "Portal 2", "Portal 2", "portal2_linux");
        installGame(flatpakRoot(), "70", "Half-Life", "Half-Life", "hl_linux");
        installGame(flatLibrary(), "1145360", "Hades", "Hades", "Hades.exe");
        // Proton: a tool, not a game, although it has a manifest.
        installGame(secondLibrary(), "1493710", "Proton Experimental", "Proton - Experimental",
                    "files/bin/wine64-preloader");
        // The tool manifest lies in the install folder, next to the program's files. None of the
        // folders made by installGame has one, so it is what sets Proton apart from a game here.
        write(
            secondLibrary() / "steamapps" / "common" / "Proton - Experimental" / "toolmanifest.vdf",
            "\"manifest\" { \"commandline\" \"/proton %verb%\" }");
    }

    fs::path home() const { return dir_.path(); }
    fs::path nativeRoot() const { return home() / ".local" / "share" / "Steam"; }
    fs::path flatpakRoot() const {
        return home() / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam";
    }
    fs::path secondLibrary() const { return home() / "games" / "SteamLibrary"; }
    fs::path flatLibrary() const { return home() / "flat"; }
    // The app id is part of the file name, so a lookup by id can go straight to one file in each
    // library.
    fs::path manifestPath(const fs::path& library, const std::string& appId) const {
        return library / "steamapps" / ("appmanifest_" + appId + ".acf");
    }
    fs::path gameFile(const fs::path& library, const std::string& installDir,
                      const std::string& file) const {
        return library / "steamapps" / "common" / installDir / file;
    }

    // Writes the manifest and an empty program, but enters the library in no list. A folder that
    // no root or list names stays unknown, which the test with the copied game relies on.
    void installGame(const fs::path& library, const std::string& appId, const std::string& name,
                     const std::string& installDir, const std::string& program) {
        write(manifestPath(library, appId), manifest(appId, name, installDir));
        write(gameFile(library, installDir, program), "");
    }

    // Builds a new object on each call, with nothing remembered from earlier ones. A test that
    // asks whether a file is read again must hold on to one result.
    SteamLibrary library() const { return SteamLibrary(SteamLibrary::standardRoots(home())); }

    TempDir dir_;
    // Declared before scopedLog_, which is initialised from it.
    std::shared_ptr<RecordingLogSink> log_ = std::make_shared<RecordingLogSink>();
    ScopedLogSink scopedLog_{log_};
};

TEST_F(SteamLibraryTest, FindsEveryLibraryOnceByItsRealPath) {
    // Each root comes first, followed by the folders its list adds. The native root is reached
    // through the ~/.steam/steam link, through its own path and through its own list, yet appears
    // once. The paths are made canonical because the temporary folder may itself lie behind a
    // link.
    const std::vector<fs::path> expected = {
        fs::canonical(nativeRoot()), fs::canonical(secondLibrary()), fs::canonical(flatpakRoot()),
        fs::canonical(flatLibrary())};
    EXPECT_EQ(library().libraryFolders(), expected);
    EXPECT_TRUE(log_->messages().empty()) << "a folder that is gone is no error";

    // No roots at all, or a root that does not exist, gives an empty list and not an error.
    EXPECT_TRUE(SteamLibrary({}).libraryFolders().empty());
    EXPECT_TRUE(SteamLibrary({home() / "nowhere"}).libraryFolders().empty());
}

TEST_F(SteamLibraryTest, TitlesByAppIdComeFromAnyLibrary) {
    SteamLibrary steam = library();
    // The ids with slashes would lead to another path if they were put into a file name unchecked.
    // Like the empty id, they give no title and no log line.
    const struct {
        const char* appId;
        std::optional<std::string> title;
    } cases[] = {
        {"367520", "Hollow Knight"}, {"620", "Portal 2"},      {"70", "Half-Life"},
        {"1145360", "Hades"},        {"999", std::nullopt},  // installed nowhere
        {"", std::nullopt},          {"../620", std::nullopt}, {"620/..", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(steam.titleOfApp(c.appId), c.title) << c.appId;
    EXPECT_TRUE(log_->messages().empty()) << "a missing manifest is no error";
}

// What the workspace could know of an application, each part optional, and the title that must
// come of it.
struct ApplicationCase {
    const char* label;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> executableUnderHome;  // made absolute under the test's home
    std::optional<std::string> title;
};

TEST_F(SteamLibraryTest, TellsWhichGameAnApplicationIs) {
    const std::string native = ".local/share/Steam/steamapps/";
    // The window class goes before the program: in ProtonClass the program belongs to the Proton
    // tool, but steam_app_1145360 still gives "Hades". The same program with the class "wine"
    // gives nothing, since a tool is no game. Without a useful class the path decides, by the
    // install folder or by the id after compatdata.
    const ApplicationCase cases[] = {
        {"ProtonClass", "steam_app_1145360",
         "games/SteamLibrary/steamapps/common/"
         "Proton - Experimental/files/bin/wine64-preloader",
         "Hades"},
        {"ClassInCapitals", "STEAM_APP_620", std::nullopt, "Portal 2"},
        {"ClassWithoutDigits", "steam_app_", std::nullopt, std::nullopt},
        {"ClassNotAllDigits", "steam_app_12x", std::nullopt, std::nullopt},
        {"ClassOfAGameNotInstalled", "steam_app_999", std::nullopt, std::nullopt},
        {"NativeGameByItsFolder", "hollow_knight.x86_64",
         native + "common/Hollow Knight/hollow_knight.x86_64", "Hollow Knight"},
        {"NativeGameInAnotherLibrary", std::nullopt,
         "games/SteamLibrary/steamapps/common/Portal 2/portal2_linux", "Portal 2"},
        {"ProgramOfATool", "wine",
         "games/SteamLibrary/steamapps/common/"
         "Proton - Experimental/files/bin/wine64-preloader",
         std::nullopt},
        {"FolderWithoutManifest", std::nullopt, native + "common/Unknown/game", std::nullopt},
        {"CompatDataPrefix", std::nullopt,
         native + "compatdata/70/pfx/drive_c/windows/system32/explorer.exe", "Half-Life"},
        {"OtherProgram", "org.kde.kate", "usr/bin/kate", std::nullopt},
        {"NoNames", std::nullopt, std::nullopt, std::nullopt},
    };
    SteamLibrary steam = library();
    for (const ApplicationCase& c : cases) {
        RunningApplication application;
        application.bundleIdentifier = c.bundleIdentifier;
        // Left unset when the row has no path, so that the class alone must decide.
        if (c.executableUnderHome)
            application.executablePath = (home() / *c.executableUnderHome).string();
        EXPECT_EQ(steam.gameTitle(application), c.title) << c.label;
    }
}

TEST_F(SteamLibraryTest, AGameFolderCountsOnlyInAKnownLibrary) {
    const fs::path stray = home() / "copied";
    // The copy has a proper manifest and layout, but no list names this library, so its games get
    // no title.
    installGame(stray, "620", "Portal 2", "Portal 2", "portal2_linux");
    RunningApplication application;
    application.executablePath = gameFile(stray, "Portal 2", "portal2_linux").string();
    EXPECT_EQ(library().gameTitle(application), std::nullopt);
    // Through a link to a known library it is that library.
    fs::create_directory_symlink(secondLibrary(), home() / "link");
    // The path differs from the listed one as text. It counts because both lead to the same real
    // folder.
    application.executablePath = gameFile(home() / "link", "Portal 2", "portal2_linux").string();
    EXPECT_EQ(library().gameTitle(application), "Portal 2");
}

TEST_F(SteamLibraryTest, ManifestsFromAnotherAppAreNotBelieved) {
    // The file of app 8 says it is app 620.
    write(manifestPath(nativeRoot(), "8"), manifest("620", "Impostor", "Portal 2"));
    // The id inside the file must equal the id in its name. App 620 keeps the title from its own
    // manifest and does not become "Impostor".
    EXPECT_EQ(library().titleOfApp("8"), std::nullopt);
    EXPECT_EQ(library().titleOfApp("620"), "Portal 2");
}

// Each refused file: one line in the log, and no title.
struct HostileCase {
    const char* label;
    std::string contents;
    const char* logged;  // a part of the log line
};

TEST_F(SteamLibraryTest, HostileManifestsAreRefusedOnceEach) {
    // An array, not a pointer, so that sizeof knows the full length. The string built from it
    // below drops just the closing NUL; built from a pointer it would end after the "B".
    const char kBinary[] = "\"AppState\" { \"appid\" \"12\" \"name\" \"B\0\" }";
    // The padding alone is as long as the limit, so the file is too large whatever the length of
    // the manifest in front of it.
    const std::string huge = manifest("11", "Huge", "Huge") + "// " +
                             std::string(SteamLibrary::kMaxManifestBytes, 'x') + "\n";
    const HostileCase cases[] = {
        {"TooLarge", huge, "larger than 65536 bytes"},
        {"Binary", std::string(kBinary, sizeof kBinary - 1), "NUL byte"},
        {"UnterminatedString", "\"AppState\" { \"appid\" \"13\" \"name\" \"Open", "never closed"},
        {"UnterminatedBrace", "\"AppState\"\n{\n\"appid\" \"14\"\n\"name\" \"x\"\n",
         "line 2: the block"},
        {"DeepNesting",
         [] {
             // A thousand blocks opened and none closed. The log line must complain of the depth,
             // so reading has to stop at a limit and not run on to the end of the text.
             std::string text = "\"AppState\" { \"appid\" \"15\" \"name\" \"x\" ";
             for (int i = 0; i < 1000; ++i) text += "\"a\" { ";
             return text;
         }(),
         "nest deeper"},
        {"NameNotUTF8", manifest("16", "Caf\xE9", "Cafe"), "not UTF-8"},
    };
    SteamLibrary steam = library();
    // The cases get the ids 11 to 16 in table order, and their contents carry the same numbers. A
    // new row belongs at the end, or the ids no longer agree.
    int appId = 11;
    for (const HostileCase& c : cases) {
        const std::string id = std::to_string(appId++);
        write(manifestPath(nativeRoot(), id), c.contents);
        // Cleared for each case, so that the count below covers just this file's two lookups.
        log_->clear();
        EXPECT_EQ(steam.titleOfApp(id), std::nullopt) << c.label;
        EXPECT_EQ(steam.titleOfApp(id), std::nullopt) << c.label;
        ASSERT_EQ(log_->messages().size(), 1u) << c.label << ": once, not again while unchanged";
        EXPECT_NE(log_->messages()[0].find(c.logged), std::string::npos)
            << c.label << ": " << log_->messages()[0];
        EXPECT_NE(log_->messages()[0].find("appmanifest_" + id + ".acf"), std::string::npos)
            << log_->messages()[0];
    }
    // The others are still read.
    EXPECT_EQ(steam.titleOfApp("620"), "Portal 2");
}

TEST_F(SteamLibraryTest, AManifestIsReadAgainWhenItChanges) {
    // One object for the whole test, because the remembered version of the manifest is what is
    // tested.
    SteamLibrary steam = library();
    ASSERT_EQ(steam.titleOfApp("620"), "Portal 2");
    const fs::path path = manifestPath(secondLibrary(), "620");
    const auto stamp = fs::last_write_time(path);
    // The same size and time: taken for the same version, not read again.
    write(path, manifest("620", "Portal 3", "Portal 2"));
    // "Portal 3" is as long as "Portal 2", so the size is unchanged, and putting the old time back
    // makes the two versions look alike. The old title is expected until the time moves on by one
    // second.
    fs::last_write_time(path, stamp);
    EXPECT_EQ(steam.titleOfApp("620"), "Portal 2");
    fs::last_write_time(path, stamp + std::chrono::seconds(1));
    EXPECT_EQ(steam.titleOfApp("620"), "Portal 3");

    // Broken, then mended: refused and logged once, then read.
    write(path, "\"AppState\" {");
    // Asked twice on purpose: the refusal is remembered as a title is, so the second question adds
    // no line.
    EXPECT_EQ(steam.titleOfApp("620"), std::nullopt);
    EXPECT_EQ(steam.titleOfApp("620"), std::nullopt);
    EXPECT_EQ(log_->messages().size(), 1u);
    write(path, manifest("620", "Portal 2", "Portal 2"));
    EXPECT_EQ(steam.titleOfApp("620"), "Portal 2");

    // A manifest that is gone takes its title with it, though it was read before. That is no
    // error, so the log still holds the one line from the broken version.
    fs::remove(path);
    EXPECT_EQ(steam.titleOfApp("620"), std::nullopt);
    EXPECT_EQ(log_->messages().size(), 1u);
}

TEST_F(SteamLibraryTest, FilesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
    const fs::path fifo = manifestPath(nativeRoot(), "21");
    // Opening a pipe for reading normally waits for a writer, and there is none here. A lookup
    // that did so would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A folder with a manifest's name is the second kind. Each of the two must be refused with one
    // line.
    fs::create_directories(manifestPath(nativeRoot(), "22"));
    SteamLibrary steam = library();
    EXPECT_EQ(steam.titleOfApp("21"), std::nullopt);
    EXPECT_EQ(steam.titleOfApp("22"), std::nullopt);
    EXPECT_EQ(log_->messages().size(), 2u);
    EXPECT_TRUE(log_->contains("not a regular file"));
}

TEST_F(SteamLibraryTest, ABrokenLibraryListLeavesItsRootALibrary) {
    const fs::path list = nativeRoot() / "steamapps" / "libraryfolders.vdf";
    // One byte over the limit, so the list is refused for its size before its content matters.
    write(list, std::string(SteamLibrary::kMaxLibraryFoldersBytes + 1, ' '));
    SteamLibrary steam = library();
    // The native root counts as a library without its list, so its own game is found. The second
    // library was known from that list alone and drops out, while "Hades" comes through the
    // Flatpak root's list. Three lookups still log the refusal once.
    EXPECT_EQ(steam.titleOfApp("367520"), "Hollow Knight");
    EXPECT_EQ(steam.titleOfApp("620"), std::nullopt) << "listed only by the refused list";
    EXPECT_EQ(steam.titleOfApp("1145360"), "Hades");
    EXPECT_EQ(log_->messages().size(), 1u) << "the list is refused once";
    EXPECT_TRUE(log_->contains("Steam library list"));

    // The same object must notice the new list and find the second library again.
    write(list, "\"libraryfolders\" { \"1\" { \"path\" \"" + secondLibrary().string() + "\" } }");
    EXPECT_EQ(steam.titleOfApp("620"), "Portal 2");
}

TEST_F(SteamLibraryTest, RootsComeFromTheHomeFolder) {
    // The order matters, since the libraries are found in the order of the roots.
    EXPECT_EQ(
        SteamLibrary::standardRoots("/home/u"),
        (std::vector<fs::path>{"/home/u/.steam/steam", "/home/u/.local/share/Steam",
                               "/home/u/.var/app/com.valvesoftware.Steam/.local/share/Steam"}));
}

}  // namespace
}  // namespace garvish
