#include "ui_app/windowed_startup.h"

#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "controller_ui/controller_settings_window_host.h"
#include "driver/driver_permissions.h"
#include "driver/tray_settings.h"
#include "foundation/user_defaults.h"
#include "ui/main_controller.h"
#include "ui_app/mapper_commands.h"

namespace garvish {

namespace {

// The running garvish's answer to our commands, printed as ours; its status is ours too.
int printed(const InstanceReply& reply) {
    std::fputs(reply.text.toLocal8Bit().constData(), reply.status == 0 ? stdout : stderr);
    return reply.status;
}

}  // namespace

WindowedStartupRequest WindowedStartupRequest::from(const LaunchOptions& options) {
    WindowedStartupRequest request;
    for (const std::string& o : options.handedOptions)
        request.arguments << QString::fromStdString(o);
    // Mapping files by absolute path: the running instance has a folder of its own.
    // The names stay the bytes they were: not every file name is text.
    for (const std::string& f : options.files)
        request.files << QByteArray::fromStdString(
            std::filesystem::absolute(f).lexically_normal().string());
    request.withDriver = !options.mapperOnly;
    request.atLogin = options.atLogin;
    request.pointerMarker = options.pointerMarker;
    request.trace = options.trace;
    if (options.mapping) request.commands.mapping = QString::fromStdString(*options.mapping);
    request.commands.simulate = options.simulate;
    request.commands.status = options.status;
    return request;
}

WindowedStartup::WindowedStartup(WindowedStartupServices& services, WindowedStartupRequest request)
    : services_(services), request_(std::move(request)) {}

WindowedStartup::~WindowedStartup() { tearDown(); }

MapperApplication* WindowedStartup::mapperWindows() const {
    return mapper_ ? &mapper_->windows() : nullptr;
}

int WindowedStartup::run() {
    if (const std::optional<int> ended = launch()) return *ended;
    const int status = runMainLoop();
    tearDown();
    return status;
}

std::optional<int> WindowedStartup::launch() {
    if (const std::optional<int> handedOver = handOverOrContinue()) return handedOver;
    openPrimaryServices();
    // What the start sets in the settings (a first start sets several keys) is one write,
    // however the start ends.
    startWrites_.emplace(*defaults_);
    // Without the driver no USB device is opened and its rules do not matter: the kernel's
    // drivers keep every pad, and the controller's window and tray item have nothing to show.
    if (request_.withDriver) {
        if (const std::optional<int> noUsb = createDriver()) return noUsb;
        if (const std::optional<int> refused = checkDriverRules()) return refused;
    }
    buildWindows();
    listenToLaterStarts();
    finishLaunching();
    openHandedFiles();
    runOwnCommands();
    startWrites_.reset();
    return std::nullopt;
}

std::optional<int> WindowedStartup::handOverOrContinue() {
    // Before the driver touches the controller: a running instance gets our command line.
    StartupInstance& instance = services_.instance();
    switch (instance.start(InstanceMessage{request_.arguments, request_.files, request_.commands,
                                           request_.activationToken})) {
        case StartupInstance::Role::HandedOver:
            return printed(instance.reply());
        case StartupInstance::Role::Failed:
            std::fprintf(stderr, "garvish: %s\n", qPrintable(instance.errorString()));
            return 1;
        case StartupInstance::Role::Primary:
            break;
    }
    // No garvish holds the instance; a headless one may still serve the bus.
    if (request_.commands.any()) {
        if (const std::optional<InstanceReply> reply = instance.runOnBusMapper(request_.commands))
            return printed(*reply);
    }
    // Nothing runs to ask about.
    if (request_.commands.status) {
        std::fputs("garvish: no garvish is running\n", stderr);
        return 1;
    }
    return std::nullopt;
}

void WindowedStartup::openPrimaryServices() {
    loop_ = &services_.runLoop();
    services_.watchStopSignals([this](int signal) { stopOnSignal(signal); });
    defaults_ = &services_.settings();
    desktop_ = &services_.desktop();
}

void WindowedStartup::stopOnSignal(int signal) {
    // Before the main loop runs (a modal alert may run a loop of its own) quitting it would
    // do nothing: the process ends as it would without us.
    if (!mainLoopRuns_) {
        services_.endAsSignalled(signal);
        return;
    }
    services_.quitMainLoop();
}

std::optional<int> WindowedStartup::createDriver() {
    ControllerPanelServices panel;
    panel.loop = loop_;
    panel.statusBar = &desktop_->statusBar();
    panel.loginItems = &desktop_->loginItems();
    panel.alerts = &desktop_->alerts();
    panel.application = &desktop_->application();
    panel.defaultHelpBaseURL = desktop_->helpBaseURL();
    driver_ = services_.createDriver(std::move(panel), request_.trace);
    if (!driver_) return 1;
    return std::nullopt;
}

std::optional<int> WindowedStartup::checkDriverRules() {
    // The driver starts only with its device rules in place and root's alone.
    DriverPermissions permissions(desktop_->alerts(), services_.administrator(),
                                  services_.rulesInstaller());
    switch (permissions.checkOwnership(services_.checkDriverRules())) {
        case DriverPermissions::Outcome::Passed:
            return std::nullopt;
        case DriverPermissions::Outcome::Repaired:
            // The new start reads what this one has set.
            startWrites_.reset();
            driver_->frontEnd().relaunch();
            return 0;
        case DriverPermissions::Outcome::Quit:
        case DriverPermissions::Outcome::RepairFailed:
            break;
    }
    return 1;
}

void WindowedStartup::buildWindows() {
    if (driver_) {
        // The controller's window is made when it is first shown; the front end's alerts are
        // its sheets from then on.
        window_ = std::make_unique<ControllerSettingsWindowHost>(
            driver_->frontEndPointer(), *defaults_, desktop_->statusBar().isAvailable());
        window_->setWindowMadeHandler(
            [desktop = desktop_](ControllerSettingsWindow* window) { desktop->showAlertsOver(window); });
        driver_->frontEnd().setView(window_.get());
    }
    // The mapper: its main window is what a user launching garvish gets.
    std::function<void()> openControllerSettings;
    if (driver_)
        openControllerSettings = [&frontEnd = driver_->frontEnd()] { frontEnd.bringToFront(); };
    mapper_ = services_.createMapper(desktop_->statusBar().isAvailable(),
                                     std::move(openControllerSettings));
}

void WindowedStartup::listenToLaterStarts() {
    launched_ = std::make_unique<QObject>();
    services_.instance().setMessageHandler(
        [this](const InstanceMessage& message) { takeMessage(message); });
    // Messages that came while the rules alert was up are handed on from the loop.
    services_.instance().startDelivering();
}

void WindowedStartup::takeMessage(const InstanceMessage& message) {
    // A later start with mapping files hands them over: they are imported here in turn, and
    // its commands run after them, answered to it; neither brings a window forward.
    MapperApplication& windows = mapper_->windows();
    if (!message.files.isEmpty()) windows.openFiles(message.files);
    if (message.commands.any())
        services_.instance().answerCommands(
            runMapperCommands(windows.controller(), message.commands));
    if (!message.files.isEmpty() || message.commands.any()) return;
    // A second launch brings back the windows of this one, with the desktop's leave where it
    // gave one. The controller's window comes back with it only where the user had it open.
    desktop_->bringForwardWith(message.activationToken, [this, &windows] {
        if (window_ && window_->isVisible()) driver_->frontEnd().bringToFront();
        windows.controller().reopen();
    });
}

void WindowedStartup::finishLaunching() {
    MainController& mapper = mapper_->windows().controller();
    mapper.applicationWillFinishLaunching();
    if (driver_) driver_->frontEnd().awakeFromNib();
    // "Keep running in the tray" starts without a window, the mapper's included, but only
    // where a tray shows the items: the user is never left with neither.
    StatusBar& tray = desktop_->statusBar();
    const bool trayOnly = TraySettings(*defaults_).startsInTrayOnly(tray.isAvailable());
    // One window at the start, the mapper's; at a login start the tray may come up later.
    if (window_) {
        window_->startHidden(trayOnly);
        if (!tray.isAvailable() && request_.atLogin)
            window_->waitForTray([&tray] { return tray.isAvailable(); });
    }
    // The pointer marker, for recordings and presentations; the View menu switches it too.
    if (request_.pointerMarker) mapper.setPointerMarkerShown(true);
    // The driver starts once its window can show what it finds, and before the mapper's
    // launch ends.
    if (driver_) driver_->start();
    mapper.applicationDidFinishLaunching(request_.atLogin, trayOnly);
}

void WindowedStartup::openHandedFiles() {
    // Mapping files named on our own command line, once the list is loaded.
    if (request_.files.isEmpty()) return;
    QTimer::singleShot(0, launched_.get(),
                       [this] { mapper_->windows().openFiles(request_.files); });
}

void WindowedStartup::runOwnCommands() {
    // Where none ran, this start is the one to put the mapping in effect and switch
    // simulation, once the list is loaded; a wrong name is said and the start goes on.
    // After the files named with them, as a running one does.
    if (!request_.commands.any()) return;
    QTimer::singleShot(0, launched_.get(), [this] {
        const InstanceReply reply =
            runMapperCommands(mapper_->windows().controller(), request_.commands);
        if (reply.status != 0) std::fputs(reply.text.toLocal8Bit().constData(), stderr);
    });
}

int WindowedStartup::runMainLoop() {
    mainLoopRuns_ = true;
    return services_.runMainLoop();
}

void WindowedStartup::tearDown() {
    // The mapper goes first, releasing what it holds while events can still be posted; the
    // front end lets go of its window before the window goes.
    mapper_.reset();
    if (driver_) driver_->frontEnd().setView(nullptr);
    if (launched_) services_.instance().setMessageHandler({});
    launched_.reset();
    window_.reset();
    driver_.reset();
}

}  // namespace garvish
