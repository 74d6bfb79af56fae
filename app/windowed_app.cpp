#include "windowed_app.h"

#include <signal.h>

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "controller_ui/controller_settings_window.h"
#include "controller_ui/qt_panel_services.h"
#include "driver/driver_permissions.h"
#include "driver/driver_rules_check.h"
#include "linux_app/driver_host.h"
#include "foundation/log.h"
#include "foundation/user_defaults.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/system/pkexec_runner.h"
#include "platform/linux/x11/x11_pointer_overlay.h"
#include "qt/autostart.h"
#include "qt/qt_run_loop.h"
#include "qt/single_instance.h"
#include "linux_app/stop_signals.h"
#include "ui/qt_string_table.h"
#include "ui/translations.h"
#include "ui_app/windowed_mapper.h"

#ifndef GARVISH_DOC_DIR
#define GARVISH_DOC_DIR "/usr/local/share/doc/garvish"
#endif

namespace garvish {

int runWindowed(int argc, char** argv, const std::vector<std::string>& options,
                const std::vector<std::string>& files, bool withDriver) {
    // Qt starts threads of its own: SIGINT and SIGTERM must be blocked in all of them, so
    // that only the loop's signalfd sees them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    QApplication app(argc, argv);
    // Its threads are made; until the loop takes them, the stop signals end this one at once.
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    QStringList arguments;
    for (const std::string& o : options) arguments << QString::fromStdString(o);
    QApplication::setApplicationName(QStringLiteral("garvish"));
    QApplication::setApplicationDisplayName(QStringLiteral("Garvish"));
    QApplication::setDesktopFileName(QStringLiteral("garvish"));
    // Closing the window may leave the application in the tray; it decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    const Translations translations(QLocale{});
    // The logic's texts (key names, its errors) come from the same translations.
    setStringTable(std::make_shared<QtStringTable>());

    // Before the driver touches the controller: a running instance gets our command line.
    SingleInstance instance;
    // Mapping files by absolute path: the running instance has a folder of its own.
    // The names stay the bytes they were: not every file name is text.
    QList<QByteArray> mappingFiles;
    for (const std::string& f : files)
        mappingFiles << QByteArray::fromStdString(std::filesystem::absolute(f).lexically_normal().string());
    switch (instance.start(InstanceMessage{arguments, mappingFiles})) {
        case SingleInstance::Role::HandedOver:
            return 0;
        case SingleInstance::Role::Failed:
            std::fprintf(stderr, "garvish: %s\n", qPrintable(instance.errorString()));
            return 1;
        case SingleInstance::Role::Primary:
            break;
    }

    QtRunLoop loop;
    // Before the main loop runs (a modal alert may run a loop of its own) quitting it would
    // do nothing: the process ends as it would without us.
    bool mainLoopRuns = false;
    StopSignals stopSignals(loop, [&mainLoopRuns](int signal) {
        if (!mainLoopRuns) endAsSignalled(signal);
        QApplication::quit();
    });
    JsonFileUserDefaults defaults(JsonFileUserDefaults::defaultPath());

    QtStatusBar statusBar;
    QtAlertPresenter alerts;
    QtApplicationControl application(arguments);
    AutostartLoginItems loginItems(
        Autostart(Autostart::defaultFolder(), Autostart::runningExecutable()));
    ControllerPanelServices services;
    services.loop = &loop;
    services.statusBar = &statusBar;
    services.loginItems = &loginItems;
    services.alerts = &alerts;
    services.application = &application;
    services.defaultHelpBaseURL = "file://" GARVISH_DOC_DIR;

    // Without the driver no USB device is opened and its rules do not matter: the kernel's
    // drivers keep every pad, and the controller's window and tray item have nothing to show.
    std::unique_ptr<DriverHost> driver;
    ZuzorozOderez* frontEnd = nullptr;
    if (withDriver) {
        driver = DriverHost::create(loop, defaults, NotificationCenter::defaultCenter(), services,
                                    arguments.contains(QStringLiteral("--trace")));
        if (!driver) return 1;
        frontEnd = &driver->frontEnd();

        // The driver starts only with its device rules in place and root's alone.
        PkexecRunner administrator;
        DriverPermissions permissions(
            alerts, administrator,
            DriverPermissions::installerFor(QCoreApplication::applicationFilePath().toStdString(),
                                            GARVISH_BUILD_PROGRAM, GARVISH_BUILD_INSTALLER,
                                            GARVISH_INSTALLER));
        switch (permissions.checkOwnership(
            checkDriverRules(DriverRulesLayout::installed(), systemFileStatus()))) {
            case DriverPermissions::Outcome::Passed:
                break;
            case DriverPermissions::Outcome::Repaired:
                frontEnd->relaunch();
                return 0;
            case DriverPermissions::Outcome::Quit:
            case DriverPermissions::Outcome::RepairFailed:
                return 1;
        }
    }

    std::unique_ptr<ControllerSettingsWindow> window;
    if (frontEnd) {
        window = std::make_unique<ControllerSettingsWindow>(driver->frontEndPointer(), defaults,
                                                            statusBar.isAvailable());
        frontEnd->setView(window.get());
        alerts.setParent(window.get());
    }
    // The mapper: its main window is what a user launching garvish gets.
    auto mapper = WindowedMapper::create(
        loop, defaults, NotificationCenter::defaultCenter(), statusBar.isAvailable(),
        frontEnd ? std::function<void()>([frontEnd] { frontEnd->bringToFront(); }) : nullptr);
    MapperApplication& mapperWindows = mapper->windows();
    MainController& mainController = mapperWindows.controller();
    // What is connected here ends before the windows and the mapper do.
    QObject launched;
    // A second launch brings back the windows of this one.
    // A later start with mapping files hands them over: they are imported here in turn.
    // The controller's window comes back with it only where the user had it open.
    QObject::connect(
        &instance, &SingleInstance::messageReceived, &launched,
        [frontEnd, &mainController, &mapperWindows, &window](const InstanceMessage& message) {
            if (!message.files.isEmpty()) {
                mapperWindows.openFiles(message.files);
                return;
            }
            if (window && window->isVisible()) frontEnd->bringToFront();
            mainController.reopen();
        });
    // Messages that came while the rules alert was up are handed on from the loop.
    instance.startDelivering();
    mainController.applicationWillFinishLaunching();

    if (frontEnd) frontEnd->awakeFromNib();
    // "Keep running in the tray" starts without a window, the mapper's included, but only
    // where a tray shows the items: the user is never left with neither.
    const bool trayOnly = defaults.boolForKey("hideDockIcon") &&
                          defaults.boolForKey("menuBarMenu") && statusBar.isAvailable();
    // One window at the start, the mapper's; at a login start the tray may come up later.
    if (window) {
        window->startHidden(trayOnly);
        if (!statusBar.isAvailable() &&
            arguments.contains(QString::fromLatin1(Autostart::kLoginArgument)))
            window->waitForTray([&statusBar] { return statusBar.isAvailable(); });
    }

    // The pointer marker, for recordings and presentations; the View menu switches it too.
    if (arguments.contains(QStringLiteral("--pointer-marker")))
        mainController.setPointerMarkerShown(true);

    if (driver) driver->start();
    mainController.applicationDidFinishLaunching(
        arguments.contains(QString::fromLatin1(Autostart::kLoginArgument)), trayOnly);
    // Mapping files named on our own command line, once the list is loaded.
    if (!mappingFiles.isEmpty())
        QTimer::singleShot(0, &launched,
                           [&mapperWindows, mappingFiles] { mapperWindows.openFiles(mappingFiles); });
    mainLoopRuns = true;
    const int status = app.exec();
    mapper.reset();
    if (frontEnd) frontEnd->setView(nullptr);
    return status;
}

}  // namespace garvish
