/*
 * Checks atomic writing, size-limited reading and the resolving of symbolic links on real files,
 * each test in a temporary folder of its own. Writes are judged by what the folder holds
 * afterwards, where an extra entry would be a forgotten temporary file. Failures of reading and
 * resolving are told apart by the errno value in the error's code.
 */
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
    // Replacing by rename puts a new file in the old one's place, so the mode has to be carried
    // over to it.
    chmod(file.c_str(), 0600);
    EXPECT_FALSE(writeFileAtomically(file, "new contents").errorIfAny());
    auto read = readWholeFile(file, 1024);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, "new contents");
    struct stat st {};
    stat(file.c_str(), &st);
    // st_mode also holds the file type; the mask keeps just the permission bits.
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
    // The one entry is target itself, so neither a temporary file nor the missing folder from the
    // first part was created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, ReadRefusesFilesOverTheLimit) {
    TempDir dir;
    const fs::path file = dir.path() / "big";
    { std::ofstream(file) << std::string(5000, 'x'); }
    // 5000 bytes against a limit of 4096 must give an error, not the first 4096 bytes.
    auto read = readWholeFile(file, 4096);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, EFBIG);
    EXPECT_FALSE(readWholeFile(dir.path() / "none", 10));
}

TEST(AtomicFile, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    // A blocking open of a FIFO for reading waits for a writer. None ever comes here, so such an
    // open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        int code;
    };
    for (const Case& c :
         {Case{fifo, EINVAL}, Case{dir.path(), EISDIR}, Case{"/dev/null", EINVAL}}) {
        const auto read = readWholeFile(c.path, 4096);
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.error().code, c.code) << c.path;
        EXPECT_NE(read.error().localizedDescription.find("not a regular file"), std::string::npos);
    }
}

TEST(AtomicFile, LinksResolveToTheirLastTargetAndLoopsAreAnError) {
    TempDir dir;
    const fs::path last = dir.path() / "sub" / "real.json";
    fs::create_directories(last.parent_path());
    // A relative target counts from the folder that holds the link, so this one leads to
    // sub/real.json in the temporary folder. Only sub exists, not the file.
    fs::create_symlink("sub/real.json", dir.path() / "one");  // dangling is fine
    fs::create_symlink(dir.path() / "one", dir.path() / "two");
    // valueOr({}) turns an error into an empty path, which cannot equal last, so a failure shows
    // up as a mismatch.
    EXPECT_EQ(resolveSymbolicLinks(dir.path() / "two").valueOr({}), last);
    EXPECT_EQ(resolveSymbolicLinks(last).valueOr({}), last);
    // Two links that name each other never reach a target.
    fs::create_symlink("loop-b", dir.path() / "loop-a");
    fs::create_symlink("loop-a", dir.path() / "loop-b");
    const auto loop = resolveSymbolicLinks(dir.path() / "loop-a");
    ASSERT_FALSE(loop.ok());
    EXPECT_EQ(loop.error().code, ELOOP);
}

}  // namespace
}  // namespace garvish
