/*
 * Checks how settings are kept in memory and in a JSON file, and above all what happens to the
 * user's file when something goes wrong. Most file tests make a TempDir, prepare a path in it,
 * open a JsonFileUserDefaults there, change a value and then look at the file through slurp() or a
 * second instance. A file that can be read but not used is moved aside and replaced; one that
 * cannot be read at all is left alone and nothing is saved. Log sinks are put up before the store,
 * because its constructor already reads the file and logs. MemoryUserDefaults serves where only
 * held writes or typed reads matter.
 */
#include "foundation/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/json_limits.h"
#include "foundation/log.h"
#include "temp_dir.h"

namespace garvish {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged, white space included. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(JsonFileUserDefaults, KeepsValuesAcrossInstancesAndCreatesTheFolder) {
    TempDir dir;
    const fs::path file = dir.path() / "garvish" / "defaults.json";
    {
        // The block destroys this instance before the next one opens, so the values below can only
        // come from the file.
        JsonFileUserDefaults defaults(file);
        EXPECT_FALSE(defaults.setObjectForKey("vendorID", "0x045e").errorIfAny());
        EXPECT_FALSE(defaults.setObjectForKey("invertLeftY", true).errorIfAny());
        // The braces make an array holding one object, which is why [0]["name"] finds "A" below.
        EXPECT_FALSE(defaults.setObjectForKey("mappings", nlohmann::json::array({{{"name", "A"}}}))
                         .errorIfAny());
    }
    JsonFileUserDefaults again(file);
    EXPECT_EQ(again.stringForKey("vendorID"), "0x045e");
    EXPECT_TRUE(again.boolForKey("invertLeftY"));
    EXPECT_EQ((*again.objectForKey("mappings"))[0]["name"], "A");
    EXPECT_FALSE(again.objectForKey("missing"));
    EXPECT_EQ(again.integerForKey("vendorID", 7), 7);  // a string is no integer
}

TEST(JsonFileUserDefaults, GarbageIsMovedAsideLoggedAndNeverOverwritten) {
    // "[1,2,3]" is valid JSON but no object, so it counts as garbage too. The explicit length 4
    // keeps the NUL byte in the third text. An empty file is moved aside as well, unlike a missing
    // one.
    for (const std::string& garbage :
         std::vector<std::string>{"{not json", "[1,2,3]", std::string("\xff\xfe\x00x", 4), ""}) {
        TempDir dir;
        const fs::path file = dir.path() / "defaults.json";
        { std::ofstream(file) << garbage; }
        auto log = std::make_shared<RecordingLogSink>();
        ScopedLogSink scoped(log);

        JsonFileUserDefaults defaults(file);
        ASSERT_TRUE(defaults.movedAsideTo()) << garbage;
        EXPECT_EQ(slurp(*defaults.movedAsideTo()), garbage);
        EXPECT_TRUE(log->contains("cannot be parsed"));
        EXPECT_FALSE(defaults.objectForKey("anything"));

        EXPECT_FALSE(defaults.setObjectForKey("selected", 2).errorIfAny());
        EXPECT_EQ(slurp(*defaults.movedAsideTo()), garbage);  // the old bytes stay
        // A new instance reads the replacement file, which shows that saving goes on normally
        // after the move.
        EXPECT_EQ(JsonFileUserDefaults(file).integerForKey("selected"), 2);
    }
}

TEST(JsonFileUserDefaults, UnwritableFolderReportsTheErrorAndKeepsTheValueInMemory) {
    // A file where the folder should be: no one, root included, can write below it.
    TempDir dir;
    const fs::path blocker = dir.path() / "garvish";
    { std::ofstream(blocker) << "in the way"; }
    auto log = std::make_shared<RecordingLogSink>();
    ScopedLogSink scoped(log);
    JsonFileUserDefaults defaults(blocker / "defaults.json");
    // The save fails, yet the value must stay readable for the rest of the session.
    auto error = defaults.setObjectForKey("selected", 1).errorIfAny();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->localizedDescription.empty());
    EXPECT_EQ(defaults.integerForKey("selected"), 1);
    EXPECT_EQ(slurp(blocker), "in the way");
    // Only the blocker itself is left: the failed save dropped no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(JsonFileUserDefaults, TextThatIsNotUTF8IsRefusedAndTheFileStaysAsItWas) {
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    JsonFileUserDefaults defaults(file);
    ASSERT_FALSE(defaults.setObjectForKey("name", "Good").errorIfAny());
    // The bytes of the good save, compared after the refused one.
    const std::string before = slurp(file);

    // A lone 0xE9 is Latin-1, not UTF-8. It has to be refused before the file is touched, and
    // EILSEQ tells this failure from the others.
    const auto error = defaults.setObjectForKey("name", "Caf\xE9").errorIfAny();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EILSEQ);
    EXPECT_EQ(slurp(file), before);
}

// Two mappings, and under an unknown key an array nested `depth` deep (the outer object
// counts as one level).
std::string settingsWithNesting(std::size_t depth) {
    // The outer object takes one level, so depth 65 gives 64 brackets. Depth must be at least 2,
    // or "junk" has no value; below 4 the mappings, themselves 4 levels deep, are the deepest
    // part.
    return R"({"mappings": [{"name": "A", "entries": {}}, {"name": "B", "entries": {}}], )"
           R"("junk": )" +
           std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// Counts lines, not occurrences: a line holding the fragment twice counts once.
std::size_t countLogLines(const RecordingLogSink& log, std::string_view fragment) {
    const auto messages = log.messages();
    return std::count_if(messages.begin(), messages.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    });
}

TEST(JsonFileUserDefaults, SettingsNestedTooDeeplyAreMovedAsideWhole) {
    // One level past the limit, then far past it: huge depths must end in the same orderly way and
    // not exhaust the stack.
    for (const std::size_t depth :
         {std::size_t{kMaxJsonDepth + 1}, std::size_t{10000}, std::size_t{200000}}) {
        TempDir dir;
        const fs::path file = dir.path() / "defaults.json";
        const std::string text = settingsWithNesting(depth);
        { std::ofstream(file) << text; }
        auto log = std::make_shared<RecordingLogSink>();
        ScopedLogSink scoped(log);

        JsonFileUserDefaults defaults(file);
        ASSERT_TRUE(defaults.movedAsideTo()) << depth;
        EXPECT_EQ(slurp(*defaults.movedAsideTo()), text) << depth;  // the mappings are kept
        EXPECT_TRUE(log->contains("nested deeper than 64 levels")) << depth;
        EXPECT_FALSE(defaults.objectForKey("mappings"));
        EXPECT_FALSE(defaults.setObjectForKey("selected", 1).errorIfAny());
        // The new file holds just the "selected" entry, so nothing of the nested text was carried
        // over.
        EXPECT_LT(fs::file_size(file), 64u);
    }
}

TEST(JsonFileUserDefaults, SettingsAtTheDepthLimitAreKeptAndRewrittenAtTheirOwnSize) {
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    // Deep and wide: an indenting writer would put 2 bytes of indent per level before each
    // of the many small values.
    std::string wide = "{\"junk\": " + std::string(kMaxJsonDepth - 1, '[');
    // Makes 1000 values 64 levels deep. At 2 bytes a level, indenting would add 128 bytes to each,
    // some 128000 in all, to a text of about 2 KB.
    for (int i = 0; i < 1000; ++i) wide += i ? ",1" : "1";
    wide += std::string(kMaxJsonDepth - 1, ']') + "}";
    for (const std::string& text : {settingsWithNesting(kMaxJsonDepth), wide}) {
        { std::ofstream(file) << text; }
        JsonFileUserDefaults defaults(file);
        ASSERT_FALSE(defaults.movedAsideTo());
        ASSERT_FALSE(defaults.setObjectForKey("selected", 1).errorIfAny());
        // The 64 spare bytes leave room for the added "selected" entry, but not for indentation.
        EXPECT_LE(fs::file_size(file), text.size() + 64);
        EXPECT_EQ(nlohmann::json::parse(slurp(file))["junk"], nlohmann::json::parse(text)["junk"]);
    }
}

TEST(JsonFileUserDefaults, ValuesNestedTooDeeplyAreNotWrittenAndTheFileStays) {
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    JsonFileUserDefaults defaults(file);
    ASSERT_FALSE(defaults.setObjectForKey("selected", 1).errorIfAny());
    const std::string before = slurp(file);
    // The empty array is one level and the loop wraps it kMaxJsonDepth times, so the value is over
    // the limit even before the root object is counted. json::array is spelled out because plain
    // braces round a single json value may copy it instead of wrapping it.
    nlohmann::json deep = nlohmann::json::array();
    for (std::size_t i = 0; i < kMaxJsonDepth; ++i) deep = nlohmann::json::array({deep});
    const auto error = defaults.setObjectForKey("deep", deep).errorIfAny();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EINVAL);
    // The check has to come before any writing, so the last good save survives byte for byte.
    EXPECT_EQ(slurp(file), before);
}

TEST(JsonFileUserDefaults, AFileThatCannotBeReadIsNeverReplacedAndThatIsSaidOnce) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: cannot be shown by this user
    };
    // None of these says the settings are bad, only that they cannot be read now, so the store
    // must neither move them aside nor write over them. The fifo has no writer, so a plain
    // blocking open for reading would hang here.
    const std::vector<Case> cases = {
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"fifo", [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"no rights",
         [](const fs::path& p) {
             std::ofstream(p) << R"({"mappings": [{"name": "Mine"}]})";
             chmod(p.c_str(), 0);
             return geteuid() != 0;  // root reads it anyway
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / "defaults.json";
        if (!c.make(file)) continue;
        // symlink_status does not open the file, so it works on the fifo and on the file without
        // rights too.
        const auto typeBefore = fs::symlink_status(file).type();
        auto log = std::make_shared<RecordingLogSink>();
        ScopedLogSink scoped(log);

        JsonFileUserDefaults defaults(file);
        EXPECT_FALSE(defaults.savesChanges()) << c.name;
        // Nothing is moved aside, in contrast to garbage: the unread file may hold good settings.
        EXPECT_FALSE(defaults.movedAsideTo()) << c.name;
        // Both saves must report an error, while the log gets its one line however often saving is
        // tried.
        EXPECT_TRUE(defaults.setObjectForKey("selected", 1).errorIfAny().has_value()) << c.name;
        EXPECT_TRUE(defaults.setObjectForKey("selected", 2).errorIfAny().has_value()) << c.name;
        EXPECT_EQ(defaults.integerForKey("selected"), 2) << c.name;  // kept in memory
        EXPECT_EQ(fs::symlink_status(file).type(), typeBefore) << c.name;
        EXPECT_EQ(countLogLines(*log, "Cannot read the settings"), 1u) << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << c.name;
    }
}

TEST(JsonFileUserDefaults, AMissingFileIsAFirstStartAndIsCreated) {
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    JsonFileUserDefaults defaults(file);
    // No file is no failure: unlike an unreadable one, it leaves saving switched on.
    EXPECT_TRUE(defaults.savesChanges());
    EXPECT_FALSE(defaults.setObjectForKey("selected", 1).errorIfAny());
    EXPECT_EQ(JsonFileUserDefaults(file).integerForKey("selected"), 1);
}

TEST(JsonFileUserDefaults, ALinkedFileIsUpdatedWhereTheLinkPoints) {
    TempDir dir;
    fs::create_directories(dir.path() / "dotfiles");
    fs::create_directories(dir.path() / "config");
    const fs::path target = dir.path() / "dotfiles" / "garvish.json";
    const fs::path link = dir.path() / "config" / "defaults.json";
    // The second round starts with a dangling link: the save must create the target and still keep
    // the link.
    for (const bool targetExists : {true, false}) {
        // Removing a path that is not there is no error, so this also works in the first round.
        fs::remove(target);
        fs::remove(link);
        if (targetExists) std::ofstream(target) << R"({"mappings": ["kept"]})";
        // The relative path counts from the link's own folder, config, not from the working
        // directory.
        fs::create_symlink("../dotfiles/garvish.json", link);  // relative, as dotfiles do

        JsonFileUserDefaults defaults(link);
        EXPECT_TRUE(defaults.savesChanges());
        ASSERT_FALSE(defaults.setObjectForKey("selected", 3).errorIfAny());
        // Renaming a new file onto the link would replace the link with a plain file and leave the
        // target outdated.
        EXPECT_TRUE(fs::is_symlink(link)) << targetExists;
        const auto saved = nlohmann::json::parse(slurp(target));
        EXPECT_EQ(saved["selected"], 3) << targetExists;
        // In the first round the old mappings must survive the save; in the second there were none
        // to keep.
        EXPECT_EQ(saved.contains("mappings"), targetExists);
        // The link stays alone in its folder, with no temporary file left beside it.
        EXPECT_EQ(
            std::distance(fs::directory_iterator(dir.path() / "config"), fs::directory_iterator()),
            1);
    }
}

TEST(JsonFileUserDefaults, AnUnparsableLinkedFileIsMovedAsideBesideItsTarget) {
    TempDir dir;
    const fs::path target = dir.path() / "garvish.json";
    const fs::path link = dir.path() / "defaults.json";
    { std::ofstream(target) << "{broken"; }
    fs::create_symlink(target, link);
    JsonFileUserDefaults defaults(link);
    ASSERT_TRUE(defaults.movedAsideTo());
    EXPECT_EQ(defaults.movedAsideTo()->parent_path(), target.parent_path());
    EXPECT_EQ(slurp(*defaults.movedAsideTo()), "{broken");
    ASSERT_FALSE(defaults.setObjectForKey("selected", 1).errorIfAny());
    // Neither moving the broken text aside nor saving afterwards may turn the link into a plain
    // file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(nlohmann::json::parse(slurp(target))["selected"], 1);
}

TEST(JsonFileUserDefaults, TemporaryFilesOfAnInterruptedSaveAreRemovedAtTheNextStart) {
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    { std::ofstream(file) << R"({"selected": 4})"; }
    { std::ofstream(dir.path() / ".defaults.json.Ab12Cd") << R"({"selec)"; }
    // Near misses that must stay: a longer ending with a hyphen, another file's name, and a name
    // without the leading dot.
    const std::vector<std::string> others = {".defaults.json.notes-kept", ".other.json.Ab12Cd",
                                             "defaults.json.Ab12Cd"};
    for (const auto& name : others) std::ofstream(dir.path() / name) << "mine";

    JsonFileUserDefaults defaults(file);
    EXPECT_EQ(defaults.integerForKey("selected"), 4);
    // No save has happened yet, so the clean-up is the constructor's work.
    EXPECT_FALSE(fs::exists(dir.path() / ".defaults.json.Ab12Cd"));
    for (const auto& name : others) EXPECT_EQ(slurp(dir.path() / name), "mine") << name;
}

TEST(UserDefaults, HeldWritesReachTheStoreOnceWhenTheLastHoldEnds) {
    MemoryUserDefaults defaults;
    // Holds are counted: with two in place, the first release must not write and the second writes
    // all changes at once.
    defaults.holdWrites();
    defaults.holdWrites();
    EXPECT_FALSE(defaults.setObjectForKey("menuBarMenu", true).errorIfAny());
    EXPECT_FALSE(defaults.setObjectForKey("vendorID", "0x045e").errorIfAny());
    EXPECT_FALSE(defaults.removeObjectForKey("vendorID").errorIfAny());
    // Read back at once, written later.
    EXPECT_TRUE(defaults.boolForKey("menuBarMenu"));
    EXPECT_FALSE(defaults.objectForKey("vendorID"));
    EXPECT_FALSE(defaults.releaseWrites().errorIfAny());
    EXPECT_EQ(defaults.writeCount(), 0);  // the outer hold still stands
    EXPECT_FALSE(defaults.releaseWrites().errorIfAny());
    EXPECT_EQ(defaults.writeCount(), 1);
    // Without a hold every change writes, and a release too many does nothing.
    EXPECT_FALSE(defaults.releaseWrites().errorIfAny());
    EXPECT_FALSE(defaults.setObjectForKey("selected", 2).errorIfAny());
    EXPECT_EQ(defaults.writeCount(), 2);
    // A hold with no change writes nothing.
    defaults.holdWrites();
    EXPECT_FALSE(defaults.releaseWrites().errorIfAny());
    EXPECT_EQ(defaults.writeCount(), 2);
    // A scope's hold ends with the scope, however it is left.
    {
        HeldWrites held(defaults);
        EXPECT_FALSE(defaults.setObjectForKey("selected", 3).errorIfAny());
        EXPECT_EQ(defaults.writeCount(), 2);
    }
    // The end of the scope released the hold and wrote the one pending change, taking the count
    // from 2 to 3.
    EXPECT_EQ(defaults.writeCount(), 3);
}

TEST(JsonFileUserDefaults, HeldWritesGoToTheFileOnceAndAFailureIsToldAtTheRelease) {
    TempDir dir;
    const fs::path file = dir.path() / "garvish" / "defaults.json";
    {
        JsonFileUserDefaults defaults(file);
        defaults.holdWrites();
        EXPECT_FALSE(defaults.setObjectForKey("firstStartDone", true).errorIfAny());
        EXPECT_FALSE(defaults.setObjectForKey("productID", "0x02d1").errorIfAny());
        // Not even the folder is needed while writes are held; both appear at the release.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(defaults.releaseWrites().errorIfAny());
        EXPECT_TRUE(fs::exists(file));
    }
    JsonFileUserDefaults again(file);
    EXPECT_TRUE(again.boolForKey("firstStartDone"));
    EXPECT_EQ(again.stringForKey("productID"), "0x02d1");

    // Where the file cannot be written, the handler hears it when the hold ends.
    const fs::path blocker = dir.path() / "blocked";
    { std::ofstream(blocker) << "in the way"; }
    JsonFileUserDefaults blocked(blocker / "defaults.json");
    int told = 0;
    blocked.setWriteFailureHandler([&told](const Error&) { ++told; });
    blocked.holdWrites();
    // With the write put off there is nothing to fail yet, so this reports no error.
    EXPECT_FALSE(blocked.setObjectForKey("selected", 1).errorIfAny());
    EXPECT_EQ(told, 0);
    // The failure is told twice over, by the returned error and by the handler, and the handler is
    // called once.
    EXPECT_TRUE(blocked.releaseWrites().errorIfAny());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(blocked.integerForKey("selected"), 1);
}

TEST(UserDefaults, TypedReadsFallBackOnOtherTypes) {
    MemoryUserDefaults defaults;
    // The fallback is for values that cannot be converted: 3.9 is cut to 3 and the number 0 reads
    // as false despite the fallback true, but 5 is not turned into text.
    defaults.setObjectForKey("n", 3.9);
    defaults.setObjectForKey("b", 0);
    defaults.setObjectForKey("s", 5);
    EXPECT_EQ(defaults.integerForKey("n"), 3);
    EXPECT_FALSE(defaults.boolForKey("b", true));
    EXPECT_EQ(defaults.stringForKey("s", "fallback"), "fallback");
    // Far outside any integer type. Casting such a double is undefined in C++, so the range must
    // be checked first and the fallback returned.
    defaults.setObjectForKey("huge", 1e300);
    EXPECT_EQ(defaults.integerForKey("huge", -1), -1);
}

}  // namespace
}  // namespace garvish
