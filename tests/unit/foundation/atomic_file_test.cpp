#include "foundation/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace garvish {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeFileAndKeepsItsMode) {
    TempDir dir;
    const fs::path file = dir.path() / "a.json";
    { std::ofstream(file) << "old"; }
    chmod(file.c_str(), 0600);
    EXPECT_FALSE(writeFileAtomically(file, "new contents").errorIfAny());
    auto read = readWholeFile(file, 1024);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, "new contents");
    struct stat st {};
    stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FailedWriteLeavesOldFileAndNoTemporary) {
    TempDir dir;
    const fs::path missing = dir.path() / "no-such-folder" / "a.json";
    auto error = writeFileAtomically(missing, "x").errorIfAny();
    ASSERT_TRUE(error);
    EXPECT_NE(error->localizedDescription.find("no-such-folder"), std::string::npos);

    // Replacing a folder by a file fails at rename: the folder and its contents stay.
    const fs::path target = dir.path() / "target";
    fs::create_directory(target);
    { std::ofstream(target / "inner") << "keep"; }
    EXPECT_TRUE(writeFileAtomically(target, "x").errorIfAny());
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, ReadRefusesFilesOverTheLimit) {
    TempDir dir;
    const fs::path file = dir.path() / "big";
    { std::ofstream(file) << std::string(5000, 'x'); }
    auto read = readWholeFile(file, 4096);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, EFBIG);
    EXPECT_FALSE(readWholeFile(dir.path() / "none", 10));
}

}  // namespace
}  // namespace garvish
