// A mapping file that agrees with the mapping of its name is merged without a question; the
// merge is an edit of the list like any other: kept in the settings file, announced, its
// mapping switches resolved, and whatever a replaced binding held let go.
#include <gtest/gtest.h>

#include "engine/gx_input_controller.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "temp_dir.h"
#include "ui_logic/mapping_import.h"
#include "unit/engine/engine_test_support.h"

namespace garvish {
namespace {

using namespace enginetest;
namespace fs = std::filesystem;

const std::string kButton1Uid = std::string(kPadUID) + "~Button 1";
const std::string kButton2Uid = std::string(kPadUID) + "~Button 2";
const std::string kButton3Uid = std::string(kPadUID) + "~Button 3";

class NoRows final : public GXMappingListRows {
public:
    void beginUpdates() override {}
    void addedMappingAtIndexStartEditing(std::int64_t, bool) override {}
    void endUpdates() override {}
};

class QuietWindow final : public GXImportWindow {
public:
    void restoreToForeground() override {}
    void presentErrorSheet(const Error& error) override { errors.push_back(error); }
    void showConflictAlert(const std::string&, const std::string&,
                           const std::vector<std::string>&,
                           std::function<void(std::int64_t)>) override {
        ++alerts;
    }
    std::vector<Error> errors;
    int alerts = 0;
};

// One run of the mapper on a settings file: the engine simulating over a fake pad.
struct MapperRun {
    explicit MapperRun(const fs::path& settings)
        : defaults(std::make_shared<JsonFileUserDefaults>(settings)) {
        GXInputControllerServices services;
        services.hidSource = std::make_shared<CountingHIDSource>();
        services.frameClock = std::make_unique<ManualFrameClock>();
        services.activity = std::make_shared<FakeApplicationActivity>(center);
        services.defaults = defaults;
        services.center = &center;
        engine = GXInputController::create(std::move(services));
        engine->mappingList().load();
    }
    GXMappingList& list() { return engine->mappingList(); }

    NotificationCenter center;
    OutputServices outputs;
    std::shared_ptr<JsonFileUserDefaults> defaults;
    std::shared_ptr<GXInputController> engine;
};

TEST(SilentMergeTest, IsSavedAnnouncedResolvedAndReleasesWhatItReplaces) {
    TempDir dir;
    const fs::path settings = dir.path() / "defaults.json";
    const fs::path file = dir.path() / "racing.garvish";
    {
        MapperRun first(settings);
        first.list().addMapping(std::make_shared<GXMapping>("Pit"));
        auto racing = std::make_shared<GXMapping>("Racing");
        racing->setOutputForUID(std::make_shared<GXOutputKeyPress>(7), kButton1Uid);
        first.list().addMapping(racing);
        first.engine->activateMapping(racing);

        // The file agrees where both bind (Button 1: the same key) and adds two bindings.
        GXMapping imported("Racing");
        imported.setOutputForUID(std::make_shared<GXOutputKeyPress>(7), kButton1Uid);
        imported.setOutputForUID(std::make_shared<GXOutputKeyPress>(9), kButton3Uid);
        auto toPit = std::make_shared<GXOutputMapping>();
        toPit->setMapping(first.list().mappingForKey("Pit"));
        imported.setOutputForUID(toPit, kButton2Uid);
        ASSERT_TRUE(imported.writeToURL(file));

        first.engine->setSimulatingEvents(true);
        const HIDDeviceRef pad = makePad("Test Pad");
        first.engine->HIDManagerDeviceAdded(first.engine->HIDManager(), pad);
        first.engine->HIDManagerValueChanged(first.engine->HIDManager(),
                                             valueOf(pad, kButton1, 1));
        ASSERT_EQ(first.outputs.poster->eventsOf<KeyboardEvent>(),
                  (std::vector<KeyboardEvent>{{7, true}}));

        int listAnnouncements = 0;
        auto listChanged = first.center.addObserver(
            kMappingListChangedNotification, first.engine.get(),
            [&](const Notification&) { ++listAnnouncements; });
        NoRows rows;
        QuietWindow window;
        GXMappingImport import(first.list(), rows, window);
        EXPECT_TRUE(import.applicationOpenFile(file));
        EXPECT_EQ(window.alerts, 0) << "an agreeing file asks nothing";
        EXPECT_TRUE(window.errors.empty());
        EXPECT_EQ(first.list().mappings().size(), 3u);
        EXPECT_EQ(listAnnouncements, 1);
        // Button 1 now leads to the file's output: the key the old one holds goes up now,
        // since nothing else would ever release it.
        EXPECT_EQ(first.outputs.poster->eventsOf<KeyboardEvent>(),
                  (std::vector<KeyboardEvent>{{7, true}, {7, false}}));
        const auto merged = std::dynamic_pointer_cast<GXOutputMapping>(
            first.list().mappingForKey("Racing")->outputForUID(kButton2Uid));
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->mapping(), first.list().mappingForKey("Pit"))
            << "the merged mapping switch leads to its mapping at once";
        // Quit without another edit.
    }
    MapperRun second(settings);
    const auto racing = second.list().mappingForKey("Racing");
    ASSERT_TRUE(racing);
    const auto key = std::dynamic_pointer_cast<GXOutputKeyPress>(racing->outputForUID(kButton3Uid));
    ASSERT_TRUE(key) << "the merged binding is in the settings file";
    EXPECT_EQ(key->keyCode(), 9);
    EXPECT_TRUE(racing->outputForUID(kButton2Uid));
}

}  // namespace
}  // namespace garvish
