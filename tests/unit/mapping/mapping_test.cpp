/*
 * Exercises GXMapping, which binds input UIDs to shared output objects, from single bindings up to
 * files on disk. The early tests work in memory: names, keyed access, the JSON form, conflicts,
 * merging and the post-load pass. The later ones write to a temporary folder or read fixtures, and
 * pass each result through keepError, which splits it into a mapping or null and an optional
 * error. Two strictness levels run through them: rebuilding from a JSON value accepts malformed
 * forms, while reading a file or text rejects a malformed mapping yet still drops single bad
 * entries and keeps the rest.
 */
#include "mapping/mapping.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/atomic_file.h"
#include "foundation/localized_strings.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mouse_button.h"
#include "temp_dir.h"

namespace garvish {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(GARVISH_FIXTURES_DIR) / "mappings";

// An input node as the input tree hands them out: all a mapping needs is its UID.
struct FakeInput {
    std::string id;
    const std::string& uid() const { return id; }
};

// Each call makes a new object. EXPECT_EQ on two such pointers therefore tests identity, and tests
// that mean the same action use isEqual instead.
std::shared_ptr<GXOutput> key(std::uint16_t code) {
    return std::make_shared<GXOutputKeyPress>(code);
}

// A file that cannot be opened reads as an empty string, so comparisons with "old" or "kept" also
// fail when the file has vanished.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a mapping file or data, keeping the reason of a failure in `error` for the
// assertions to look at.
std::shared_ptr<GXMapping> keepError(Result<std::shared_ptr<GXMapping>> read,
                                     std::optional<Error>& error) {
    // This assigns on success too, clearing an error left by an earlier read, so a test can pass
    // the same variable to several reads.
    error = read.errorIfAny();
    return read.valueOr(nullptr);
}
std::shared_ptr<GXMapping> readMapping(const fs::path& path, std::optional<Error>& error) {
    return keepError(GXMapping::mappingWithContentsOfURL(path), error);
}
std::shared_ptr<GXMapping> readMappingData(std::string_view data, std::optional<Error>& error) {
    return keepError(GXMapping::mappingWithData(data), error);
}

TEST(MappingCreation, IsNamedByTheLocalizedUntitledUnlessGivenAStringName) {
    EXPECT_EQ(GXMapping().name(), "Untitled");
    EXPECT_EQ(GXMapping::initWithName(json("Racing"))->name(), "Racing");
    EXPECT_EQ(GXMapping::initWithName(json(5))->name(), "Untitled");
    EXPECT_EQ(GXMapping::initWithName(json())->name(), "Untitled");

    // The string table is shared by the whole process, so the previous one is kept and put back
    // below. The check between them is an EXPECT, which does not return early and skip the
    // restore. It also shows that the default name is looked up at each creation: "Untitled" was
    // already handed out above, yet the new table's text is used.
    auto previous = setStringTable(std::make_shared<MapStringTable>(
        std::unordered_map<std::string, std::string>{{"Untitled", "Sans titre"}}));
    EXPECT_EQ(GXMapping::initWithSerialization(json{{"entries", json::object()}})->name(),
              "Sans titre");
    setStringTable(previous);
}

TEST(MappingBindings, AreKeyedByTheInputsUID) {
    GXMapping mapping;
    const FakeInput a{"1:2:1~Button 1"}, b{"1:2:1~Button 2"};
    const auto output = key(3);
    mapping.setObjectForKeyedSubscript(output, &a);
    EXPECT_EQ(mapping.objectForKeyedSubscript(&a), output);
    EXPECT_EQ(mapping.outputForUID("1:2:1~Button 1"), output);
    EXPECT_EQ(mapping.objectForKeyedSubscript(&b), nullptr);
    // The cast gives the null a pointer type, from which the input type can be deduced; a bare
    // nullptr has none. A null input finds nothing.
    EXPECT_EQ(mapping.objectForKeyedSubscript(static_cast<const FakeInput*>(nullptr)), nullptr);

    // A later binding replaces the earlier one.
    const auto replacement = key(4);
    mapping.setObjectForKeyedSubscript(replacement, &a);
    EXPECT_EQ(mapping.objectForKeyedSubscript(&a), replacement);
    EXPECT_EQ(mapping.count(), 1u);
}

TEST(MappingBindings, NoOutputRemovesTheBindingAndNoInputChangesNothing) {
    GXMapping mapping;
    const FakeInput a{"a"}, b{"b"};
    mapping.setObjectForKeyedSubscript(key(1), &a);
    mapping.setObjectForKeyedSubscript(key(2), &b);
    ASSERT_EQ(mapping.count(), 2u);

    // With a null input there is no UID to store under, so the call is ignored and the count stays
    // at 2.
    mapping.setObjectForKeyedSubscript(key(9), static_cast<const FakeInput*>(nullptr));
    EXPECT_EQ(mapping.count(), 2u);

    // A null output erases the entry instead of storing a null under the UID, which is why the
    // count drops from 2 to 1.
    mapping.setObjectForKeyedSubscript(nullptr, &a);
    EXPECT_EQ(mapping.count(), 1u);
    EXPECT_EQ(mapping.objectForKeyedSubscript(&a), nullptr);

    mapping.setObjectForKeyedSubscript(nullptr, &a);  // removing twice is harmless
    EXPECT_EQ(mapping.count(), 1u);
}

TEST(MappingSerialization, LeavesOutEntriesWithoutAFormAndRebuildsEqualOutputs) {
    GXMapping mapping("Racing");
    mapping.setOutputForUID(key(49), "1118:721:1~Button 1");
    mapping.setOutputForUID(std::make_shared<GXOutputMouseButton>(2), "1118:721:1~Button 2");
    // An output with no key chosen is a real binding in memory but has no JSON form. The mapping
    // holds three entries here and its form has two.
    mapping.setOutputForUID(key(GXOutputKeyPress::kNoKey), "1118:721:1~Button 3");

    const json form = mapping.serialize();
    EXPECT_EQ(form, (json{{"name", "Racing"},
                          {"entries",
                           {{"1118:721:1~Button 1", {{"type", "key press"}, {"key", 49}}},
                            {"1118:721:1~Button 2", {{"type", "mouse button"}, {"button", 2}}}}}}));

    const auto rebuilt = GXMapping::initWithSerialization(form);
    EXPECT_EQ(rebuilt->name(), "Racing");
    // The loop below passes trivially on an empty mapping, so the count has to be checked first.
    ASSERT_EQ(rebuilt->count(), 2u);
    for (const auto& [uid, output] : rebuilt->entries())
        EXPECT_TRUE(output->isEqual(*mapping.outputForUID(uid))) << uid;
}

// Whatever the value is, the result is a mapping object and not null. Missing entries, or entries
// that are not an object, count as none. Callers that need malformed input reported have to use
// the file or data readers.
TEST(MappingSerialization, RebuildingToleratesFormsThatAreNotMappings) {
    const std::vector<json> forms = {
        json(),
        json(5),
        json::array({1, 2}),
        json{{"name", "N"}},
        json{{"name", "N"}, {"entries", json::array({json{{"type", "key press"}}})}},
        json{{"name", "N"}, {"entries", "none"}},
    };
    for (const auto& form : forms) {
        const auto mapping = GXMapping::initWithSerialization(form);
        ASSERT_NE(mapping, nullptr) << form.dump();
        EXPECT_EQ(mapping->count(), 0u) << form.dump();
    }
}

TEST(MappingConflicts, AreBindingsOfTheSameInputToDifferentActionsWhicheverIsAsked) {
    GXMapping small("small"), large("large");
    small.setOutputForUID(key(1), "shared");
    small.setOutputForUID(key(2), "only small");
    // This is a different object from the one in the small mapping but has the same key code.
    // Outputs are thus compared by value, and sharing a UID is no conflict by itself.
    large.setOutputForUID(key(1), "shared");
    large.setOutputForUID(key(3), "only large 1");
    large.setOutputForUID(key(4), "only large 2");
    EXPECT_FALSE(small.hasConflictWith(large));
    EXPECT_FALSE(large.hasConflictWith(small));

    // Rebinding the one shared UID from key 1 to key 5 is enough for a conflict. With two entries
    // against three, asking from both sides covers a walk from the smaller and from the larger
    // mapping.
    large.setOutputForUID(key(5), "shared");
    EXPECT_TRUE(small.hasConflictWith(large));
    EXPECT_TRUE(large.hasConflictWith(small));

    // Equal counts walk the asked mapping; the answer is the same.
    GXMapping a("a"), b("b");
    a.setOutputForUID(key(1), "x");
    // The number 1 is the same on both sides but the kinds differ, so a key press and a mouse
    // button must not compare equal.
    b.setOutputForUID(std::make_shared<GXOutputMouseButton>(1), "x");
    EXPECT_TRUE(a.hasConflictWith(b));
    EXPECT_TRUE(b.hasConflictWith(a));
}

TEST(MappingConflicts, AMappingDoesNotConflictWithItselfOrWithAnEmptyOne) {
    GXMapping mapping, empty;
    mapping.setOutputForUID(key(1), "a");
    mapping.setOutputForUID(std::make_shared<GXOutputMouseButton>(0), "b");
    EXPECT_FALSE(mapping.hasConflictWith(mapping));
    EXPECT_FALSE(mapping.hasConflictWith(empty));
    EXPECT_FALSE(empty.hasConflictWith(mapping));
}

TEST(MappingMerge, SharesTheVeryOutputObjectsAndKeepsOtherBindings) {
    GXMapping mine("mine"), theirs("theirs");
    const auto kept = key(1);
    mine.setOutputForUID(kept, "only mine");
    mine.setOutputForUID(key(2), "both");
    const auto replacing = key(3), added = key(4);
    theirs.setOutputForUID(replacing, "both");
    theirs.setOutputForUID(added, "only theirs");

    // Where both mappings bind a UID, the argument's output wins: "both" goes from key 2 to key 3.
    // The pointers themselves are taken over, so afterwards the two mappings refer to the same
    // output objects, and a change made to one of those shows in both.
    mine.mergeEntriesFrom(&theirs);
    EXPECT_EQ(mine.count(), 3u);
    EXPECT_EQ(mine.outputForUID("only mine"), kept);
    EXPECT_EQ(mine.outputForUID("both"), replacing);
    EXPECT_EQ(mine.outputForUID("only theirs"), added);
    EXPECT_EQ(theirs.count(), 2u);

    mine.mergeEntriesFrom(nullptr);
    EXPECT_EQ(mine.count(), 3u);
}

TEST(MappingPostLoad, HandsTheListToEveryOutput) {
    struct Resolving : GXOutput {
        std::optional<nlohmann::json> serialize() const override { return std::nullopt; }
        void postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& list) override {
            seen = list.size();
        }
        // Starts at 0, so an output that was never called differs from one that received the list
        // of two.
        std::size_t seen = 0;
    };
    auto first = std::make_shared<Resolving>(), second = std::make_shared<Resolving>();
    auto mapping = std::make_shared<GXMapping>();
    mapping->setOutputForUID(first, "a");
    mapping->setOutputForUID(second, "b");
    // The list contains the mapping being processed as well as another one, and it reaches the
    // outputs whole.
    mapping->postLoadProcess({mapping, std::make_shared<GXMapping>()});
    EXPECT_EQ(first->seen, 2u);
    EXPECT_EQ(second->seen, 2u);
}

TEST(MappingFiles, WriteAndReadBackTheSameNameAndEqualOutputs) {
    TempDir dir;
    GXMapping mapping("Racing ✓");
    mapping.setOutputForUID(key(49), "1118:721:1~Button 1");
    mapping.setOutputForUID(std::make_shared<GXOutputMouseButton>(1), "1118:721:1~Hat Switch 1~Up");
    mapping.setOutputForUID(key(GXOutputKeyPress::kNoKey), "1118:721:1~Button 9");
    const fs::path file = dir.path() / "Racing.garvish";
    ASSERT_EQ(mapping.writeToURL(file).errorIfAny(), std::nullopt);

    // Pretty-printed: one member per line.
    const std::string text = readFile(file);
    // The search text includes the line break and the four-space indent, so compact JSON with the
    // same content would fail here.
    EXPECT_NE(text.find("\n    \"entries\": {\n"), std::string::npos) << text;

    std::optional<Error> error;
    const auto read = readMapping(file, error);
    ASSERT_NE(read, nullptr) << error->localizedDescription;
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(read->name(), "Racing ✓");
    // Three bindings were set, but the one without a key was left out on writing, so two come
    // back.
    EXPECT_EQ(read->count(), 2u);
    for (const auto& [uid, output] : read->entries())
        EXPECT_TRUE(output->isEqual(*mapping.outputForUID(uid))) << uid;
}

TEST(MappingFiles, ReadTheFixtureOfTheExample) {
    std::optional<Error> error;
    const auto mapping = readMapping(kFixtures / "racing.garvish", error);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->name(), "Racing");
    EXPECT_TRUE(mapping->outputForUID("1118:721:1~Button 1")->isEqual(GXOutputKeyPress(49)));
    EXPECT_TRUE(mapping->outputForUID("1118:721:1~Button 2")->isEqual(GXOutputMouseButton(1)));
}

TEST(MappingFiles, DropEntriesThatNameNoKindOrDoNotFitAndKeepTheRest) {
    std::optional<Error> error;
    const auto mapping = readMapping(kFixtures / "unknown-kind.garvish", error);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->count(), 1u);
    EXPECT_TRUE(mapping->outputForUID("1:2:1~Button 1")->isEqual(GXOutputKeyPress(12)));

    // Asked, the reader says what it left out and why.
    std::vector<DroppedMappingEntry> dropped;
    // Passing the list does not change the outcome: the read still succeeds although seven entries
    // were left out.
    ASSERT_TRUE(
        GXMapping::mappingWithContentsOfURL(kFixtures / "unknown-kind.garvish", &dropped).ok());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"1:2:1~Button 2", "no output has the type \"teleport\""},
        {"1:2:1~Button 3", "the output has no \"type\" text"},
        {"1:2:1~Button 4", "the output has no \"type\" text"},
        {"1:2:1~Button 5", "the output is not a JSON object"},
        {"1:2:1~Button 6", "a member is not usable in a \"key press\" output"},
        {"1:2:1~Button 7", "a member is not usable in a \"mouse button\" output"},
        {"1:2:1~Button 8", "a member is not usable in a \"key press\" output"},  // key 65535
    };
    // The entries are compared by index, so the lengths must match first, and the reader has to
    // report them in the order of the UIDs.
    ASSERT_EQ(dropped.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dropped[i].uid, expected[i].first);
        EXPECT_EQ(dropped[i].reason, expected[i].second) << dropped[i].uid;
    }
    // The dropped entry keeps its JSON as it was read. Key codes are 16 bits wide, and 70000 cut
    // to that width would become 4464, an ordinary-looking code, so the value must be refused
    // before it is narrowed.
    EXPECT_EQ(dropped[4].form["key"], 70000);

    // Members the reader does not know are no reason to reject the file.
    const auto extra = readMapping(kFixtures / "extra-members.garvish", error);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->name(), "Extra");
}

struct BadFileCase {
    const char* file;
    const char* domain;
    std::optional<int> code;  // nothing: whatever the parser says
};

// The domain tells who refused the file: "Garvish" for JSON that parses but is no mapping, the
// JSON domain for text the parser rejects, and the POSIX domain when the file cannot be read.
TEST(MappingFiles, ThatAreNotMappingsGiveTheInvalidMappingFileOrTheParsersError) {
    const std::vector<BadFileCase> cases = {
        {"numeric-name.garvish", "Garvish", 0},
        {"entries-array.garvish", "Garvish", 0},
        {"top-level-array.garvish", "Garvish", 0},
        {"no-name.garvish", "Garvish", 0},
        {"lone-string.garvish", kMappingFileJSONErrorDomain, std::nullopt},
        {"truncated.garvish", kMappingFileJSONErrorDomain, std::nullopt},
        {"latin1-name.garvish", kMappingFileJSONErrorDomain, std::nullopt},
        {"utf16.garvish", kMappingFileJSONErrorDomain, std::nullopt},
        {"number-overflow.garvish", kMappingFileJSONErrorDomain, 406},
        {"no-such-file.garvish", kPosixErrorDomain, ENOENT},
    };
    for (const auto& c : cases) {
        std::optional<Error> error;
        EXPECT_EQ(readMapping(kFixtures / c.file, error), nullptr) << c.file;
        ASSERT_TRUE(error.has_value()) << c.file;
        EXPECT_EQ(error->domain, c.domain) << c.file;
        if (c.code) {
            EXPECT_EQ(error->code, *c.code) << c.file;
        }
        // The conversion to std::string makes this a comparison of text; two char pointers would
        // be compared by address.
        if (std::string(c.domain) == "Garvish") {
            EXPECT_EQ(error->localizedDescription, "invalid mapping file") << c.file;
        } else {
            EXPECT_NE(error->localizedDescription, "invalid mapping file") << c.file;
        }
        EXPECT_FALSE(error->localizedDescription.empty()) << c.file;
    }
}

TEST(MappingFiles, ParserErrorsSayWhere) {
    std::optional<Error> error;
    readMapping(kFixtures / "truncated.garvish", error);
    ASSERT_TRUE(error.has_value());
    // The file breaks off in a string at the end of its first line.
    EXPECT_NE(error->localizedDescription.find("line 2, column 0"), std::string::npos)
        << error->localizedDescription;
}

TEST(MappingFiles, ParserErrorsShowBytesThatAreNotUTF8AsHexSoTheDescriptionIsText) {
    std::optional<Error> error;
    readMapping(kFixtures / "latin1-name.garvish", error);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->localizedDescription.find("\"Caf<E9>\""), std::string::npos)
        << error->localizedDescription;
    // Still valid UTF-8: it can be written as JSON text.
    EXPECT_NO_THROW(nlohmann::json(error->localizedDescription).dump());
}

TEST(MappingFiles, ThatAreHugeOrDeeplyNestedAreRefusedWithAnError) {
    TempDir dir;
    const fs::path huge = dir.path() / "huge.garvish";
    {
        std::ofstream out(huge, std::ios::binary);
        // The text is well-formed and the padding alone reaches the size limit, so the surrounding
        // characters push the file over it. The block closes the stream, which flushes the bytes
        // before the file is read.
        out << R"({"name": "Huge", "entries": {}, "padding": ")"
            << std::string(kMaxMappingFileBytes, 'x') << "\"}";
    }
    const fs::path deep = dir.path() / "deep.garvish";
    {
        std::ofstream out(deep, std::ios::binary);
        out << R"({"name": "Deep", "entries": {"a": )" << std::string(100000, '[')
            << std::string(100000, ']') << "}}";
    }
    for (const auto& file : {huge, deep}) {
        std::optional<Error> error;
        EXPECT_EQ(readMapping(file, error), nullptr) << file;
        ASSERT_TRUE(error.has_value()) << file;
        EXPECT_NE(error->domain, "Garvish") << file;
    }
}

TEST(MappingData, NestingIsAllowedUpToTheLimitAndNotOneLevelMore) {
    // The outer object and "entries" are two levels; the arrays under "a" make up the rest.
    const auto nested = [](std::size_t arrays) {
        return R"({"name": "Deep", "entries": {"a": )" + std::string(arrays, '[') +
               std::string(arrays, ']') + "}}";
    };
    std::optional<Error> error;
    // With the limit of 64 named in the message, 62 arrays and the two outer levels just fit, and
    // 63 make 65. The arrays under "a" are no output, yet a mapping comes back, because a bad
    // entry does not fail the read.
    EXPECT_NE(readMappingData(nested(kMaxMappingFileDepth - 2), error), nullptr);
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(readMappingData(nested(kMaxMappingFileDepth - 1), error), nullptr);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, kMappingFileJSONErrorDomain);
    EXPECT_EQ(error->localizedDescription, "JSON text is nested deeper than 64 levels");
}

TEST(MappingData, IsReadLikeAFileAndRefusedBeyondTheSizeLimit) {
    std::optional<Error> error;
    const auto mapping = readMappingData(readFile(kFixtures / "racing.garvish"), error);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->name(), "Racing");

    // Blanks alone would be a parser error, so getting EFBIG shows that the size is checked before
    // the text is parsed.
    const std::string tooLarge(kMaxMappingFileBytes + 1, ' ');
    EXPECT_EQ(readMappingData(tooLarge, error), nullptr);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EFBIG);
}

TEST(MappingFiles, AFolderIsNotAMappingFile) {
    TempDir dir;
    std::optional<Error> error;
    EXPECT_EQ(readMapping(dir.path(), error), nullptr);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, kPosixErrorDomain);
}

TEST(MappingFiles, AFailedWriteReportsTheErrorAndLeavesNothingHalfWritten) {
    TempDir dir;
    const fs::path plainFile = dir.path() / "plain";
    ASSERT_EQ(writeFileAtomically(plainFile, "old").errorIfAny(), std::nullopt);
    const fs::path folderInTheWay = dir.path() / "taken.garvish";
    fs::create_directory(folderInTheWay);
    ASSERT_EQ(writeFileAtomically(folderInTheWay / "inside", "kept").errorIfAny(), std::nullopt);

    GXMapping mapping("M");
    mapping.setOutputForUID(key(1), "a");
    const std::vector<fs::path> unwritable = {
        dir.path() / "missing folder" / "m.garvish",  // no such folder
        plainFile / "m.garvish",                      // a file where a folder should be
        folderInTheWay,                               // a folder where the file should be
    };
    for (const auto& target : unwritable) {
        const auto error = mapping.writeToURL(target).errorIfAny();
        ASSERT_TRUE(error.has_value()) << target;
        EXPECT_EQ(error->domain, kPosixErrorDomain) << target;
    }
    EXPECT_EQ(readFile(plainFile), "old");
    EXPECT_EQ(readFile(folderInTheWay / "inside"), "kept");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, hence the sort. The exact list shows that no
    // temporary file stayed behind and that the missing folder was not created.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "taken.garvish"}));
}

TEST(MappingFiles, AFolderWithoutWritePermissionKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold back root";
    TempDir dir;
    const fs::path file = dir.path() / "m.garvish";
    ASSERT_EQ(writeFileAtomically(file, "old").errorIfAny(), std::nullopt);
    // Without write permission no entry can be created or replaced in the folder, while read and
    // execute still let the old file be reached.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto error = GXMapping("M").writeToURL(file).errorIfAny();
    // Restored before the assertions, because a failing ASSERT returns at once and the folder
    // could then not be emptied when TempDir goes.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EACCES);
    EXPECT_EQ(readFile(file), "old");
}

TEST(MappingFiles, ANameThatIsNotUTF8CannotBeWrittenAndTheOldFileStays) {
    TempDir dir;
    const fs::path file = dir.path() / "m.garvish";
    ASSERT_EQ(writeFileAtomically(file, "old").errorIfAny(), std::nullopt);
    // The byte E9 on its own is not valid UTF-8, so the name has no JSON text. The failure comes
    // back as an error in the JSON domain, not as an exception, and the old file's content is
    // untouched.
    const auto error = GXMapping(std::string("Caf\xe9")).writeToURL(file).errorIfAny();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, kMappingFileJSONErrorDomain);
    EXPECT_EQ(readFile(file), "old");
}

}  // namespace
}  // namespace garvish
