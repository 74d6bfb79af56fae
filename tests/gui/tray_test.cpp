// The tray item and the window on a real X server with a window manager and a tray host.
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

#include "controller_ui/controller_settings_window.h"
#include "controller_ui/qt_panel_services.h"
#include "qt/qt_run_loop.h"
#include "unit/driver/driver_test_rig.h"

namespace garvish::test {

// Runs one scenario in a single test function, so each step starts from the state the step before
// it left: the item appears, its menu is read, the menu raises the window, and the item is removed
// and added again.
class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A skip in initTestCase makes Qt Test skip the test functions too, so a desktop without a
        // tray reports a skip, not a failure.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("no tray host on this machine");
    }

    void itemsComeAndGoAndCarryTheStatus() {
        QtRunLoop loop;
        DriverRig driver;
        QtStatusBar statusBar;
        QVERIFY(statusBar.isAvailable());
        // Holds plain pointers to the loop and the status bar, so both are declared earlier and
        // outlive the window made below.
        ControllerPanelServices services;
        services.loop = &loop;
        services.statusBar = &statusBar;
        driver.makeController();
        driver.frontEnd = ZuzorozOderez::create(*driver.controller, driver.center, driver.defaults,
                                                nullptr, services);
        ControllerSettingsWindow window(driver.frontEnd, driver.defaults, true);
        driver.frontEnd->setView(&window);

        // First start: the item appears after the first refresh.
        QTRY_VERIFY(driver.frontEnd->statusItem() != nullptr);
        StatusItem* first = driver.frontEnd->statusItem();
        driver.frontEnd->addMenuBarMenu();
        // Comparing pointers shows that adding the item a second time keeps the existing one.
        QCOMPARE(driver.frontEnd->statusItem(), first);

        driver.center.post("deviceConnected");
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* m = qobject_cast<QMenu*>(w))
                if (m->accessibleName() == "Garvish tray menu") menu = m;
        QVERIFY(menu);
        const auto actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QString("XBox One Controller CONNECTED"));
        QCOMPARE(actions[1]->text(), QString("Settings..."));

        // "Settings..." brings the window to the front, also over another window.
        QWidget other;
        other.setWindowTitle("another application");
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        // Without this wait the later check could pass merely because the window had been active
        // all along.
        QTRY_VERIFY(other.isActiveWindow());
        actions[1]->trigger();
        QTRY_VERIFY(window.isActiveWindow());

        driver.frontEnd->removeMenuBarMenu();
        QVERIFY(driver.frontEnd->statusItem() == nullptr);
        driver.frontEnd->addMenuBarMenu();
        QVERIFY(driver.frontEnd->statusItem() != nullptr);
        // The window is a later local than the driver and is destroyed first; detaching it keeps
        // the front end from holding a dangling view.
        driver.frontEnd->setView(nullptr);
    }
};

}  // namespace garvish::test

QTEST_MAIN(garvish::test::TrayTest)
#include "tray_test.moc"
