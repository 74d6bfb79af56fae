#include "foundation/user_defaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/log.h"
#include "temp_dir.h"

namespace garvish {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(JsonFileUserDefaults, KeepsValuesAcrossInstancesAndCreatesTheFolder) {
    TempDir dir;
    const fs::path file = dir.path() / "garvish" / "defaults.json";
    {
        JsonFileUserDefaults defaults(file);
        EXPECT_FALSE(defaults.setObjectForKey("vendorID", "0x045e").errorIfAny());
        EXPECT_FALSE(defaults.setObjectForKey("invertLeftY", true).errorIfAny());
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
    auto error = defaults.setObjectForKey("selected", 1).errorIfAny();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->localizedDescription.empty());
    EXPECT_EQ(defaults.integerForKey("selected"), 1);
    EXPECT_EQ(slurp(blocker), "in the way");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(JsonFileUserDefaults, TextThatIsNotUTF8IsRefusedAndTheFileStaysAsItWas) {
    TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    JsonFileUserDefaults defaults(file);
    ASSERT_FALSE(defaults.setObjectForKey("name", "Good").errorIfAny());
    const std::string before = slurp(file);

    const auto error = defaults.setObjectForKey("name", "Caf\xE9").errorIfAny();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EILSEQ);
    EXPECT_EQ(slurp(file), before);
}

TEST(UserDefaults, TypedReadsFallBackOnOtherTypes) {
    MemoryUserDefaults defaults;
    defaults.setObjectForKey("n", 3.9);
    defaults.setObjectForKey("b", 0);
    defaults.setObjectForKey("s", 5);
    EXPECT_EQ(defaults.integerForKey("n"), 3);
    EXPECT_FALSE(defaults.boolForKey("b", true));
    EXPECT_EQ(defaults.stringForKey("s", "fallback"), "fallback");
    defaults.setObjectForKey("huge", 1e300);
    EXPECT_EQ(defaults.integerForKey("huge", -1), -1);
}

}  // namespace
}  // namespace garvish
