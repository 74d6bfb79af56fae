/*
 * Pins down how a free-form name becomes a single path component, how a taken path is swapped for
 * a numbered one, and which paths carry the mapping extension. The uniqueness tests create real
 * files in a TempDir, since the answer depends on what already exists there. The other tests need
 * no files.
 */
#include "ui_logic/file_names.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace garvish {
namespace {

namespace fs = std::filesystem;

// Every forbidden character becomes its own underscore, so nine in a row give nine. In
// "../../etc/passwd" the slashes turn into underscores and the leading dot gains a "_" in front. A
// name that is empty or only blanks still has to give a usable file name, "_".
TEST(StringByFixingPathComponent, MakesOneSafeFileName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Racing", "Racing"},
        {"a/b:c", "a_b_c"},
        {"\"\\/:*?<>|", "_________"},
        {".hidden", "_.hidden"},
        {"-rf", "_-rf"},
        {"   ", "_"},
        {"", "_"},
        {" \t Race \n", "Race"},
        {"  .x", "_.x"},  // trimmed first, then guarded
        {"../../etc/passwd", "_.._.._etc_passwd"},
        {"Café ✓", "Café ✓"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(stringByFixingPathComponent(name), expected) << "[" << name << "]";
}

TEST(GenerateUniqueURLWithBase, TakesTheFirstFreeNumberedName) {
    TempDir dir;
    const fs::path base = dir.path() / "Race.garvish";
    EXPECT_EQ(generateUniqueURLWithBase(base), base);
    std::ofstream(base).close();
    std::ofstream(dir.path() / "Race (1).garvish").close();
    EXPECT_EQ(generateUniqueURLWithBase(base), dir.path() / "Race (2).garvish");
    // A dangling link holds its name too: writing there would follow it.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "Race (2).garvish");
    EXPECT_EQ(generateUniqueURLWithBase(base), dir.path() / "Race (3).garvish");
    // A name without extension keeps having none.
    std::ofstream(dir.path() / "Plain").close();
    EXPECT_EQ(generateUniqueURLWithBase(dir.path() / "Plain"), dir.path() / "Plain (1)");
}

TEST(GenerateUniqueURLWithBase, NeverAnswersAPathThatExists) {
    TempDir dir;
    const fs::path base = dir.path() / "Full.garvish";
    std::ofstream(base).close();
    // With the base and the numbers 1 to 9999 all taken, the search ends in nullopt, so a caller
    // has to handle getting no name.
    for (int n = 1; n <= 9999; ++n)
        std::ofstream(dir.path() / ("Full (" + std::to_string(n) + ").garvish")).close();
    EXPECT_EQ(generateUniqueURLWithBase(base), std::nullopt);
}

TEST(MappingFileExtension, IsExactlyGarvish) {
    EXPECT_TRUE(hasMappingFileExtension("Name.garvish"));
    EXPECT_TRUE(hasMappingFileExtension("/a b/Name (1).garvish"));
    // The match is case-sensitive and looks at the last extension only; a bare "garvish" has no
    // dot and so no extension.
    EXPECT_FALSE(hasMappingFileExtension("Name.GARVISH"));
    EXPECT_FALSE(hasMappingFileExtension("Name.garvish.txt"));
    EXPECT_FALSE(hasMappingFileExtension("garvish"));
    EXPECT_FALSE(hasMappingFileExtension("Name.json"));
}

}  // namespace
}  // namespace garvish
