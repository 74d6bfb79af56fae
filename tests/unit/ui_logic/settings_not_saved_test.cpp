#include "ui_logic/settings_not_saved.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace garvish {
namespace {

// Settings that cannot be written, as the user meets them: each is told once, naming the
// file, and every change is still kept in memory.
TEST(SettingsNotSaved, TheFirstFailedWriteIsToldOnceNamingTheFile) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& file);
    };
    const Case cases[] = {
        // Not readable as a file: what it holds is unknown, so it is never replaced.
        {"a folder where the file should be",
         [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }},
        {"its folder is a file",
         [](const std::filesystem::path& f) { std::ofstream(f.parent_path()) << "x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::filesystem::path file = dir.path() / "garvish" / "defaults.json";
        c.make(file);
        JsonFileUserDefaults defaults(file);
        std::vector<Error> told;
        tellWhenSettingsAreNotSaved(defaults, [&](const Error& e) { told.push_back(e); });
        EXPECT_FALSE(defaults.setObjectForKey("mappings", nlohmann::json::array()));
        EXPECT_FALSE(defaults.setObjectForKey("selected", 1));
        ASSERT_EQ(told.size(), 1u);
        const std::string& text = told[0].localizedDescription;
        EXPECT_NE(text.find((dir.path() / "garvish").string()), std::string::npos) << text;
        EXPECT_NE(text.find("only until garvish ends"), std::string::npos) << text;
        EXPECT_NE(text.find("writable"), std::string::npos) << text;
        EXPECT_EQ(defaults.integerForKey("selected"), 1);
    }
}

TEST(SettingsNotSaved, WritesThatSucceedTellNothing) {
    TempDir dir;
    JsonFileUserDefaults defaults(dir.path() / "defaults.json");
    int told = 0;
    tellWhenSettingsAreNotSaved(defaults, [&](const Error&) { ++told; });
    EXPECT_TRUE(defaults.setObjectForKey("selected", 1));
    EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace garvish
