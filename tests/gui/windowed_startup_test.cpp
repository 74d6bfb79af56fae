// The application's start-up order, as the program runs it, over recording services: the
// hand-over to a running instance, the driver's device rules, the windows, the tray-only
// start, when the driver starts, the mapping files of the command line, the stop signals
// and the tear-down.
#include "ui_app/windowed_startup.h"

#include <signal.h>

#include <QCheckBox>
#include <QTest>

#include "controller_ui/controller_settings_window.h"
#include "controller_ui/controller_settings_window_host.h"
#include "engine/gx_mapping_list.h"
#include "gui/startup_rig.h"
#include "mapping/mapping.h"
#include "temp_dir.h"
#include "ui/main_window.h"

using namespace garvish;
using namespace garvish::guitest;
using namespace std::chrono_literals;
using State = ApplicationPresentation::State;

Q_DECLARE_METATYPE(StartupInstance::Role)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

WindowedStartupRequest request(bool withDriver = true) {
    WindowedStartupRequest r;
    r.arguments = QStringList{QStringLiteral("--trace")};
    r.trace = true;
    r.withDriver = withDriver;
    return r;
}

std::vector<std::string> mappingNames(const MapperRig& rig) {
    std::vector<std::string> names;
    for (const auto& m : rig.engine->mappingList().mappings()) names.push_back(m->name());
    return names;
}

}  // namespace

class WindowedStartupTest : public QObject {
    Q_OBJECT
private slots:
    void theStartAsksForItsServicesInItsOrder_data() {
        QTest::addColumn<bool>("withDriver");
        QTest::addColumn<std::vector<std::string>>("asked");
        QTest::newRow("with the driver")
            << true << std::vector<std::string>{"instance",     "run loop", "stop signals",
                                                "settings",     "desktop",  "driver",
                                                "rules check",  "mapper",   "deliver messages",
                                                "driver start", "main loop"};
        QTest::newRow("the mapper alone")
            << false
            << std::vector<std::string>{"instance", "run loop", "stop signals",     "settings",
                                        "desktop",  "mapper",   "deliver messages", "main loop"};
    }
    void theStartAsksForItsServicesInItsOrder() {
        QFETCH(bool, withDriver);
        QFETCH(std::vector<std::string>, asked);
        StartupRig services;
        services.mainLoopStatus = 3;
        WindowedStartup startup(services, request(withDriver));
        QCOMPARE(startup.run(), 3);
        QCOMPARE(services.asked, asked);
        // This start's command line went to the instance, for a running one to take.
        QCOMPARE(services.instanceDouble.handed.size(), size_t(1));
        QCOMPARE(services.instanceDouble.handed[0].arguments, QStringList{"--trace"});
        QCOMPARE(services.traceRequested, withDriver);
        // Everything the start built is gone with the main loop.
        QVERIFY(!startup.mapperWindows());
        QVERIFY(!startup.controllerWindow());
        QVERIFY(services.frontEnd.expired());
    }

    void aStartThatDoesNotBecomeTheInstanceEndsBeforeMakingAnything_data() {
        QTest::addColumn<StartupInstance::Role>("role");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asksStatus");
        QTest::newRow("handed over") << StartupInstance::Role::HandedOver << 0 << false;
        QTest::newRow("the running one does not answer")
            << StartupInstance::Role::Failed << 1 << false;
        QTest::newRow("commands the running one refused")
            << StartupInstance::Role::HandedOver << 1 << false;
        QTest::newRow("--status with none running") << StartupInstance::Role::Primary << 1 << true;
    }
    void aStartThatDoesNotBecomeTheInstanceEndsBeforeMakingAnything() {
        QFETCH(StartupInstance::Role, role);
        QFETCH(int, status);
        QFETCH(bool, asksStatus);
        StartupRig services;
        services.instanceDouble.role = role;
        services.instanceDouble.runningAnswer = {status, QString()};
        WindowedStartupRequest r = request();
        r.commands.status = asksStatus;
        WindowedStartup startup(services, r);
        QCOMPARE(startup.run(), status);
        // No loop, no settings read, no driver, no window.
        QCOMPARE(services.asked, std::vector<std::string>{"instance"});
        QVERIFY(!startup.mapperWindows());
        QVERIFY(!startup.controllerWindow());
    }

    void withoutUsbTheStartEndsBeforeTheRulesCheck() {
        StartupRig services;
        services.usbUsable = false;
        WindowedStartup startup(services, request());
        QCOMPARE(startup.run(), 1);
        QCOMPARE(services.asked.back(), std::string("driver"));
        QVERIFY(!services.wasAsked("rules check"));
        QVERIFY(!startup.mapperWindows());
    }

    void theDeviceRulesDecideWhetherTheWindowsAreBuilt_data() {
        QTest::addColumn<bool>("rulesInPlace");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("repairSucceeds");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<bool>("relaunched");
        QTest::newRow("in place") << true << 0 << true << 5 << 0 << false;
        QTest::newRow("Quit") << false << 0 << true << 1 << 1 << false;
        QTest::newRow("alert dismissed") << false << -1 << true << 1 << 1 << false;
        QTest::newRow("repaired") << false << 1 << true << 0 << 1 << true;
        QTest::newRow("repair failed") << false << 1 << false << 1 << 2 << false;
    }
    void theDeviceRulesDecideWhetherTheWindowsAreBuilt() {
        QFETCH(bool, rulesInPlace);
        QFETCH(int, answer);
        QFETCH(bool, repairSucceeds);
        QFETCH(int, status);
        QFETCH(int, alerts);
        QFETCH(bool, relaunched);
        StartupRig services;
        services.mainLoopStatus = 5;
        if (!rulesInPlace) services.rules.problems = {"70-garvish.rules is missing"};
        services.desktopDouble.panel.alerts.answer = answer;
        services.administratorDouble.succeeds = repairSucceeds;
        WindowedStartup startup(services, request());
        QCOMPARE(startup.run(), status);
        QCOMPARE(int(services.desktopDouble.panel.alerts.shown.size()), alerts);
        const bool repairRan = !rulesInPlace && answer == 1;
        QCOMPARE(services.administratorDouble.ran,
                 repairRan ? std::vector<std::string>{"garvish-install-rules"}
                           : std::vector<std::string>{});
        // Only rules in place build the windows and start the driver.
        QCOMPARE(services.wasAsked("mapper"), rulesInPlace);
        QCOMPARE(services.wasAsked("driver start"), rulesInPlace);
        QCOMPARE(services.wasAsked("main loop"), rulesInPlace);
        // A repair starts garvish again with this start's options, and quits this one.
        const test::RecordingApplication& application = services.desktopDouble.panel.application;
        QCOMPARE(application.launched.size(), size_t(relaunched ? 1 : 0));
        QCOMPARE(application.terminated, relaunched ? 1 : 0);
        if (relaunched)
            QCOMPARE(application.launched[0],
                     ZuzorozOderez::relaunchCommand(application.executable, application.args));
    }

    void theDriverStartsOnceTheWindowsExistAndBeforeTheLaunchFinishes() {
        StartupRig services;
        WindowedStartup startup(services, request());
        QVERIFY(!startup.launch());
        QVERIFY(services.atDriverStart);
        QVERIFY(services.atDriverStart->controllerWindowAttached);
        QVERIFY(services.atDriverStart->mapperBuilt);
        QCOMPARE(services.atDriverStart->mapperState, State::Launching);
        // Then the launch finished; alerts are the controller window's sheets once it is made.
        QCOMPARE(startup.mapperWindows()->controller().presentation().state(), State::Foreground);
        QVERIFY(!services.desktopDouble.alertsOver);
        services.frontEnd.lock()->bringToFront();
        QCOMPARE(services.desktopDouble.alertsOver,
                 static_cast<QWidget*>(startup.controllerWindow()->window()));
    }

    // A first start sets several settings (the tray item, the first start, the pad's ids):
    // the file is written once, when the launch is over.
    void aFirstStartWritesTheSettingsOnce() {
        StartupRig services;
        WindowedStartup startup(services, request());
        QVERIFY(!startup.launch());
        MemoryUserDefaults& settings = *services.rig.defaults;
        QVERIFY(settings.boolForKey("firstStartDone"));
        QCOMPARE(settings.stringForKey("productID"), std::string("0x02d1"));
        QCOMPARE(settings.writeCount(), 1);
    }

    // Most starts never show the controller's window: it is made when first shown, and nothing
    // is shown and hidden again at the start.
    void theControllerWindowIsMadeWhenFirstShown() {
        StartupRig services;
        WindowedStartup startup(services, request());
        QVERIFY(!startup.launch());
        services.processEvents();
        const auto settingsWindows = [] {
            int count = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                count += qobject_cast<ControllerSettingsWindow*>(w) != nullptr;
            return count;
        };
        QCOMPARE(settingsWindows(), 0);
        QVERIFY(!startup.controllerWindow()->window());
        QVERIFY(!startup.controllerWindow()->isVisible());
        // What the front end wrote at its start is there when the window is made.
        const std::string vendor = services.frontEnd.lock()->view()->vendorIDText();
        QCOMPARE(vendor, std::string("0x045e"));
        // The mapper's View menu asks for it.
        services.frontEnd.lock()->bringToFront();
        QCOMPARE(settingsWindows(), 1);
        ControllerSettingsWindow* window = startup.controllerWindow()->window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->vendorIDText(), vendor);
        // Closed and asked for again: the same window.
        window->close();
        services.frontEnd.lock()->bringToFront();
        QCOMPARE(startup.controllerWindow()->window(), window);
        QVERIFY(window->isVisible());
    }

    // The first controller ever connected opens the window by itself, made for it; keeping to
    // the tray it stays unmade.
    void theFirstConnectionMakesAndOpensTheWindow_data() {
        QTest::addColumn<bool>("trayOnly");
        QTest::newRow("a window at the start") << false;
        QTest::newRow("tray only") << true;
    }
    void theFirstConnectionMakesAndOpensTheWindow() {
        QFETCH(bool, trayOnly);
        StartupRig services;
        MemoryUserDefaults& settings = *services.rig.defaults;
        settings.setObjectForKey("firstStartDone", true);
        settings.setObjectForKey("hideDockIcon", trayOnly);
        settings.setObjectForKey("menuBarMenu", true);
        WindowedStartup startup(services, request());
        QVERIFY(!startup.launch());
        services.processEvents();
        QVERIFY(!startup.controllerWindow()->window());
        // The status text the front end writes once a controller is connected.
        services.frontEnd.lock()->updateText();
        services.processEvents();
        QCOMPARE(startup.controllerWindow()->window() != nullptr, !trayOnly);
        QCOMPARE(startup.controllerWindow()->isVisible(), !trayOnly);
    }

    void keepingToTheTrayStartsWithNoWindowShown_data() {
        QTest::addColumn<bool>("trayOnlyChosen");
        QTest::addColumn<bool>("trayItemShown");
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("mapperWindowShown");
        QTest::newRow("tray only") << true << true << true << false;
        QTest::newRow("no tray to come back by") << true << true << false << true;
        QTest::newRow("tray item off") << true << false << true << true;
        QTest::newRow("not chosen") << false << true << true << true;
    }
    void keepingToTheTrayStartsWithNoWindowShown() {
        QFETCH(bool, trayOnlyChosen);
        QFETCH(bool, trayItemShown);
        QFETCH(bool, trayAvailable);
        QFETCH(bool, mapperWindowShown);
        StartupRig services;
        MemoryUserDefaults& settings = *services.rig.defaults;
        settings.setObjectForKey("firstStartDone", true);
        settings.setObjectForKey("hideDockIcon", trayOnlyChosen);
        settings.setObjectForKey("menuBarMenu", trayItemShown);
        services.desktopDouble.panel.statusBar.available = trayAvailable;
        WindowedStartup startup(services, request());
        QVERIFY(!startup.launch());
        services.processEvents();
        MainController& mapper = startup.mapperWindows()->controller();
        QCOMPARE(mapper.window().isVisible(), mapperWindowShown);
        QCOMPARE(mapper.presentation().state(),
                 mapperWindowShown ? State::Foreground : State::Element);
        // The controller's window waits for its controller either way.
        QVERIFY(!startup.controllerWindow()->isVisible());
        QVERIFY(!startup.controllerWindow()->window());
    }

    // A login start: the panel with its tray comes up a little after garvish. The window,
    // made later, offers the tray's options once the tray is there.
    void aTrayThatComesUpLaterMakesItsOptionsUsable() {
        StartupRig services;
        services.rig.defaults->setObjectForKey("firstStartDone", true);
        services.desktopDouble.panel.statusBar.available = false;
        WindowedStartupRequest login = request();
        login.atLogin = true;
        WindowedStartup startup(services, login);
        QVERIFY(!startup.launch());
        services.processEvents();
        const auto trayBox = [&startup] {
            return startup.controllerWindow()->window()->findChild<QCheckBox*>(
                QStringLiteral("showMenuBarMenuButton"));
        };
        services.frontEnd.lock()->bringToFront();
        QVERIFY(!trayBox()->isEnabled());
        services.desktopDouble.panel.statusBar.available = true;
        QTRY_VERIFY_WITH_TIMEOUT(trayBox()->isEnabled(),
                                 2 * ControllerSettingsWindowHost::kTrayRetryMs);
        QCheckBox* trayOnly = startup.controllerWindow()->window()->findChild<QCheckBox*>(
            QStringLiteral("hideDockIconButton"));
        QVERIFY(trayOnly->isEnabled());
        QCOMPARE(trayOnly->toolTip(), QString());
    }

    void filesOnTheCommandLineAreOpenedOnceTheLaunchHasFinished() {
        StartupRig services;
        TempDir dir;
        WindowedStartupRequest r = request(false);
        for (const char* name : {"Sailing", "Gliding"}) {
            const auto path = dir.path() / (std::string(name) + ".garvish");
            QVERIFY(GXMapping(name).writeToURL(path));
            r.files << QByteArray::fromStdString(path.string());
        }
        bool checked = false;
        services.mainLoop = [&] {
            MapperApplication& windows = *services.mapperWindows;
            QCOMPARE(windows.controller().presentation().state(), State::Foreground);
            QCOMPARE(mappingNames(services.rig), std::vector<std::string>{"(default)"});
            services.processEvents();
            QCOMPARE(mappingNames(services.rig),
                     (std::vector<std::string>{"(default)", "Sailing", "Gliding"}));
            QCOMPARE(services.rig.engine->currentMapping()->name(), std::string("Gliding"));
            checked = true;
        };
        WindowedStartup startup(services, r);
        QCOMPARE(startup.run(), 0);
        QVERIFY(checked);
        // The running instance was handed the same files, had there been one.
        QCOMPARE(services.instanceDouble.handed[0].files, r.files);
    }

    void aLaterStartBringsTheMapperWindowBack() {
        StartupRig services;
        WindowedStartup startup(services, request());
        QVERIFY(!startup.launch());
        GXMainWindow& window = startup.mapperWindows()->controller().window();
        window.close();
        services.rig.loop.advance(1ms);
        QVERIFY(!window.isVisible());
        // The later start's activation token is the desktop's leave to bring the window forward.
        services.instanceDouble.receive(
            InstanceMessage{{QStringLiteral("--trace")}, {}, {}, "wayland-token-1"});
        services.processEvents();
        QVERIFY(window.isVisible());
        QCOMPARE(services.desktopDouble.tokens, std::vector<QByteArray>{"wayland-token-1"});
        // The controller's window stays where it was: closed.
        QVERIFY(!startup.controllerWindow()->isVisible());
    }

    // A later start hands on what its launcher gave it to come to the front with.
    void aLaterStartHandsOnItsActivationToken() {
        StartupRig services;
        services.instanceDouble.role = StartupInstance::Role::HandedOver;
        WindowedStartupRequest r = request();
        r.activationToken = "openbox-1-host-garvish-0_TIME99";
        WindowedStartup startup(services, r);
        QCOMPARE(startup.run(), 0);
        QCOMPARE(services.instanceDouble.handed[0].activationToken, r.activationToken);
    }

    // No garvish holds the instance, but a headless one serves the bus: it runs the commands
    // and this start ends with its answer. Without commands the bus is not asked.
    void commandsReachAHeadlessGarvishOnTheBus() {
        StartupRig services;
        services.instanceDouble.busAnswer = InstanceReply{1, QStringLiteral("no such mapping\n")};
        WindowedStartupRequest r = request();
        r.commands.mapping = QStringLiteral("Racing");
        r.commands.status = true;
        WindowedStartup startup(services, r);
        QCOMPARE(startup.run(), 1);
        QCOMPARE(services.asked, std::vector<std::string>{"instance"});
        QCOMPARE(services.instanceDouble.busCommands.size(), std::size_t(1));
        QCOMPARE(services.instanceDouble.busCommands[0], r.commands);

        StartupRig plain;
        plain.instanceDouble.busAnswer = InstanceReply{};
        WindowedStartup start(plain, request());
        QVERIFY(!start.launch());
        QVERIFY(plain.instanceDouble.busCommands.empty());
    }

    // A later start's commands are run and answered, with the files it brings imported
    // first; the window stays where it is.
    void aLaterStartsCommandsAreAnsweredAndBringNoWindowForward() {
        StartupRig services;
        WindowedStartup startup(services, request());
        QVERIFY(!startup.launch());
        MainController& mapper = startup.mapperWindows()->controller();
        GXMappingList& list = mapper.engine().mappingList();
        list.addMapping(std::make_shared<GXMapping>("Racing"));
        mapper.window().close();
        services.rig.loop.advance(1ms);
        InstanceCommands commands;
        commands.mapping = QStringLiteral("Racing");
        commands.status = true;
        services.instanceDouble.receive(InstanceMessage{{}, {}, commands, "token-2"});
        commands.mapping = QStringLiteral("Nowhere");
        commands.simulate = true;
        commands.status = false;
        services.instanceDouble.receive(InstanceMessage{{}, {}, commands, {}});
        services.processEvents();
        const std::vector<InstanceReply>& answers = services.instanceDouble.answers;
        QCOMPARE(answers.size(), std::size_t(2));
        // Commands bring no window forward, and use no token.
        QVERIFY(services.desktopDouble.tokens.empty());
        QVERIFY(!mapper.window().isVisible());
        QCOMPARE(answers[0].status, 0);
        QVERIFY2(answers[0].text.startsWith(QStringLiteral("mapping: Racing\nsimulation: off\n")),
                 qPrintable(answers[0].text));
        QCOMPARE(answers[1].status, 1);
        QVERIFY(answers[1].text.contains(QStringLiteral("\"Nowhere\"")));
        // The unknown name changed nothing, the simulation included.
        QCOMPARE(list.currentMapping()->name(), std::string("Racing"));
        QVERIFY(!mapper.engine().simulatingEvents());
        QVERIFY(!mapper.window().isVisible());
    }

    void aStopSignalEndsTheProcessBeforeTheMainLoopAndQuitsItOnceItRuns() {
        {
            StartupRig services;
            WindowedStartup startup(services, request());
            QVERIFY(!startup.launch());
            services.stopSignal(SIGTERM);
            QCOMPARE(services.asked.back(), std::string("end as signalled 15"));
            QVERIFY(!services.wasAsked("quit"));
        }
        StartupRig services;
        services.mainLoop = [&] { services.stopSignal(SIGINT); };
        WindowedStartup startup(services, request());
        QCOMPARE(startup.run(), 0);
        QCOMPARE(services.asked.back(), std::string("quit"));
        QVERIFY(!services.wasAsked("end as signalled 2"));
    }
};

QTEST_MAIN(WindowedStartupTest)
#include "windowed_startup_test.moc"
