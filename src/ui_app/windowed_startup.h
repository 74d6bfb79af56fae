#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "linux_app/launch_options.h"
#include "foundation/user_defaults.h"
#include "ui_app/windowed_startup_services.h"

namespace garvish {

class ControllerSettingsWindowHost;

// What a windowed start was asked for.
struct WindowedStartupRequest {
    // The options: a running instance is handed them, a relaunch repeats them.
    QStringList arguments;
    // Mapping files to import, by absolute path.
    QList<QByteArray> files;
    // Without the driver it is the mapper alone.
    bool withDriver = true;
    bool atLogin = false;
    bool pointerMarker = false;
    bool trace = false;
    // For the running instance, or for this one where none runs (--status excepted).
    InstanceCommands commands;
    // What the launcher gave this start to bring a window to the front with; the running
    // instance uses it for its windows.
    QByteArray activationToken;

    static WindowedStartupRequest from(const LaunchOptions& options);
};

// The application with windows, started in its order: one instance per session, the driver
// and its device rules, the controller's settings window and the mapper, the launch, the
// mapping files handed on the command line, the main loop and the tear-down. Each step is
// one method, taken in order by launch() and run(); the program runs them over the Linux
// services, its tests over recording ones.
class WindowedStartup {
public:
    // `services` must outlive the start-up.
    WindowedStartup(WindowedStartupServices& services, WindowedStartupRequest request);
    // Tears down what the launch built, where run() has not.
    ~WindowedStartup();
    WindowedStartup(const WindowedStartup&) = delete;
    WindowedStartup& operator=(const WindowedStartup&) = delete;

    // The whole start: launch(), the main loop, the tear-down. Answers the exit status.
    int run();
    // Every step before the main loop. Answers the exit status where the start ends before
    // it (handed over, no USB, the device rules refused or repaired); none when the main
    // loop is to run.
    std::optional<int> launch();

    // The first step: hands this start to the running garvish, or its commands to a headless
    // one on the session bus. The exit status where that ends the start (--status with no
    // garvish running included); none where this start is the one to run.
    std::optional<int> handOverOrContinue();

    // What the launch built; none before it, or where the start ended early.
    MapperApplication* mapperWindows() const;
    // The controller's window as the front end sees it; its window is made when first shown.
    ControllerSettingsWindowHost* controllerWindow() const { return window_.get(); }

private:

    void openPrimaryServices();
    std::optional<int> createDriver();
    std::optional<int> checkDriverRules();
    void buildWindows();
    void listenToLaterStarts();
    void finishLaunching();
    void openHandedFiles();
    void runOwnCommands();
    int runMainLoop();
    void tearDown();

    void stopOnSignal(int signal);
    void takeMessage(const InstanceMessage& message);

    WindowedStartupServices& services_;
    const WindowedStartupRequest request_;
    // What only the primary instance makes; owned by the services.
    RunLoop* loop_ = nullptr;
    UserDefaults* defaults_ = nullptr;
    StartupDesktop* desktop_ = nullptr;
    bool mainLoopRuns_ = false;
    // The settings' writes during the launch, written once when it ends.
    std::optional<HeldWrites> startWrites_;
    std::unique_ptr<StartupDriver> driver_;
    std::unique_ptr<ControllerSettingsWindowHost> window_;
    std::unique_ptr<StartupMapper> mapper_;
    // What the launch connected ends with it, before the windows and the mapper go.
    std::unique_ptr<QObject> launched_;
};

}  // namespace garvish
