/*
 * Checks how desktop entry text is parsed and how an index over several folders finds an
 * application. The parser cases are a table run through one parameterized test. The index tests
 * write real files below a temporary folder, build an index over those folders and query it by
 * window class, instance and program path. Folder order matters, because an earlier folder hides
 * an entry with the same id in a later one.
 */
#include "platform/linux/desktop/desktop_entries.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace garvish {
namespace {

struct ParseCase {
    const char* label;
    const char* text;
    // A locale such as "de_AT.UTF-8"; with an empty string the cases expect the plain Name.
    const char* language;
    // When false, the fields below are not compared, since there is no entry to read them from.
    bool parsed;
    const char* name;
    // The bare file name of the command: "/usr/bin/calc %U" gives "calc".
    const char* program;
    const char* wmClass;  // null: none
};

class ParseDesktopEntry : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseDesktopEntry, ReadsWhatIdentifiesTheApplication) {
    const ParseCase& c = GetParam();
    auto entry = parseDesktopEntry(c.text, "id", "/x/id.desktop", c.language);
    // Has to be an assertion that ends the test: the lines below dereference the entry.
    ASSERT_EQ(entry.has_value(), c.parsed);
    if (!c.parsed) return;
    EXPECT_EQ(entry->name, c.name);
    EXPECT_EQ(entry->program, c.program);
    if (c.wmClass) {
        EXPECT_EQ(entry->startupWMClass, std::optional<std::string>(c.wmClass));
    } else {
        EXPECT_FALSE(entry->startupWMClass.has_value());
    }
}

// In the two locale cases the order of the Name lines is swapped, so a parser that took the last
// or first match would fail one of them. For de_DE there is no exact name, so de_AT is passed over
// and plain de is used. In the env case the assignment FOO=1 is skipped and the quotes keep
// "/opt/My Game/game.bin" whole despite its space.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDesktopEntry,
    testing::Values(
        ParseCase{"plain", "[Desktop Entry]\nType=Application\nName=Calc\nExec=/usr/bin/calc %U\n",
                  "", true, "Calc", "calc", nullptr},
        ParseCase{"localized by region then language",
                  "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
                  "Name[de_AT]=Dateien AT\nExec=nautilus\n",
                  "de_AT.UTF-8", true, "Dateien AT", "nautilus", nullptr},
        ParseCase{"language only",
                  "[Desktop Entry]\nType=Application\nName=Files\nName[de_AT]=Dateien AT\n"
                  "Name[de]=Dateien\nExec=nautilus\n",
                  "de_DE.UTF-8", true, "Dateien", "nautilus", nullptr},
        ParseCase{"env prefix and quotes",
                  "[Desktop Entry]\nType=Application\nName=Game\n"
                  "Exec=env FOO=1 \"/opt/My Game/game.bin\" --fast\nStartupWMClass=GameWin\n",
                  "", true, "Game", "game.bin", "GameWin"},
        ParseCase{"TryExec when no Exec",
                  "[Desktop Entry]\nType=Application\nName=T\nTryExec=/usr/bin/tool\n", "", true,
                  "T", "tool", nullptr},
        ParseCase{"keys of other groups ignored",
                  "[Desktop Entry]\nType=Application\nName=Main\nExec=main\n"
                  "[Desktop Action new]\nName=New Window\nExec=other\n",
                  "", true, "Main", "main", nullptr},
        ParseCase{"a link is no application", "[Desktop Entry]\nType=Link\nName=L\nURL=x\n", "",
                  false, "", "", nullptr},
        ParseCase{"hidden", "[Desktop Entry]\nType=Application\nName=H\nHidden=true\n", "", false,
                  "", "", nullptr},
        ParseCase{"no name", "[Desktop Entry]\nType=Application\nExec=x\n", "", false, "", "",
                  nullptr},
        ParseCase{"not an entry at all", "\x01\x02 garbage = \n[", "", false, "", "", nullptr}),
    [](const testing::TestParamInfo<ParseCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs distinct names,
        // so "no name" becomes "no_name". Labels that differ only in punctuation would collide.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

class DesktopEntryIndexTest : public testing::Test {
protected:
    void write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before an index can read it.
        std::ofstream(file) << text;
    }
    // The extra text lands in the same group after Exec and must bring its own line end.
    static std::string app(const std::string& name, const std::string& exec,
                           const std::string& extra = "") {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
    }
    TempDir dir;
};

TEST_F(DesktopEntryIndexTest, FindsByWindowClassThenIdThenProgram) {
    const auto home = dir.path() / "home";
    const auto system = dir.path() / "system";
    write(home / "org.example.Editor.desktop", app("Editor", "editor-bin"));
    // The subfolder becomes part of the id: tools/painter.desktop is expected as "tools-painter".
    write(system / "tools/painter.desktop", app("Painter", "paint", "StartupWMClass=PaintMain\n"));
    write(system / "shell.desktop", app("Shell", "/usr/bin/bash"));
    DesktopEntryIndex index({home, system}, "");

    const DesktopEntry* byClass = index.find("PaintMain", std::nullopt, std::nullopt);
    ASSERT_NE(byClass, nullptr);
    EXPECT_EQ(byClass->id, "tools-painter");
    EXPECT_EQ(byClass->path, system / "tools/painter.desktop");

    // The id matches whatever the case of the window class.
    const DesktopEntry* byId = index.find("ORG.EXAMPLE.EDITOR", std::nullopt, std::nullopt);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->name, "Editor");

    // The class matches nothing here, so the instance name gets its turn.
    const DesktopEntry* byInstance = index.find("Nothing", "org.example.editor", std::nullopt);
    ASSERT_NE(byInstance, nullptr);
    EXPECT_EQ(byInstance->id, "org.example.Editor");

    // The paths differ, /bin/bash against /usr/bin/bash, and only the file name bash agrees.
    const DesktopEntry* byProgram = index.find(std::nullopt, std::nullopt, "/bin/bash");
    ASSERT_NE(byProgram, nullptr);
    EXPECT_EQ(byProgram->name, "Shell");

    EXPECT_EQ(index.find("Unknown", "unknown", "/usr/bin/unknown"), nullptr);
}

TEST_F(DesktopEntryIndexTest, TheFirstFolderWinsForAnIdAndChangesAreSeen) {
    const auto home = dir.path() / "home";
    const auto system = dir.path() / "system";
    write(system / "calc.desktop", app("System Calc", "calc"));
    // Written after the system file, yet it wins by the order of the folders given to the index.
    write(home / "calc.desktop", app("My Calc", "calc"));
    // The missing folder must neither fail the index nor add entries.
    DesktopEntryIndex index({home, system, dir.path() / "missing"}, "");
    ASSERT_EQ(index.entries().size(), 1u);
    EXPECT_EQ(index.entries()[0].name, "My Calc");

    // A new file changes the folder's time stamp; make sure it differs from the old one.
    write(system / "new.desktop", app("New", "new"));
    std::filesystem::last_write_time(
        system, std::filesystem::last_write_time(system) + std::chrono::seconds(5));
    // The same index object finds the new entry, so the lookup itself has to notice the changed
    // folder.
    EXPECT_NE(index.find(std::nullopt, std::nullopt, "/usr/bin/new"), nullptr);
}

}  // namespace
}  // namespace garvish
