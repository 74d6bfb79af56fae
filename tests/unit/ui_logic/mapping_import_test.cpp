/*
 * Drives the import and export of mapping files with real files in a temporary folder and a real
 * mapping list, while recorders take the place of the table rows and the window. A file reaches
 * the import by one of three ways: opened from the file manager, chosen in a dialog, or dropped at
 * a row. They differ in whether the window comes forward, whether the mapping becomes current and
 * who reports an error. A name already listed leads to a silent merge or to a question, whose
 * answer the tests give by calling the stored callback.
 */
#include "ui_logic/mapping_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "mapping/output_key_press.h"
#include "temp_dir.h"

namespace garvish {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const fs::path kFixtures = fs::path(GARVISH_FIXTURES_DIR) / "mappings";
// The two identifiers differ only in the button, so a binding under one can never contradict a
// binding under the other.
constexpr const char* kUid = "1118:721:1~Button 1";
constexpr const char* kOtherUid = "1118:721:1~Button 3";

// Notes the row updates in order, so a test can see that an added row is announced between the
// begin and end of an update.
class RecordingRows final : public GXMappingListRows {
public:
    void beginUpdates() override { calls.push_back("begin"); }
    void addedMappingAtIndexStartEditing(std::int64_t index, bool edit) override {
        // Index 2 with editing on becomes "added 2 editing"; without it just "added 2".
        calls.push_back("added " + std::to_string(index) + (edit ? " editing" : ""));
    }
    void endUpdates() override { calls.push_back("end"); }
    Lines calls;
};

class RecordingWindow final : public GXImportWindow {
public:
    void restoreToForeground() override { calls.push_back("front"); }
    void presentErrorSheet(const Error& error) override {
        calls.push_back("error " + error.domain);
        errors.push_back(error);
    }
    void showConflictAlert(const std::string& message, const std::string& information,
                           const std::vector<std::string>& buttons,
                           std::function<void(std::int64_t)> done) override {
        calls.push_back("alert");
        alertText = message + " / " + information;
        alertButtons = buttons;
        // The callback is kept, not called, so the alert stays open until the test chooses an
        // answer. It can thus look at the list while the question is still pending.
        answer = std::move(done);
    }
    Lines calls;
    std::vector<Error> errors;
    std::string alertText;
    std::vector<std::string> alertButtons;
    std::function<void(std::int64_t)> answer;
};

class MappingImportTest : public testing::Test {
protected:
    MappingImportTest() : list(nullptr, center, nullptr, this) {
        // These four follow the default mapping at index 0, so "Racing" stands at index 3 of five.
        // Each binds Button 1 to key 7, which decides whether a file agrees or conflicts.
        for (const char* name : {"B", "C", "Racing", "E"}) list.addMapping(mapping(name, 7));
    }
    static std::shared_ptr<GXMapping> mapping(const std::string& name, std::uint16_t key) {
        auto m = std::make_shared<GXMapping>(name);
        m->setOutputForUID(std::make_shared<GXOutputKeyPress>(key), kUid);
        return m;
    }
    // A file holding a mapping named `name` that binds Button 1 to `key`.
    fs::path file(const std::string& name, std::uint16_t key) {
        // Name and key both go into the file name, giving for instance "New1.garvish", so files
        // for different keys do not overwrite each other.
        const fs::path path = dir.path() / (name + std::to_string(key) + ".garvish");
        // EXPECT and not ASSERT, because the latter returns without a value and cannot be used in
        // a function that returns a path.
        EXPECT_TRUE(mapping(name, key)->writeToURL(path));
        return path;
    }
    Lines names() const {
        Lines out;
        for (const auto& m : list.mappings()) out.push_back(m->name());
        return out;
    }

    // The order of declaration matters: the list is built with the center, and the import with the
    // list, rows and window, so each must exist before and outlive what uses it.
    TempDir dir;
    NotificationCenter center;
    GXMappingList list;
    RecordingRows rows;
    RecordingWindow window;
    GXMappingImport import{list, rows, window};
};

// The list begins with five mappings, so the opened file lands at index 5, the dialog's at 6, and
// the dropped one at the row it was given, 2.
TEST_F(MappingImportTest, ANewNameIsAppendedOrInsertedAndOnlyTheFileManagerMakesItCurrent) {
    const auto current = list.currentMapping();
    EXPECT_TRUE(import.applicationOpenFile(file("New", 1)));
    EXPECT_EQ(names(), (Lines{"(default)", "B", "C", "Racing", "E", "New"}));
    EXPECT_EQ(list.currentMapping()->name(), "New");
    EXPECT_EQ(window.calls, Lines{"front"});
    EXPECT_EQ(rows.calls, (Lines{"begin", "added 5", "end"}));

    rows.calls.clear();
    // Opening "New" made it current; going back to the earlier mapping lets the next two imports
    // show that they leave the choice alone.
    list.activateMapping(current);
    import.importFromDialog(file("Dialog", 1));
    EXPECT_EQ(names().back(), "Dialog");
    EXPECT_EQ(list.currentMapping(), current);
    EXPECT_EQ(rows.calls, (Lines{"begin", "added 6", "end"}));

    rows.calls.clear();
    ASSERT_TRUE(import.importMappingFromURLAtIndex(file("Dropped", 1), 2));
    EXPECT_EQ(names()[2], "Dropped");
    EXPECT_EQ(list.currentMapping(), current);
    EXPECT_EQ(rows.calls, (Lines{"begin", "added 2", "end"}));
}

// The file binds Button 1 to key 7 just as the listed mapping does, and adds Button 3. Nothing
// contradicts, so the result has two bindings, the list keeps its five rows and no row update is
// sent.
TEST_F(MappingImportTest, AnAgreeingMappingOfTheSameNameIsMergedWithoutAQuestion) {
    auto agreeing = mapping("Racing", 7);
    agreeing->setOutputForUID(std::make_shared<GXOutputKeyPress>(9), kOtherUid);
    const fs::path path = dir.path() / "agree.garvish";
    ASSERT_TRUE(agreeing->writeToURL(path));
    EXPECT_TRUE(import.applicationOpenFile(path));
    EXPECT_EQ(list.mappings().size(), 5u);
    EXPECT_EQ(list.mappingForKey("Racing")->count(), 2u);
    EXPECT_TRUE(rows.calls.empty());
    EXPECT_EQ(window.calls, Lines{"front"});
}

// One answer to the conflict and the state expected after it. An empty list of rows means that no
// row was added, which holds for a merge as well as for a cancel.
struct ConflictCase {
    const char* what;
    std::int64_t answer;
    Lines names;
    std::uint16_t racingKey;  // what the first "Racing" of the list binds Button 1 to after
    const char* current;
    Lines rows;
};

// The file's key 99 clashes with the listed 7. Merging lets the file win in the existing mapping,
// a new mapping goes in at the drop row, and any answer that is not known counts as a cancel.
TEST_F(MappingImportTest, AConflictAsksAndCarriesOutTheAnswer) {
    const std::vector<ConflictCase> cases = {
        {"cancel import",
         kCancelImport,
         {"(default)", "B", "C", "Racing", "E"},
         7,
         "(default)",
         {}},
        {"import and merge",
         kImportAndMerge,
         {"(default)", "B", "C", "Racing", "E"},
         99,
         "Racing",
         {}},
        {"import new mapping",
         kImportNewMapping,
         {"(default)", "B", "Racing", "C", "Racing", "E"},
         99,
         "Racing",
         {"begin", "added 2 editing", "end"}},
        {"an unknown answer", 5, {"(default)", "B", "C", "Racing", "E"}, 7, "(default)", {}},
    };
    for (const auto& c : cases) {
        MappingImportTest& t = *this;
        // Every case has its own folder, list and recorders, which hide the fixture's, since an
        // answer changes the list for good.
        TempDir fresh;
        NotificationCenter center;
        GXMappingList freshList(nullptr, center, nullptr, &t);
        for (const char* name : {"B", "C", "Racing", "E"}) freshList.addMapping(mapping(name, 7));
        RecordingRows freshRows;
        RecordingWindow freshWindow;
        GXMappingImport freshImport(freshList, freshRows, freshWindow);

        // Dropped at row 2 of five, binding Button 1 otherwise than the listed "Racing".
        const fs::path path = fresh.path() / "racing.garvish";
        ASSERT_TRUE(mapping("Racing", 99)->writeToURL(path));
        // The drop succeeds although nothing is imported yet: a conflict is not an error but a
        // question still open.
        ASSERT_TRUE(freshImport.importMappingFromURLAtIndex(path, 2)) << c.what;
        ASSERT_EQ(freshWindow.calls, Lines{"alert"}) << c.what;
        EXPECT_EQ(
            freshWindow.alertButtons,
            (std::vector<std::string>{"import and merge", "cancel import", "import new mapping"}));
        EXPECT_EQ(freshWindow.alertText, "import conflict prompt / import conflict in Racing");
        EXPECT_EQ(freshList.mappings().size(), 5u) << "nothing changes before the answer";

        // Plays the user's click after the import call has returned, so the import must have kept
        // the read mapping and the row until now.
        freshWindow.answer(c.answer);
        Lines listed;
        for (const auto& m : freshList.mappings()) listed.push_back(m->name());
        EXPECT_EQ(listed, c.names) << c.what;
        // The lookup gives the first of two equal names. After "import new mapping" that is the
        // new one at index 2, ahead of the old one at 4, hence key 99.
        const auto racing = freshList.mappingForKey("Racing");
        EXPECT_TRUE(racing->outputForUID(kUid)->isEqual(GXOutputKeyPress(c.racingKey))) << c.what;
        EXPECT_EQ(freshList.currentMapping()->name(), c.current) << c.what;
        EXPECT_EQ(freshRows.calls, c.rows) << c.what;
        if (c.answer == kImportNewMapping) {
            // Both mappings are called "Racing", so only comparing the objects tells which one is
            // current.
            EXPECT_EQ(freshList.currentMapping(), freshList.mappings()[2]) << "the new one";
        }
    }
}

// Every bad file goes through all three ways in. Opening brings the window forward and shows one
// error, the dialog only shows the error, and a drop returns it to the caller.
TEST_F(MappingImportTest, BadFilesGiveOneErrorAndChangeNothing) {
    const fs::path folder = dir.path() / "folder.garvish";
    fs::create_directory(folder);
    const fs::path huge = dir.path() / "huge.garvish";
    {
        // The inner block closes the stream, so the whole file is on disk before it is imported.
        std::ofstream out(huge, std::ios::binary);
        // The padding is 5 << 20 = 5,242,880 characters inside a properly closed string, so the
        // text is complete JSON and not a truncated file.
        out << R"({"name": "Huge", "entries": {}, "padding": ")" << std::string(5 << 20, 'x')
            << "\"}";
    }
    const std::vector<fs::path> bad = {
        kFixtures / "truncated.garvish",
        kFixtures / "latin1-name.garvish",
        kFixtures / "numeric-name.garvish",
        kFixtures / "top-level-array.garvish",
        kFixtures / "number-overflow.garvish",
        kFixtures / "utf16.garvish",
        dir.path() / "missing.garvish",
        folder,
        huge,
    };
    const Lines before = names();
    for (const auto& path : bad) {
        window.calls.clear();
        EXPECT_FALSE(import.applicationOpenFile(path)) << path;
        EXPECT_EQ(window.calls.size(), 2u) << path << ": the window, then one error";
        import.importFromDialog(path);
        // Two calls from opening plus one from the dialog make three; the drop that follows must
        // leave the number unchanged.
        EXPECT_EQ(window.calls.size(), 3u) << path;
        const Result<void> dropped = import.importMappingFromURLAtIndex(path, 1);
        EXPECT_FALSE(dropped) << path;
        EXPECT_EQ(window.calls.size(), 3u) << path << ": a drop hands its error back instead";
        // Several files may come at once: every reason says which file it is about.
        const std::string name = path.filename().string();
        ASSERT_FALSE(window.errors.empty());
        EXPECT_NE(window.errors.back().localizedDescription.find(name), std::string::npos) << path;
        if (!dropped) {
            EXPECT_NE(dropped.error().localizedDescription.find(name), std::string::npos) << path;
        }
        EXPECT_EQ(names(), before) << path;
        EXPECT_TRUE(rows.calls.empty()) << path;
    }
    // The errors are gathered over the whole loop, so the first one still belongs to the truncated
    // file.
    EXPECT_EQ(window.errors.front().domain, kMappingFileJSONErrorDomain);
}

TEST_F(MappingImportTest, AFileThatCannotBeReadForLackOfRightsIsOneError) {
    // Root may read a file whatever its permission bits say, so the import would succeed there and
    // the test would fail for no fault of the code.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold back root";
    const fs::path path = file("Locked", 1);
    // The rights are taken away only after the file is written, so it exists and opening it is
    // what fails.
    fs::permissions(path, fs::perms::none);
    EXPECT_FALSE(import.applicationOpenFile(path));
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(window.errors[0].code, EACCES);
}

// A written file is read back and compared in serialized form, which covers name and bindings at
// once. A target in a folder that does not exist gives one error from the system.
TEST_F(MappingImportTest, ExportWritesTheMappingOrSaysWhyNot) {
    const auto racing = list.mappingForKey("Racing");
    const fs::path target = dir.path() / "Racing.garvish";
    import.exportMapping(*racing, target);
    const auto read = GXMapping::mappingWithContentsOfURL(target);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)->serialize(), racing->serialize());
    EXPECT_TRUE(window.errors.empty());

    import.exportMapping(*racing, dir.path() / "no such folder" / "Racing.garvish");
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(window.errors[0].domain, kPosixErrorDomain);
    // The export must not create the missing folder on its way to failing.
    EXPECT_FALSE(fs::exists(dir.path() / "no such folder"));
}

}  // namespace
}  // namespace garvish
