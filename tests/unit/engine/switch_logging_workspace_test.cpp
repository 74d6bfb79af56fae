/*
 * Checks that SwitchLoggingWorkspace passes on activations from the workspace it wraps and logs
 * one line for each. A fake desktop plays the switches, a recording sink catches the lines, and a
 * callback supplies the mapping name. The second test calls the function that words the line
 * directly, with no workspace at all.
 */
#include "linux_app/switch_logging_workspace.h"

#include <gtest/gtest.h>

#include "foundation/log.h"
#include "platform/fake/fake_workspace.h"

namespace garvish {
namespace {

TEST(SwitchLoggingWorkspace, LogsEachSwitchAfterTheMappingIsChosen) {
    auto log = std::make_shared<RecordingLogSink>();
    ScopedLogSink scopedLog{log};
    auto desktop = std::make_shared<FakeWorkspace>();
    std::string mapping = "Desktop";
    // The callback reads the variable anew each time, and the handler below changes it. The line
    // must therefore be written after the handler has run: for Kate it says "org.kde.kate", where
    // the other order would still say "Desktop".
    SwitchLoggingWorkspace workspace(desktop, [&mapping] { return mapping; });

    workspace.setActivationHandler([&mapping](const RunningApplication& app) {
        mapping = app.bundleIdentifier.value_or("Desktop");
    });
    desktop->activate(RunningApplication{4242, "org.kde.kate", "Kate", std::nullopt, std::nullopt});
    // Process -3 is left out of the line, and with no identifier the name takes its place. With
    // neither, the line says "(unknown)".
    desktop->activate(
        RunningApplication{-3, std::nullopt, "Level Editor", std::nullopt, std::nullopt});
    desktop->activate(RunningApplication{});
    EXPECT_EQ(log->messages(),
              (std::vector<std::string>{
                  "Application in front: org.kde.kate (process 4242); mapping \"org.kde.kate\".",
                  // A stand-in for an unknown process is not shown.
                  "Application in front: Level Editor; mapping \"Desktop\".",
                  "Application in front: (unknown); mapping \"Desktop\"."}));

    // Without a handler the wrapper stops observing the desktop, so the next switch adds no fourth
    // line.
    workspace.setActivationHandler(nullptr);
    EXPECT_FALSE(desktop->isObserving());
    desktop->activate(RunningApplication{7, "other", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(log->messages().size(), 3u);
}

TEST(SwitchLoggingWorkspace, NamesTheGameOfASteamWindow) {
    RunningApplication game{4242, "steam_app_367520", std::nullopt, std::nullopt, std::nullopt};
    game.gameTitle = "Hollow Knight";
    EXPECT_EQ(SwitchLoggingWorkspace::describeSwitch(game, "Hollow Knight"),
              "Application in front: steam_app_367520 (game \"Hollow Knight\", process 4242); "
              "mapping \"Hollow Knight\".");
    // Process 0 is left out as a negative one is, while the game's title stays in the brackets.
    game.processIdentifier = 0;
    EXPECT_EQ(SwitchLoggingWorkspace::describeSwitch(game, "Desktop"),
              "Application in front: steam_app_367520 (game \"Hollow Knight\"); mapping "
              "\"Desktop\".");
}

}  // namespace
}  // namespace garvish
