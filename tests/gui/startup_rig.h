#pragma once

// The windowed start-up over recording services: a single instance that is told its role,
// the desktop's tray, alerts and application as recording doubles, the driver over a fake
// USB bus, the mapper's windows over the rig's engine, and a main loop that runs what the
// test says. `asked` notes what the start-up asked for, in its order.

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "gui/mapper_rig.h"
#include "platform/fake/fake_pointer_overlay.h"
#include "platform/fake/fake_usb.h"
#include "platform/fake/fake_virtual_gamepad.h"
#include "ui_app/windowed_startup.h"
#include "ui_logic/application_presentation.h"
#include "unit/driver/driver_test_rig.h"
#include "unit/driver/recording_panel.h"

namespace garvish::guitest {

// One instance per session, in the role the test gives it. Later starts' messages are held
// until the start-up asks for them, then handed on from the loop, as the real one does.
struct RecordingInstance final : StartupInstance {
    RecordingInstance(std::vector<std::string>& asked, RunLoop& loop) : asked(asked), loop(loop) {}

    Role start(const InstanceMessage& message) override {
        asked.push_back("instance");
        handed.push_back(message);
        return role;
    }
    QString errorString() const override { return QStringLiteral("no answer"); }
    InstanceReply reply() const override { return runningAnswer; }
    void answerCommands(const InstanceReply& reply) override { answers.push_back(reply); }
    std::optional<InstanceReply> runOnBusMapper(const InstanceCommands& commands) override {
        busCommands.push_back(commands);
        return busAnswer;
    }
    void setMessageHandler(std::function<void(const InstanceMessage&)> h) override {
        handler = std::move(h);
    }
    void startDelivering() override {
        asked.push_back("deliver messages");
        delivering = true;
        for (const InstanceMessage& message : held) post(message);
        held.clear();
    }
    // A later start's message.
    void receive(const InstanceMessage& message) {
        if (delivering)
            post(message);
        else
            held.push_back(message);
    }

    std::vector<std::string>& asked;
    RunLoop& loop;
    Role role = Role::Primary;
    // What start() was given.
    std::vector<InstanceMessage> handed;
    // What the running one answers a start that hands it commands.
    InstanceReply runningAnswer;
    // The answers given to later starts' commands.
    std::vector<InstanceReply> answers;
    // A headless garvish on the bus, if any: what it answers, and what it was asked.
    std::optional<InstanceReply> busAnswer;
    std::vector<InstanceCommands> busCommands;

private:
    void post(const InstanceMessage& message) {
        loop.post([this, message] {
            if (handler) handler(message);
        });
    }

    std::function<void(const InstanceMessage&)> handler;
    bool delivering = false;
    std::vector<InstanceMessage> held;
};

struct RecordingDesktop final : StartupDesktop {
    StatusBar& statusBar() override { return panel.statusBar; }
    AlertPresenter& alerts() override { return panel.alerts; }
    ApplicationControl& application() override { return panel.application; }
    LoginItems& loginItems() override { return panel.loginItems; }
    std::string helpBaseURL() const override { return "file:///usr/share/doc/garvish"; }
    void showAlertsOver(QWidget* window) override { alertsOver = window; }
    void bringForwardWith(const QByteArray& activationToken,
                          const std::function<void()>& bringForward) override {
        tokens.push_back(activationToken);
        bringForward();
    }

    test::RecordingPanelServices panel;
    QWidget* alertsOver = nullptr;
    // The activation tokens windows were brought forward with, in turn.
    std::vector<QByteArray> tokens;
};

struct RecordingAdministrator final : AdministratorRunner {
    bool runProcessAsAdministrator(const std::string& program, const std::vector<std::string>&,
                                   std::string*, std::string* error) override {
        ran.push_back(program);
        if (!succeeds) *error = "Not authorized.";
        return succeeds;
    }
    bool succeeds = true;
    std::vector<std::string> ran;
};

// The controller's driver over a fake bus with no controller plugged in.
struct FakeStartupDriver final : StartupDriver {
    FakeStartupDriver(RunLoop& loop, UserDefaults& defaults, NotificationCenter& center,
                      ControllerPanelServices panel, std::function<void()> onStart)
        : bus(loop), onStart(std::move(onStart)) {
        controller = std::make_unique<XboxOneController>(
            DriverEnvironment{bus, defaults, center, clock, {trace.file(), errors.file()}},
            kDefaultVendorId, kDefaultProductId);
        front = ZuzorozOderez::create(*controller, center, defaults,
                                      RecordingBrindleDevice::factory(gamepad), std::move(panel));
    }
    ~FakeStartupDriver() override {
        front.reset();
        controller.reset();
    }
    ZuzorozOderez& frontEnd() override { return *front; }
    std::weak_ptr<ZuzorozOderez> frontEndPointer() override { return front; }
    void start() override {
        onStart();
        front->start();
    }

    FakeUsbBus bus;
    ManualClock clock;
    test::CapturedStream trace, errors;
    std::shared_ptr<RecordedGamepad> gamepad = std::make_shared<RecordedGamepad>();
    std::unique_ptr<XboxOneController> controller;
    std::shared_ptr<ZuzorozOderez> front;
    std::function<void()> onStart;
};

struct FakeStartupMapper final : StartupMapper {
    explicit FakeStartupMapper(MapperApplicationServices services)
        : app(std::make_unique<MapperApplication>(std::move(services))) {}
    MapperApplication& windows() override { return *app; }
    std::unique_ptr<MapperApplication> app;
};

struct StartupRig final : WindowedStartupServices {
    // What was there when the driver started.
    struct AtDriverStart {
        bool controllerWindowAttached = false;
        bool mapperBuilt = false;
        ApplicationPresentation::State mapperState = ApplicationPresentation::State::Launching;
    };

    StartupInstance& instance() override { return instanceDouble; }
    RunLoop& runLoop() override {
        asked.push_back("run loop");
        return rig.loop;
    }
    void watchStopSignals(std::function<void(int)> onSignal) override {
        asked.push_back("stop signals");
        stopSignal = std::move(onSignal);
    }
    UserDefaults& settings() override {
        asked.push_back("settings");
        return *rig.defaults;
    }
    StartupDesktop& desktop() override {
        asked.push_back("desktop");
        return desktopDouble;
    }
    std::unique_ptr<StartupDriver> createDriver(ControllerPanelServices panel,
                                                bool trace) override {
        asked.push_back("driver");
        traceRequested = trace;
        if (!usbUsable) return nullptr;
        auto driver = std::make_unique<FakeStartupDriver>(
            rig.loop, *rig.defaults, rig.center, std::move(panel), [this] { noteDriverStart(); });
        frontEnd = driver->front;
        return driver;
    }
    RulesCheckResult checkDriverRules() override {
        asked.push_back("rules check");
        return rules;
    }
    AdministratorRunner& administrator() override { return administratorDouble; }
    std::string rulesInstaller() override { return "garvish-install-rules"; }
    std::unique_ptr<StartupMapper> createMapper(bool trayAvailable,
                                                std::function<void()> openSettings) override {
        asked.push_back("mapper");
        MapperApplicationServices services;
        services.controller.engine = rig.engine;
        services.controller.defaults = rig.defaults;
        services.controller.loop = &rig.loop;
        services.controller.center = &rig.center;
        services.controller.workspace = rig.workspace;
        services.controller.trayAvailable = trayAvailable;
        services.controller.windowsMinimize = windowsMinimize;
        services.controller.makePointerMarker = [this] {
            return std::make_unique<MouseCursor>(overlay, rig.center);
        };
        if (openSettings)
            services.openControllerSettings = [this, openSettings] {
                ++controllerSettingsOpened;
                openSettings();
            };
        auto mapper = std::make_unique<FakeStartupMapper>(std::move(services));
        mapper->windows().mappings().dialogs().setUseNativeDialogs(false);
        mapperWindows = &mapper->windows();
        return mapper;
    }
    int runMainLoop() override {
        asked.push_back("main loop");
        if (mainLoop)
            mainLoop();
        else
            processEvents();
        return mainLoopStatus;
    }
    void quitMainLoop() override { asked.push_back("quit"); }
    void endAsSignalled(int signal) override {
        asked.push_back("end as signalled " + std::to_string(signal));
    }

    // Qt's posted calls and the rig's loop, until both are done.
    void processEvents() {
        do QCoreApplication::processEvents();
        while (rig.loop.runPending() > 0);
    }
    bool wasAsked(const std::string& what) const {
        return std::find(asked.begin(), asked.end(), what) != asked.end();
    }

    MapperRig rig;
    std::vector<std::string> asked;
    RecordingInstance instanceDouble{asked, rig.loop};
    RecordingDesktop desktopDouble;
    // Whether the pretend window manager minimizes windows (sway's does not).
    bool windowsMinimize = true;
    RecordingAdministrator administratorDouble;
    std::shared_ptr<FakePointerOverlay> overlay = std::make_shared<FakePointerOverlay>();
    // What the device rules check finds: all in place unless a test says otherwise.
    RulesCheckResult rules;
    bool usbUsable = true;
    bool traceRequested = false;
    // What the main loop does; none: it runs what is pending, then answers mainLoopStatus.
    std::function<void()> mainLoop;
    int mainLoopStatus = 0;
    // SIGINT and SIGTERM, once the start-up watches them.
    std::function<void(int)> stopSignal;
    int controllerSettingsOpened = 0;
    std::weak_ptr<ZuzorozOderez> frontEnd;
    QPointer<MapperApplication> mapperWindows;
    std::optional<AtDriverStart> atDriverStart;

private:
    void noteDriverStart() {
        asked.push_back("driver start");
        AtDriverStart seen;
        if (auto z = frontEnd.lock()) seen.controllerWindowAttached = z->view() != nullptr;
        seen.mapperBuilt = !mapperWindows.isNull();
        if (mapperWindows) seen.mapperState = mapperWindows->controller().presentation().state();
        atDriverStart = seen;
    }
};

}  // namespace garvish::guitest
