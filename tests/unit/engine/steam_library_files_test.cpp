/*
 * Checks the parsers that turn the text of a Steam app manifest or library list into values, and
 * the test for an app id. Good text must give the exact manifest or list of paths. Bad text must
 * give an error whose domain tells whether the key-value syntax or the Steam content was at fault,
 * and whose code tells the reason. Everything works on strings in memory, so size limits and file
 * errors play no part here.
 */
#include "platform/linux/desktop/steam_library_files.h"

#include <gtest/gtest.h>

#include "platform/linux/desktop/valve_key_values.h"

namespace garvish {
namespace {

// One row of the table. If manifest is set, parsing must succeed and domain and code are not
// looked at; if it is nullopt, both must match the error.
struct ManifestCase {
    const char* label;
    std::string text;
    std::optional<SteamAppManifest> manifest;
    // The refusal otherwise: its domain and code.
    const char* domain = nullptr;
    int code = 0;
};

// Wraps the fields in the outer block a manifest needs, so that a row shows just the fields it is
// about.
std::string appState(const std::string& fields) { return "\"AppState\"\n{\n" + fields + "}\n"; }

// The two overloads bring both error enums to the int that the rows and the parsed error share. A
// number alone does not tell the enums apart, which is why each row also gives a domain.
int code(SteamLibraryFileError error) { return static_cast<int>(error); }
int code(KeyValuesError error) { return static_cast<int>(error); }

class SteamManifest : public testing::TestWithParam<ManifestCase> {};

TEST_P(SteamManifest, ReadsTheGameOrRefusesTheFile) {
    const ManifestCase& c = GetParam();
    Result<SteamAppManifest> parsed = parseSteamAppManifest(c.text);
    if (c.manifest) {
        // ASSERT stops the test here on failure; the next line would otherwise dereference a
        // result that holds an error.
        ASSERT_TRUE(parsed) << parsed.error().localizedDescription;
        EXPECT_EQ(*parsed, *c.manifest);
        return;
    }
    ASSERT_FALSE(parsed) << "read as " << parsed->name;
    EXPECT_EQ(parsed.error().domain, c.domain);
    EXPECT_EQ(parsed.error().code, c.code);
}

const std::nullopt_t refused = std::nullopt;
const char* const kLibrary = kSteamLibraryErrorDomain;
const char* const kText = kKeyValuesErrorDomain;
using F = SteamLibraryFileError;

// Keys match in any case ("appID", "Name"), and a manifest without installdir still parses, with
// an empty folder name. Names are checked after unescaping: the raw \n in NameWithALineBreak
// becomes a real line break and is refused. The name of 257 bytes is refused as too long. The lone
// byte E9 fails earlier, in the text layer, hence the other domain. The labels become test names,
// so they must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SteamManifest,
    testing::Values(
        ManifestCase{"Full",
                     appState("\"appid\" \"367520\"\n\"Universe\" \"1\"\n\"name\" \"Hollow "
                              "Knight\"\n\"StateFlags\" \"4\"\n\"installdir\" \"Hollow Knight\"\n"
                              "\"InstalledDepots\" { \"367521\" { \"manifest\" \"1\" } }\n"),
                     SteamAppManifest{"367520", "Hollow Knight", "Hollow Knight"}},
        ManifestCase{"OlderKeySpelling", appState("\"appID\" \"70\" \"Name\" \"Half-Life\""),
                     SteamAppManifest{"70", "Half-Life", ""}},
        ManifestCase{"QuotesInTheName", appState(R"("appid" "5" "name" "\"Q\" \\ 2")"),
                     SteamAppManifest{"5", "\"Q\" \\ 2", ""}},
        ManifestCase{"NoAppState", "\"AppInfo\" { \"appid\" \"1\" \"name\" \"x\" }", refused,
                     kLibrary, code(F::NotAManifest)},
        ManifestCase{"AppStateIsText", "\"AppState\" \"1\"", refused, kLibrary,
                     code(F::NotAManifest)},
        ManifestCase{"NoAppId", appState("\"name\" \"x\""), refused, kLibrary, code(F::BadAppId)},
        ManifestCase{"AppIdNotDigits", appState("\"appid\" \"12x\" \"name\" \"x\""), refused,
                     kLibrary, code(F::BadAppId)},
        ManifestCase{"AppIdAPath", appState("\"appid\" \"../1\" \"name\" \"x\""), refused, kLibrary,
                     code(F::BadAppId)},
        ManifestCase{"AppIdTooLong", appState("\"appid\" \"12345678901\" \"name\" \"x\""), refused,
                     kLibrary, code(F::BadAppId)},
        ManifestCase{"NoName", appState("\"appid\" \"1\""), refused, kLibrary, code(F::BadName)},
        ManifestCase{"EmptyName", appState("\"appid\" \"1\" \"name\" \"\""), refused, kLibrary,
                     code(F::BadName)},
        ManifestCase{"NameWithALineBreak", appState(R"("appid" "1" "name" "a\nb")"), refused,
                     kLibrary, code(F::BadName)},
        ManifestCase{"NameWithAnEscapeCharacter", appState("\"appid\" \"1\" \"name\" \"a\x1b[2J\""),
                     refused, kLibrary, code(F::BadName)},
        ManifestCase{"NameTooLong",
                     appState("\"appid\" \"1\" \"name\" \"" + std::string(257, 'n') + "\""),
                     refused, kLibrary, code(F::BadName)},
        ManifestCase{"NameNotUTF8", appState("\"appid\" \"1\" \"name\" \"Caf\xE9\""), refused,
                     kText, code(KeyValuesError::NotUTF8)},
        ManifestCase{"InstallDirUp",
                     appState("\"appid\" \"1\" \"name\" \"x\" \"installdir\" \"..\""), refused,
                     kLibrary, code(F::BadInstallDir)},
        ManifestCase{"InstallDirWithASlash",
                     appState("\"appid\" \"1\" \"name\" \"x\" \"installdir\" \"a/b\""), refused,
                     kLibrary, code(F::BadInstallDir)},
        ManifestCase{"NotKeyValues", "\"AppState\" { \"appid\" \"1", refused, kText,
                     code(KeyValuesError::UnterminatedString)}),
    [](const testing::TestParamInfo<ManifestCase>& info) { return info.param.label; });

using Paths = std::vector<std::string>;

TEST(SteamLibraryFolders, ReadsTheNewerAndTheOlderForm) {
    // In the newer form each numbered key opens a block with a path. The text value contentstatsid
    // is passed over, and so are block 2, which has no path, and block 3, whose path is relative.
    // None of these makes the whole list fail, so two folders remain.
    const char* newer = R"("libraryfolders"
{
    "contentstatsid"    "-1234"
    "0"
    {
        "path"    "/home/u/.local/share/Steam"
        "label"   ""
        "apps"    { "228980" "123" "367520" "456" }
    }
    "1"
    {
        "path"    "/mnt/games/SteamLibrary"
        "apps"    { }
    }
    "2" { "label" "no path" }
    "3" { "path" "relative/library" }
})";
    Result<Paths> folders = parseSteamLibraryFolders(newer);
    ASSERT_TRUE(folders) << folders.error().localizedDescription;
    EXPECT_EQ(*folders, (Paths{"/home/u/.local/share/Steam", "/mnt/games/SteamLibrary"}));

    // In the older form the numbered key holds the path itself, and the outer key is spelled with
    // capitals. The raw string has two backslashes, which the parser reads as one, the same as the
    // escaped literal in the expectation. The two statistics entries must not turn up as folders.
    const char* older = R"("LibraryFolders"
{
    "TimeNextStatsReport"    "1600000000"
    "ContentStatsID"    "-1234"
    "1"    "/mnt/games/SteamLibrary"
    "2"    "/media/u/Disk\\Games"
})";
    folders = parseSteamLibraryFolders(older);
    ASSERT_TRUE(folders) << folders.error().localizedDescription;
    EXPECT_EQ(*folders, (Paths{"/mnt/games/SteamLibrary", "/media/u/Disk\\Games"}));
}

TEST(SteamLibraryFolders, RefusesWhatIsNoLibraryList) {
    // The first two are well-formed text with the wrong content: another outer key, and a string
    // where a block is due. The third opens two blocks and closes one, so it fails in the text
    // layer.
    const struct {
        const char* text;
        const char* domain;
        int code;
    } cases[] = {
        {R"("AppState" { "appid" "1" })", kLibrary, code(F::NotALibraryList)},
        {R"("libraryfolders" "/mnt/games")", kLibrary, code(F::NotALibraryList)},
        {R"("libraryfolders" { "0" { "path" "/x" })", kText,
         code(KeyValuesError::UnterminatedBlock)},
    };
    for (const auto& c : cases) {
        Result<Paths> folders = parseSteamLibraryFolders(c.text);
        ASSERT_FALSE(folders) << c.text;
        EXPECT_EQ(folders.error().domain, c.domain) << c.text;
        EXPECT_EQ(folders.error().code, c.code) << c.text;
    }
}

TEST(SteamAppId, IsOneToTenDigits) {
    // The limit is on length, not on value: ten digits pass and eleven fail.
    EXPECT_TRUE(isSteamAppId("0"));
    EXPECT_TRUE(isSteamAppId("4294967295"));
    EXPECT_FALSE(isSteamAppId(""));
    EXPECT_FALSE(isSteamAppId("12345678901"));
    EXPECT_FALSE(isSteamAppId("1a"));
    EXPECT_FALSE(isSteamAppId("+1"));
    // In UTF-8 this character is three bytes, none of them an ASCII digit.
    EXPECT_FALSE(isSteamAppId("１"));  // a full-width digit
}

}  // namespace
}  // namespace garvish
