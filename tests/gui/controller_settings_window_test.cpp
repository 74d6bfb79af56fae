/*
 * Drives the settings window and the front end behind it through recording services, without
 * hardware. Each test builds its own rig, which joins driver, front end and window on one Qt loop.
 * Input enters as packets and notifications on the driver's side or as clicks and toggles on
 * widgets found by object name, and the outcome is read from the widgets, the stored defaults and
 * the recorders. Some results reach the window at once and others only after the loop has run, so
 * a plain comparison and a waiting one are not interchangeable here.
 */
#include "controller_ui/controller_settings_window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTranslator>
#include <QtTest>

#include "controller_ui/controller_picture_view.h"
#include "qt/qt_run_loop.h"
#include "gui/small_screens.h"
#include "qt/window_placement.h"
#include "unit/driver/driver_test_rig.h"
#include "unit/driver/recording_panel.h"

namespace garvish::test {

namespace {
// Counts the paints a widget gets, from outside it.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets the event go on to the widget; true would swallow the paint being
    // counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The front end with the recording services and the real window on Qt's loop.
struct WindowRig {
    // Members are destroyed in reverse order: the window goes first and this loop, from which the
    // services were made, goes last.
    QtRunLoop qtLoop;
    DriverRig driver;
    RecordingPanelServices panel;
    std::unique_ptr<ControllerSettingsWindow> window;

    // The controller has to exist before create() dereferences it, and the front end before the
    // window that takes it. trayAvailable goes to both the recorder and the window so that the two
    // agree.
    explicit WindowRig(bool trayAvailable = true) {
        panel.statusBar.available = trayAvailable;
        driver.makeController();
        ControllerPanelServices services = panel.services(qtLoop);
        services.view = nullptr;  // the window comes after the front end, as in the app
        driver.frontEnd =
            ZuzorozOderez::create(*driver.controller, driver.center, driver.defaults,
                                  RecordingBrindleDevice::factory(driver.gamepad), services);
        window = std::make_unique<ControllerSettingsWindow>(driver.frontEnd, driver.defaults,
                                                            trayAvailable);
        driver.frontEnd->setView(window.get());
    }
    // The window dies before the driver that holds the front end, so the front end must drop its
    // raw pointer to it first.
    ~WindowRig() { driver.frontEnd->setView(nullptr); }

    template <typename T>
    T* find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
};
}  // namespace

class ControllerSettingsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void defaultIdentifiersAreShownAfterTheWindowLoads() {
        WindowRig rig;
        rig.driver.frontEnd->awakeFromNib();
        // The test never calls show(): awakeFromNib() has to bring the window up by itself.
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QCOMPARE(rig.find<QLineEdit>("vendorID")->text(), QString("0x045e"));
        QCOMPARE(rig.find<QLineEdit>("productID")->text(), QString("0x02d1"));
        QCOMPARE(QString::fromStdString(rig.driver.defaults.stringForKey("productID")),
                 QString("0x02d1"));
    }

    void aBurstOfReportsInOneFrameRepaintsThePictureOnce() {
        WindowRig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        auto* picture = rig.window->picture();
        QTRY_VERIFY(picture->isVisible());
        QTest::qWait(50);  // the first paint is done
        PaintCounter counter;
        picture->installEventFilter(&counter);
        // Even i sends 0x20 and odd i sends 0x10, so the last report, i = 999, is 0x10. The loop
        // does not return to Qt's event loop, so the repaint requests can merge into one.
        for (int i = 0; i < 1000; ++i)
            rig.driver.packet(report({std::uint8_t(i % 2 ? 0x10 : 0x20)}));
        QTRY_COMPARE_WITH_TIMEOUT(counter.paints, 1, 1000);
        // Reaching 1 is not enough: this wait gives a second paint the time to turn up.
        QTest::qWait(100);
        QCOMPARE(counter.paints, 1);
        // The paint showed the last report: A (0x10) held, B released.
        QVERIFY(!rig.driver.frontEnd->aButton.hidden);
        QVERIFY(rig.driver.frontEnd->bButton.hidden);
        picture->removeEventFilter(&counter);
    }

    void theHeldButtonsAreDrawn() {
        WindowRig rig;
        rig.window->resize(400, 700);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        auto* picture = rig.window->picture();
        // grab() renders the widget on the spot, so the images can be compared right after each
        // packet without waiting for a paint event.
        const QImage before = picture->grab().toImage();
        rig.driver.packet(report({0x10}));  // A
        const QImage pressed = picture->grab().toImage();
        QVERIFY(before != pressed);
        rig.driver.packet(report({0x00}));
        QCOMPARE(picture->grab().toImage(), before);
        // The guide button comes in its own packet, and has its own picture.
        rig.driver.packet({0x07, 0x20, 0x01, 0x02, 0x01, 0x5b});
        const QImage guide = picture->grab().toImage();
        QVERIFY(guide != before);
        QVERIFY(guide != pressed);
        rig.driver.packet({0x07, 0x20, 0x02, 0x02, 0x00, 0x5b});
        QCOMPARE(picture->grab().toImage(), before);
    }

    void statusTextFollowsTheDriverOneLoopPassLater() {
        WindowRig rig;
        auto* status = rig.find<QLineEdit>("connectionStatusText");
        rig.driver.center.post("deviceConnected");
        // post() has returned but the loop has not run, so the old text must still be there.
        QCOMPARE(status->text(), QString("NOT CONNECTED"));
        QTRY_COMPARE(status->text(), QString("CONNECTED"));
        rig.driver.center.post("deviceRemoved");
        // Unlike the connection, the removal must show before post() returns: this comparison does
        // not run the loop.
        QCOMPARE(status->text(), QString("NOT CONNECTED"));
    }

    void inversionCheckBoxesStoreAndActOnTheNextReport() {
        WindowRig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        auto* box = rig.find<QCheckBox>("invertLeftY");
        // A check box reacts only on its indicator and label, and the widget may be wider than
        // both, so the click goes near the left edge instead of the default centre.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QVERIFY(box->isChecked());
        QVERIFY(rig.driver.defaults.boolForKey("invertLeftY"));
        // The largest positive value at offset 12 has to come out as -1.0, which shows that the
        // inversion acts without a restart.
        rig.driver.packet(withInt16(report(), 12, 32767));
        QCOMPARE(rig.driver.pad().pointerPosition(1).y, -1.0);
    }

    void checkBoxesFollowTheSettingsAfterTheFirstRefresh() {
        WindowRig rig;
        rig.driver.defaults.setObjectForKey("invertRightX", true);
        QTRY_VERIFY(rig.find<QCheckBox>("invertRightX")->isChecked());
        QVERIFY(!rig.find<QCheckBox>("invertLeftX")->isChecked());
        QVERIFY(rig.find<QCheckBox>("showMenuBarMenuButton")->isChecked());  // first start
        QCOMPARE(rig.panel.statusBar.aliveCount(), 1);
    }

    void checkBoxesFollowTheirStateHoweverTheyAreSwitched() {
        WindowRig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        // The first refresh sets the boxes from the settings; it has to be over before the test
        // switches them by hand.
        QTRY_VERIFY(rig.find<QCheckBox>("showMenuBarMenuButton")->isChecked());  // refreshed
        auto* login = rig.find<QCheckBox>("loginItemsButton");
        // Assistive technologies switch a box through its toggle action, which clicks nothing.
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(login)->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(login->isChecked());
        QVERIFY(rig.panel.loginItems.on);
        QTest::mouseClick(login, Qt::LeftButton, {}, QPoint(4, login->height() / 2));
        QVERIFY(!login->isChecked());
        QVERIFY(!rig.panel.loginItems.on);
        // One toggle for the accessible action and one for the click. A box that acted on both
        // toggled and clicked would count the click twice.
        QCOMPARE(rig.panel.loginItems.toggles, 2);
        // The front end's own refresh switches nothing.
        rig.driver.frontEnd->updateButtonState();
        QCOMPARE(rig.panel.loginItems.toggles, 2);

        struct Box {
            const char* name;
            const char* key;
        };
        for (const Box& b : {Box{"invertLeftX", "invertLeftX"},
                             Box{"showMenuBarMenuButton", "menuBarMenu"},
                             Box{"hideDockIconButton", "hideDockIcon"}}) {
            auto* box = rig.find<QCheckBox>(b.name);
            const bool before = rig.driver.defaults.boolForKey(b.key);
            box->toggle();
            QCOMPARE(box->isChecked(), !before);
            QVERIFY2(rig.driver.defaults.boolForKey(b.key) == !before, b.name);
        }
    }

    void closingQuitsOnlyWhenNoWindowAndNoTrayItemIsLeft_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("otherWindow");
        QTest::addColumn<bool>("quits");
        // Not quitting here, although the test switches the controller's own item off: an
        // available tray is enough.
        QTest::newRow("a tray, nothing else open") << true << false << false;
        QTest::newRow("no tray, the mapper's window open") << false << true << false;
        QTest::newRow("no tray, nothing else open") << false << false << true;
    }
    void closingQuitsOnlyWhenNoWindowAndNoTrayItemIsLeft() {
        QFETCH(bool, trayAvailable);
        QFETCH(bool, otherWindow);
        QFETCH(bool, quits);
        WindowRig rig(trayAvailable);
        // "Show in the tray" off: the controller has no item of its own.
        rig.driver.frontEnd->toggleMenuBarMenu(0);
        QVERIFY(!rig.driver.frontEnd->statusItem());
        rig.window->show();
        QWidget mapper;
        if (otherWindow) mapper.show();
        // An XEmbed tray item's own window is no window the user can come back through.
        QWidget trayIcon(nullptr, Qt::Window | Qt::BypassWindowManagerHint);
        trayIcon.show();
        // The tray icon's window is visible in all three rows, yet the last one expects a quit, so
        // closingQuits() has to pass it over.
        QCOMPARE(rig.window->closingQuits(), quits);
    }

    void theWindowFitsASmallScreenAtScaleOneAndTwo_data() {
        guitest::addSmallScreens();
    }
    void theWindowFitsASmallScreenAtScaleOneAndTwo() {
        QFETCH(QRect, available);
        WindowRig rig;
        const QSize frame(kFrameAllowanceWidth, kFrameAllowanceHeight);
        // The form scrolls: the window can be as small as the screen, frame included.
        const QSize least = rig.window->minimumSizeHint();
        // a.expandedTo(b) takes the larger of each dimension, so it equals a only when b fits both
        // ways. With 800x600 available, a need of 700x650 gives 800x650 and fails.
        QVERIFY2(available.size().expandedTo(least + frame) == available.size(),
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        auto* area = rig.window->findChild<QScrollArea*>(QStringLiteral("scrollableContent"));
        QVERIFY(area && area->widget()->findChild<QCheckBox*>("loginItemsButton"));
        // And it opens whole on the screen.
        const QRect placed = windowPlacement(area->widget()->sizeHint(), available);
        QVERIFY(available.contains(QRect(placed.topLeft(), placed.size() + frame)));
        // The placement may shrink the window to fit the screen, but not below the minimum the
        // layout asks for.
        QVERIFY(placed.size().expandedTo(least) == placed.size());
        // Where the screen is large enough, at the size the form asks for.
        const QRect roomy = windowPlacement(area->widget()->sizeHint(), QRect(0, 0, 1920, 1080));
        QCOMPARE(roomy.size(), area->widget()->sizeHint());
    }

    void opensByItselfOnlyTheFirstTimeAControllerConnects_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("a window at the start") << true;
        // Running in the tray only, it waits to be asked for.
        QTest::newRow("tray only") << false;
    }
    void opensByItselfOnlyTheFirstTimeAControllerConnects() {
        QFETCH(bool, opens);
        WindowRig rig;
        rig.window->setOpensOnFirstConnection(opens);
        QVERIFY(!rig.window->isVisible());
        rig.driver.frontEnd->notConnected();
        QVERIFY(!rig.window->isVisible());
        rig.driver.frontEnd->connected();
        // A window that stays closed gives nothing to wait for, so both rows wait a fixed time
        // that leaves room for a queued show.
        QTest::qWait(50);
        QCOMPARE(rig.window->isVisible(), opens);
        if (!opens) return;
        // The first opening is remembered as a stored setting, not just in this window object.
        QVERIFY(rig.driver.defaults.boolForKey(ControllerSettingsWindow::kOpenedOnConnectionKey));
        // Only the first time.
        rig.window->hide();
        rig.driver.frontEnd->notConnected();
        rig.driver.frontEnd->connected();
        QTest::qWait(50);
        QVERIFY(!rig.window->isVisible());
    }

    void setButtonStoresTheTypedIdentifiersAndRelaunches() {
        WindowRig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        rig.find<QLineEdit>("vendorID")->setText("0x0e6f");
        rig.find<QLineEdit>("productID")->setText("0x0139");
        QTest::mouseClick(rig.find<QPushButton>("setButton"), Qt::LeftButton);
        QCOMPARE(rig.driver.defaults.stringForKey("vendorID"), std::string("0x0e6f"));
        // One click gives one launch, though two identifiers changed. The launch is read from the
        // recorder, where element 3 holds the program's path.
        QCOMPARE(rig.panel.application.launched.size(), size_t(1));
        QCOMPARE(rig.panel.application.launched[0][3], std::string("/usr/bin/garvish"));
    }

    void withoutATrayItsOptionsAreDisabledAndSayWhy() {
        WindowRig rig(false);
        for (const char* name : {"showMenuBarMenuButton", "hideDockIconButton"}) {
            auto* box = rig.find<QCheckBox>(name);
            QVERIFY(!box->isEnabled());
            QCOMPARE(box->toolTip(), ControllerSettingsWindow::noTrayExplanation());
        }
        // The tray-only rule cannot switch them back on.
        rig.driver.frontEnd->hideDockIcon(0);
        // hideDockIcon() sets the enabled state of the tray box again; the missing tray has to
        // win.
        QVERIFY(!rig.find<QCheckBox>("showMenuBarMenuButton")->isEnabled());
    }

    void trayOnlyOptionLocksTheTrayCheckBoxOn() {
        WindowRig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        auto* trayOnly = rig.find<QCheckBox>("hideDockIconButton");
        // Tray-only needs a tray item, so switching it on checks the tray box and locks it;
        // switching it off unlocks it again.
        trayOnly->click();
        QVERIFY(rig.driver.defaults.boolForKey("hideDockIcon"));
        QVERIFY(rig.find<QCheckBox>("showMenuBarMenuButton")->isChecked());
        QVERIFY(!rig.find<QCheckBox>("showMenuBarMenuButton")->isEnabled());
        trayOnly->click();
        QVERIFY(rig.find<QCheckBox>("showMenuBarMenuButton")->isEnabled());
    }

    void theGermanTranslationIsBuiltIn() {
        QTranslator translator;
        // The leading colon makes this a Qt resource path, so the catalogue comes from the binary
        // and not from an installed file. With this locale and prefix, load() tries names such as
        // garvish_de.
        QVERIFY(translator.load(QLocale(QLocale::German), "garvish", "_", ":/garvish/i18n"));
        // Installed before the rig is built, so that the window finds it when it takes its texts.
        QCoreApplication::installTranslator(&translator);
        WindowRig rig;
        QCOMPARE(rig.find<QPushButton>("setButton")->text(), QString::fromUtf8("Ü&bernehmen"));
        // The system's own texts stay as they are.
        QCOMPARE(rig.find<QLineEdit>("connectionStatusText")->text(), QString("NOT CONNECTED"));
        QCoreApplication::removeTranslator(&translator);
    }

    void everyControlHasAnAccessibleNameAndTheKeyboardReachesIt() {
        WindowRig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QList<QWidget*> controls;
        for (QWidget* w : rig.window->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<ControllerPictureView*>(w))
                controls << w;
        }
        // The status field, 4 inversions, 2 identifiers, 3 buttons, 3 options, the picture.
        QCOMPARE(controls.size(), 14);
        QSet<QWidget*> reached;
        // The focus chain is a ring, so the walk ends when it is back at the window. It also
        // passes widgets that take no focus, hence the policy test.
        for (QWidget* w = rig.window->nextInFocusChain(); w != rig.window.get();
             w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus) reached.insert(w);
        for (QWidget* w : controls) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
            if (qobject_cast<ControllerPictureView*>(w)) continue;  // a picture, not a control
            QVERIFY2(reached.contains(w), qPrintable(w->objectName()));
        }
    }
};

}  // namespace garvish::test

QTEST_MAIN(garvish::test::ControllerSettingsWindowTest)
#include "controller_settings_window_test.moc"
