// "selected" is the mapping the user chose: the mapping that follows the application in
// front never takes its place, so a restart comes back to the user's choice, for the
// windowed and the headless mapper alike.
#include <QTest>

#include "engine/automatic_mapping_switch.h"
#include "gui/mapper_window_rig.h"

using namespace garvish;
using namespace garvish::guitest;

namespace {

RunningApplication application(pid_t pid, const std::string& name) {
    RunningApplication app;
    app.processIdentifier = pid;
    app.bundleIdentifier = "org.example." + name;
    app.localizedName = name;
    return app;
}

// One run of the mapper over the settings: the window and its controller, or the engine with
// the automatic switch as the headless mapper puts them together.
class Run {
public:
    Run(bool windowed, std::shared_ptr<MemoryUserDefaults> settings) {
        if (windowed) {
            mapper_ = std::make_unique<Mapper>(std::move(settings));
            mapper_->launch();
            rig_ = &mapper_->rig;
        } else {
            rig_ = &headless_.emplace(std::move(settings));
            rig_->engine->mappingList().load();
            follower_ = std::make_unique<GXAutomaticMappingSwitch>(rig_->engine, rig_->workspace,
                                                                   rig_->center);
        }
    }
    ~Run() {
        follower_.reset();
        mapper_.reset();
    }
    MapperRig& rig() { return *rig_; }
    GXMappingList& list() { return rig_->engine->mappingList(); }
    std::string current() { return list().currentMapping()->name(); }

private:
    std::unique_ptr<Mapper> mapper_;
    std::optional<MapperRig> headless_;
    MapperRig* rig_ = nullptr;
    std::unique_ptr<GXAutomaticMappingSwitch> follower_;
};

}  // namespace

class SelectedMappingTest : public QObject {
    Q_OBJECT
private slots:
    void aRestartStartsInTheMappingTheUserChose_data() {
        QTest::addColumn<bool>("windowed");
        QTest::addColumn<QString>("inFrontAtQuit");  // the application in front at the end
        for (const bool windowed : {true, false}) {
            const char* app = windowed ? "windowed" : "headless";
            QTest::addRow("%s, the game in front at quit", app) << windowed << "Game";
            QTest::addRow("%s, back from the game", app) << windowed << "Editor";
            QTest::addRow("%s, a game without a mapping", app) << windowed << "Puzzle";
        }
    }
    void aRestartStartsInTheMappingTheUserChose() {
        QFETCH(bool, windowed);
        QFETCH(QString, inFrontAtQuit);
        auto settings = std::make_shared<MemoryUserDefaults>();
        {
            Run first(windowed, settings);
            for (const char* name : {"Chosen", "Game", "Other"})
                first.list().addMapping(std::make_shared<GXMapping>(name));
            first.rig().engine->activateMapping(first.list().mappingForKey("Chosen"));
            first.rig().engine->setSimulatingEvents(true);
            first.rig().loop.runPending();

            // There and back, then the application of the row.
            first.rig().workspace->activate(application(10, "Game"));
            first.rig().loop.runPending();
            QCOMPARE(first.current(), std::string("Game"));
            first.rig().workspace->activate(application(11, "Editor"));
            first.rig().loop.runPending();
            QCOMPARE(first.current(), std::string("Chosen"));
            first.rig().workspace->activate(application(12, inFrontAtQuit.toStdString()));
            first.rig().loop.runPending();
            QCOMPARE(first.current(), inFrontAtQuit == "Game" ? std::string("Game")
                                                              : std::string("Chosen"));
            QCOMPARE(first.list().manualMapping()->name(), std::string("Chosen"));
        }
        Run second(windowed, settings);
        QCOMPARE(second.current(), std::string("Chosen"));
        QCOMPARE(second.list().manualMapping()->name(), std::string("Chosen"));
    }

    // A mapping-switch output and the mapping list are the user's choice: remembered, also
    // where the list moves the chosen mapping.
    void theUsersChoiceAndItsMovesAreRemembered() {
        auto settings = std::make_shared<MemoryUserDefaults>();
        {
            Run first(true, settings);
            for (const char* name : {"One", "Two", "Three"})
                first.list().addMapping(std::make_shared<GXMapping>(name));
            first.rig().engine->activateMapping(first.list().mappingForKey("Two"));
            QCOMPARE(settings->integerForKey(kSelectedDefaultsKey, -1), 2);
            first.list().moveMoveMappingFromIndex(2, 3);
            QCOMPARE(settings->integerForKey(kSelectedDefaultsKey, -1), 3);
        }
        Run second(false, settings);
        QCOMPARE(second.current(), std::string("Two"));
    }
};

QTEST_MAIN(SelectedMappingTest)
#include "selected_mapping_test.moc"
