// The wlroots backend against a real sway on its headless backend, with real client windows.
#include "platform/linux/desktop/wlr_toplevel_workspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "engine/automatic_mapping_switch.h"
#include "engine/gx_input_controller.h"
#include "foundation/epoll_run_loop.h"
#include "foundation/log.h"
#include "foundation/user_defaults.h"
#include "platform/application_activity.h"
#include "sway_session.h"
#include "linux_app/switch_logging_workspace.h"

namespace garvish {
namespace {

using namespace std::chrono_literals;
using waylandtest::SwaySession;

// The loop the workspace runs on, telling how often a watched fd woke it.
class WakeCountingLoop final : public RunLoop {
public:
    void post(Callback callback) override { inner.post(std::move(callback)); }
    TimerId postDelayed(std::chrono::nanoseconds delay, Callback callback) override {
        return inner.postDelayed(delay, std::move(callback));
    }
    void cancel(TimerId id) override { inner.cancel(id); }
    WatchId watchFd(int fd, Callback callback, std::uint32_t events) override {
        return inner.watchFd(
            fd,
            [this, callback = std::move(callback)] {
                ++wakeUps;
                callback();
            },
            events);
    }
    void unwatch(WatchId id) override { inner.unwatch(id); }

    EpollRunLoop inner;
    int wakeUps = 0;
};

class WlrToplevelWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        if (!sway.failure().empty()) GTEST_SKIP() << sway.failure();
        std::filesystem::create_directories(data.path() / "applications");
        std::ofstream(data.path() / "applications/org.garvish.TestOne.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test One\nName[de]=Test Eins\n"
               "Exec=nothing\n";
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        setenv("XDG_DATA_DIRS", (data.path() / "none").c_str(), 1);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        setenv("XDG_RUNTIME_DIR", sway.runtimeDir().c_str(), 1);
        setenv("WAYLAND_DISPLAY", sway.waylandDisplay().c_str(), 1);
        workspace = WlrToplevelWorkspace::open(loop);
        ASSERT_NE(workspace, nullptr) << "sway offers the toplevel manager";
    }

    // Runs the loop until the application in front has this identifier.
    bool waitForFront(const std::string& identifier) {
        return loop.inner.runUntil(
            [&] {
                auto app = workspace->frontmostApplication();
                return app && app->bundleIdentifier == identifier;
            },
            5s);
    }

    SwaySession sway;
    TempDir data;
    WakeCountingLoop loop;
    std::shared_ptr<WlrToplevelWorkspace> workspace;
};

TEST_F(WlrToplevelWorkspaceTest, DescribesTheFrontApplicationAndItsWindows) {
    ASSERT_TRUE(sway.startWindow("org.garvish.TestOne", "First window"));
    ASSERT_TRUE(waitForFront("org.garvish.TestOne"));
    ASSERT_TRUE(sway.startWindow("garvish-unlisted", "Level Editor"));
    ASSERT_TRUE(waitForFront("garvish-unlisted"));

    // No desktop entry: the app_id stands in, and nothing else is known.
    const auto unlisted = workspace->frontmostApplication();
    ASSERT_TRUE(unlisted.has_value());
    EXPECT_FALSE(unlisted->localizedName.has_value());
    EXPECT_FALSE(unlisted->executablePath.has_value());
    EXPECT_LT(unlisted->processIdentifier, 0) << "a stand-in, never a real process";

    ASSERT_TRUE(sway.command("[app_id=\"org.garvish.TestOne\"] focus"));
    ASSERT_TRUE(waitForFront("org.garvish.TestOne"));
    const auto one = workspace->frontmostApplication();
    EXPECT_EQ(one->localizedName, "Test Eins");
    EXPECT_EQ(one->bundlePath, (data.path() / "applications/org.garvish.TestOne.desktop").string());
    EXPECT_NE(one->processIdentifier, unlisted->processIdentifier);

    // Front to back, each title with its own application.
    const auto windows = workspace->onScreenWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].title, "First window");
    EXPECT_EQ(windows[0].ownerProcessIdentifier, one->processIdentifier);
    EXPECT_EQ(windows[1].title, "Level Editor");
    EXPECT_EQ(windows[1].ownerProcessIdentifier, unlisted->processIdentifier);
}

TEST_F(WlrToplevelWorkspaceTest, FocusSwitchesTheMappingQuicklyAndIdleCostsNothing) {
    auto log = std::make_shared<RecordingLogSink>();
    ScopedLogSink scopedLog{log};
    NotificationCenter center;
    std::shared_ptr<GXInputController> engine;
    // As `garvish --headless` runs it: each switch is logged.
    auto logged = std::make_shared<SwitchLoggingWorkspace>(
        workspace, [&engine] { return engine->currentMapping()->name(); });
    GXInputControllerServices services;
    services.activity = std::make_shared<HeadlessApplicationActivity>();
    services.defaults = std::make_shared<MemoryUserDefaults>();
    services.workspace = logged;
    services.center = &center;
    engine = GXInputController::create(std::move(services));
    GXMappingList& list = engine->mappingList();
    // By desktop entry id for the one, by window title for the other.
    list.addMapping(std::make_shared<GXMapping>("org.garvish.TestOne"));
    list.addMapping(std::make_shared<GXMapping>("Level Editor"));
    GXAutomaticMappingSwitch follower(engine, logged, center);
    engine->setSimulatingEvents(true);

    // One after the other, so that both are mapped before focus moves between them.
    ASSERT_TRUE(sway.startWindow("org.garvish.TestOne", "First window"));
    ASSERT_TRUE(loop.inner.runUntil(
        [&] { return engine->currentMapping()->name() == "org.garvish.TestOne"; }, 5s));
    ASSERT_TRUE(sway.startWindow("garvish-unlisted", "Level Editor"));
    ASSERT_TRUE(loop.inner.runUntil(
        [&] { return engine->currentMapping()->name() == "Level Editor"; }, 5s));
    log->clear();

    struct Step {
        const char* command;
        const char* mapping;
    };
    for (const Step& step :
         {Step{"[app_id=\"org.garvish.TestOne\"] focus", "org.garvish.TestOne"},
          Step{"[app_id=\"garvish-unlisted\"] focus", "Level Editor"},
          Step{"[app_id=\"org.garvish.TestOne\"] focus", "org.garvish.TestOne"}}) {
        SCOPED_TRACE(step.command);
        // swaymsg returns once sway has applied the command; from there the clock runs.
        ASSERT_TRUE(sway.command(step.command));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(loop.inner.runUntil(
            [&] { return engine->currentMapping()->name() == step.mapping; }, 2s));
        EXPECT_LE(std::chrono::steady_clock::now() - start, 100ms);
        EXPECT_TRUE(log->contains("Application in front: " +
                                  std::string(step.mapping == std::string("Level Editor")
                                                  ? "garvish-unlisted"
                                                  : "org.garvish.TestOne") +
                                  "; mapping \"" + step.mapping + "\"."));
        log->clear();
    }

    // Nothing changes on the desktop: the backend is not woken at all.
    loop.inner.runUntil([] { return false; }, 200ms);
    const int settled = loop.wakeUps;
    loop.inner.runUntil([] { return false; }, 500ms);
    EXPECT_EQ(loop.wakeUps, settled);
    EXPECT_EQ(loop.inner.timerCount(), 0u);
}

TEST_F(WlrToplevelWorkspaceTest, ACompositorThatGoesAwayIsLoggedAndNotWatchedAnyMore) {
    auto log = std::make_shared<RecordingLogSink>();
    ScopedLogSink scopedLog{log};
    ASSERT_TRUE(sway.startWindow("org.garvish.TestOne", "First window"));
    ASSERT_TRUE(waitForFront("org.garvish.TestOne"));
    ASSERT_EQ(loop.inner.watchCount(), 1u);

    sway.kill();
    // The closed connection stays readable: it must be let go of, not read in a spin.
    EXPECT_TRUE(loop.inner.runUntil([&] { return loop.inner.watchCount() == 0; }, 5s));
    EXPECT_TRUE(log->contains("The Wayland connection failed"));
    const int wakeUps = loop.wakeUps;
    loop.inner.runUntil([] { return false; }, 200ms);
    EXPECT_EQ(loop.wakeUps, wakeUps);
    // What was known stays known; nothing crashes when asked.
    EXPECT_TRUE(workspace->frontmostApplication().has_value());
    EXPECT_EQ(workspace->onScreenWindows().size(), 1u);
}

}  // namespace
}  // namespace garvish
