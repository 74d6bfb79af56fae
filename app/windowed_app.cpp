#include "windowed_app.h"

#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "controller_ui/controller_settings_window.h"
#include "controller_ui/qt_panel_services.h"
#include "driver/driver_permissions.h"
#include "driver/driver_rules_check.h"
#include "driver_host.h"
#include "foundation/log.h"
#include "foundation/user_defaults.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/pkexec_runner.h"
#include "platform/linux/x11_pointer_overlay.h"
#include "qt/autostart.h"
#include "qt/qt_run_loop.h"
#include "qt/single_instance.h"
#include "stop_signals.h"
#include "ui/main_window.h"
#include "ui/qt_string_table.h"
#include "ui/translations.h"
#include "windowed_mapper.h"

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
    QStringList mappingFiles;
    for (const std::string& f : files)
        mappingFiles << QFileInfo(QString::fromLocal8Bit(f.c_str())).absoluteFilePath();
    switch (instance.start(InstanceMessage{arguments, mappingFiles})) {
        case SingleInstance::Role::HandedOver:
            return 0;
        case SingleInstance::Role::Failed:
            std::fprintf(stderr, "garvish: cannot make sure that no other garvish runs: %s\n",
                         qPrintable(instance.errorString()));
            return 1;
        case SingleInstance::Role::Primary:
            break;
    }

    QtRunLoop loop;
    StopSignals stopSignals(loop, [](int) { QApplication::quit(); });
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
        driver = DriverHost::create(loop, defaults, NotificationCenter::defaultCenter(), services);
        if (!driver) return 1;
        frontEnd = &driver->frontEnd();

        // The driver starts only with its device rules in place and root's alone.
        PkexecRunner administrator;
        DriverPermissions permissions(alerts, administrator, GARVISH_INSTALLER);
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
    auto mapper = WindowedMapper::create(loop, defaults, NotificationCenter::defaultCenter(),
                                         statusBar.isAvailable());
    MainController& mainController = mapper->controller();
    if (frontEnd)
        mainController.setControllerSettingsOpener([frontEnd] { frontEnd->bringToFront(); });
    else
        mainController.window().controllerSettingsAction()->setVisible(false);
    // What is connected here ends before the windows and the mapper do.
    QObject launched;
    // A second launch brings back the windows of this one.
    // A later start with mapping files hands them over: they are imported here in turn.
    QObject::connect(&instance, &SingleInstance::messageReceived, &launched,
                     [frontEnd, &mainController, &mapper](const InstanceMessage& message) {
                         if (!message.files.isEmpty()) {
                             mapper->mappings().openFiles(message.files);
                             return;
                         }
                         if (frontEnd) frontEnd->bringToFront();
                         mainController.reopen();
                     });
    mainController.applicationWillFinishLaunching();

    if (frontEnd) frontEnd->awakeFromNib();
    // "Keep running in the tray" starts without the window, but only where a tray shows
    // the item: the user is never left with neither.
    if (window && defaults.boolForKey("hideDockIcon") && defaults.boolForKey("menuBarMenu") &&
        statusBar.isAvailable())
        window->hide();

    // At a login start the panel may come up after us: look for the tray a few more times.
    QTimer trayRetry;
    int trayTries = 0;
    if (window && !statusBar.isAvailable() &&
        arguments.contains(QString::fromLatin1(Autostart::kLoginArgument))) {
        trayRetry.setInterval(2000);
        QObject::connect(&trayRetry, &QTimer::timeout, window.get(), [&] {
            if (statusBar.isAvailable()) {
                trayRetry.stop();
                window->setTrayAvailable(true);
                frontEnd->updateButtonState();
            } else if (++trayTries >= 15) {
                trayRetry.stop();
            }
        });
        trayRetry.start();
    }

    // The pointer marker, for recordings and presentations; the View menu switches it too.
    if (arguments.contains(QStringLiteral("--pointer-marker")))
        mainController.setPointerMarkerShown(true);

    if (driver) driver->start();
    mainController.applicationDidFinishLaunching(
        arguments.contains(QString::fromLatin1(Autostart::kLoginArgument)));
    // Mapping files named on our own command line, once the list is loaded.
    if (!mappingFiles.isEmpty())
        QTimer::singleShot(0, &launched,
                           [&mapper, mappingFiles] { mapper->mappings().openFiles(mappingFiles); });
    const int status = app.exec();
    mapper.reset();
    if (frontEnd) frontEnd->setView(nullptr);
    return status;
}

}  // namespace garvish
