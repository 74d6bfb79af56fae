/*
 * Checks that a folder is taken as private only when it is a real directory of the current user
 * with mode 0700, and that files written fresh into a folder land on new names. The first test
 * walks a table: each case prepares a path in its own TempDir and privateFolder() judges it. The
 * second needs root, since it changes the owner. The third plants links and shows that
 * writeFreshFile() leaves their target alone.
 */
#include "foundation/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/atomic_file.h"
#include "temp_dir.h"

namespace garvish {
namespace {

namespace fs = std::filesystem;

// What may stand where a private folder is wanted, and whether it is taken.
struct FolderCase {
    const char* name;
    void (*make)(const fs::path& folder, const fs::path& elsewhere);
    bool taken;
};

// The umask cuts down the mode given to mkdir, so the case open to others sets 0777 again with
// chmod.
const FolderCase kFolderCases[] = {
    {"missing: made", [](const fs::path&, const fs::path&) {}, true},
    {"ours, 0700", [](const fs::path& f, const fs::path&) { mkdir(f.c_str(), 0700); }, true},
    {"open to others", [](const fs::path& f, const fs::path&) { mkdir(f.c_str(), 0777); chmod(f.c_str(), 0777); },
     false},
    {"group may enter", [](const fs::path& f, const fs::path&) { mkdir(f.c_str(), 0750); }, false},
    {"a link to a folder of ours",
     [](const fs::path& f, const fs::path& e) {
         mkdir(e.c_str(), 0700);
         fs::create_symlink(e, f);
     },
     false},
    {"a file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << "x"; }, false},
};

TEST(PrivateFolder, TakesOnlyAFolderOfOursThatOthersCannotEnter) {
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.path() / "garvish-1000";
        c.make(folder, dir.path() / "elsewhere");
        const Result<fs::path> taken = privateFolder(folder);
        EXPECT_EQ(taken.ok(), c.taken);
        if (taken) {
            // lstat looks at the path itself, so a link to a good folder would show up as a link
            // and fail S_ISDIR.
            struct stat st {};
            ASSERT_EQ(lstat(folder.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        } else {
            // The error text must carry the full path, so that it tells which folder was refused.
            EXPECT_NE(taken.error().localizedDescription.find(folder.string()), std::string::npos);
        }
    }
}

TEST(PrivateFolder, AFolderOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    TempDir dir;
    const fs::path folder = dir.path() / "garvish-0";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 4321, 4321), 0);
    EXPECT_FALSE(privateFolder(folder));
}

TEST(PrivateFolder, FreshFilesNeverFollowWhatIsThere) {
    TempDir dir;
    const fs::path ours = dir.path() / "precious.txt";
    { std::ofstream(ours) << "keep me"; }
    // Links planted under every name a careless writer might use.
    for (const char* name : {"kwin-frontmost-window.js", "kwin-frontmost-window-.js"})
        fs::create_symlink(ours, dir.path() / name);
    // Both calls pass the same prefix and suffix. The names must still differ, or the second write
    // would replace the first.
    const Result<fs::path> a = writeFreshFile(dir.path(), "kwin-frontmost-window-", ".js", "one");
    const Result<fs::path> b = writeFreshFile(dir.path(), "kwin-frontmost-window-", ".js", "two");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->parent_path(), dir.path());
    EXPECT_EQ(a->extension(), ".js");
    EXPECT_EQ(*readWholeFile(*a, 100), "one");
    EXPECT_EQ(*readWholeFile(*b, 100), "two");
    // Had a write gone through one of the planted links, this text would now be "one" or "two".
    EXPECT_EQ(*readWholeFile(ours, 100), "keep me");
    struct stat st {};
    ASSERT_EQ(lstat(a->c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace garvish
