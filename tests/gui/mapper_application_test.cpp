// The mapper's windows as the application's start-up puts them together, over an engine on
// fakes: the "Mappings" menu, the tray menu, closing the window with and without a tray,
// mapping files handed over by a later start, and the window's sheets taking turns.
#include "ui_app/mapper_application.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeView>

#include "gui/small_screens.h"
#include "gui/startup_rig.h"
#include "mapping/output_key_press.h"
#include "qt/window_placement.h"
#include "temp_dir.h"
#include "ui/device_view_controller.h"
#include "ui/main_window.h"
#include "ui/mapper_tray_item.h"
#include "ui/wrapping_check_box.h"
#include "ui_app/windowed_startup.h"
#include "ui_logic/application_presentation.h"

using namespace garvish;
using namespace garvish::guitest;
using namespace std::chrono_literals;

namespace {

// The windows over the rig's engine, as the application's start-up builds them.
struct Assembled {
    explicit Assembled(bool trayAvailable = true, bool withDriver = true)
        : startup(services, request(withDriver)) {
        services.desktopDouble.panel.statusBar.available = trayAvailable;
        for (const char* name : {"Racing", "Flying"})
            rig.engine->mappingList().addMapping(std::make_shared<GXMapping>(name));
    }
    static WindowedStartupRequest request(bool withDriver) {
        WindowedStartupRequest r;
        r.withDriver = withDriver;
        return r;
    }
    // The start-up's steps up to the main loop, then what they left for the loop.
    void launch() {
        if (const std::optional<int> ended = startup.launch())
            qFatal("the start ended with status %d", *ended);
        windows = startup.mapperWindows();
        rig.loop.runPending();
    }
    GXMainWindow& window() { return windows->controller().window(); }
    MapperTrayItem& tray() { return windows->controller().tray(); }

    StartupRig services;
    MapperRig& rig = services.rig;
    int& controllerSettingsOpened = services.controllerSettingsOpened;
    WindowedStartup startup;
    MapperApplication* windows = nullptr;
};

// The message box named `name` on screen as a window of its own, if any.
QMessageBox* shownTopLevelBox(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->objectName() == QLatin1String(name))
            return box;
    return nullptr;
}

// The message box named `name` on screen over `window`, if any.
QMessageBox* shownBox(QWidget& window, const char* name) {
    for (QMessageBox* box : window.findChildren<QMessageBox*>(QString::fromLatin1(name)))
        if (box->isVisible()) return box;
    return nullptr;
}

// The titles of a menu's items in order, "-" for a separator.
QStringList titles(const QMenu& menu) {
    QStringList out;
    for (const QAction* item : menu.actions())
        out << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return out;
}

}  // namespace

class MapperApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void theMappingsMenuHasImportExportAndTheMappingsUnderTheirKeys() {
        Assembled a;
        a.launch();
        QMenu* menu = a.window().mappingsMenu();
        QCOMPARE(titles(*menu), (QStringList{"&Import Mapping...", "&Export Mapping...", "-",
                                             "(default)", "Racing", "Flying"}));
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items[0]->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(items[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(items[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
        // The items do what they say.
        items[4]->trigger();
        QCOMPARE(a.rig.engine->currentMapping()->name(), std::string("Racing"));
        items[0]->trigger();
        QFileDialog* dialog = a.windows->mappings().dialogs().fileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        dialog->reject();
        QTRY_VERIFY(!a.windows->mappings().dialogs().fileDialog());
        items[1]->trigger();
        dialog = a.windows->mappings().dialogs().fileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->reject();
    }

    void theTrayMenuHasTheCommandsTheMappingsAndQuitLast_data() {
        QTest::addColumn<bool>("withDriver");
        QTest::newRow("with the driver") << true;
        QTest::newRow("the mapper alone") << false;
    }
    void theTrayMenuHasTheCommandsTheMappingsAndQuitLast() {
        QFETCH(bool, withDriver);
        Assembled a(true, withDriver);
        a.launch();
        QMenu* menu = a.tray().menu();
        QCOMPARE(titles(*menu),
                 (QStringList{"Show Garvish", "Controller Settings...", "Simulate Events", "-",
                              "(default)", "Racing", "Flying", "-", "Quit"}));
        QCOMPARE(menu->actions().last(), a.tray().quitAction());
        QAction* controllerSettings = menu->actions()[1];
        QCOMPARE(controllerSettings->isEnabled(), withDriver);
        QCOMPARE(a.window().controllerSettingsAction()->isVisible(), withDriver);
        controllerSettings->trigger();
        a.window().controllerSettingsAction()->trigger();
        QCOMPARE(a.controllerSettingsOpened, withDriver ? 2 : 0);
        // The mappings of the tray menu switch too, without keys of their own.
        QVERIFY(menu->actions()[6]->shortcut().isEmpty());
        menu->actions()[6]->trigger();
        QCOMPARE(a.rig.engine->currentMapping()->name(), std::string("Flying"));
        // A mapping added later goes in before the separator and "Quit".
        a.rig.engine->mappingList().addMapping(std::make_shared<GXMapping>("Sailing"));
        QCOMPARE(titles(*menu).mid(4),
                 (QStringList{"(default)", "Racing", "Flying", "Sailing", "-", "Quit"}));
    }

    void closingTheWindowLeavesTheTrayOrMinimizesWithoutOne() {
        {
            Assembled a(true);
            a.launch();
            QVERIFY(a.window().isVisible());
            a.window().close();
            a.rig.loop.advance(1ms);
            QVERIFY(!a.window().isVisible());
            QCOMPARE(a.windows->controller().presentation().state(),
                     ApplicationPresentation::State::Element);
        }
        if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("this desktop shows a tray");
        // Without a tray the first close says, once, that garvish goes on and how to get the
        // window back; then the window waits minimized.
        Assembled a(false);
        a.launch();
        a.window().close();
        a.rig.loop.advance(1ms);
        QMessageBox* notice = shownTopLevelBox("closedWithoutTrayNotice");
        QVERIFY(notice);
        QCOMPARE(notice->text(), MainController::closedWithoutTrayText(true));
        QVERIFY(!a.window().isVisible());
        notice->defaultButton()->click();
        QTRY_VERIFY(a.window().isMinimized());
        QCOMPARE(a.windows->controller().presentation().state(),
                 ApplicationPresentation::State::Foreground);
        a.window().showNormal();
        a.window().close();
        a.rig.loop.advance(1ms);
        QTRY_VERIFY(a.window().isMinimized());
        QVERIFY(!shownTopLevelBox("closedWithoutTrayNotice"));
    }

    // Where the window manager minimizes nothing (sway), the closed window stays away until
    // a later start; the notice says so, and it offers to quit instead.
    void withoutTrayOrMinimizingTheClosedWindowWaitsForALaterStart() {
        if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("this desktop shows a tray");
        {
            Assembled a(false);
            a.services.windowsMinimize = false;
            a.launch();
            a.windows->controller().simulatingEventsChanged(true);
            QVERIFY(a.rig.engine->simulatingEvents());
            a.window().close();
            a.rig.loop.advance(1ms);
            QMessageBox* notice = shownTopLevelBox("closedWithoutTrayNotice");
            QVERIFY(notice);
            QCOMPARE(notice->text(), MainController::closedWithoutTrayText(false));
            notice->defaultButton()->click();
            QTest::qWait(50);
            QVERIFY(!a.window().isVisible());
            QVERIFY(a.rig.engine->simulatingEvents());
            a.services.instanceDouble.receive(InstanceMessage{{}, {}, {}, "token-3"});
            a.services.processEvents();
            QVERIFY(a.window().isVisible());
            QVERIFY(!a.window().isMinimized());
        }
        // "Quit Garvish" quits. (A new rig: its settings have not seen the notice.)
        Assembled a(false);
        a.services.windowsMinimize = false;
        a.launch();
        QObject::disconnect(a.window().quitAction(), nullptr, qApp, nullptr);
        QSignalSpy quit(a.window().quitAction(), &QAction::triggered);
        a.window().close();
        a.rig.loop.advance(1ms);
        QMessageBox* notice = shownTopLevelBox("closedWithoutTrayNotice");
        QVERIFY(notice);
        const auto buttons = notice->buttons();
        const auto quitButton = std::find_if(buttons.begin(), buttons.end(), [&](auto* b) {
            return notice->buttonRole(b) == QMessageBox::DestructiveRole;
        });
        QVERIFY(quitButton != buttons.end());
        QCOMPARE((*quitButton)->text(), QStringLiteral("Quit Garvish"));
        (*quitButton)->click();
        QCOMPARE(quit.size(), 1);
    }

    // On a screen 640 logical pixels wide (1280x800 at scale 2), the whole window with the
    // pad's check box under the list needs no scrolling sideways: the box breaks its text
    // into lines, and the editor fits beside the list. The list takes what is left.
    void nothingScrollsSidewaysFrom640PixelsOn_data() {
        guitest::addSmallScreens();
        QTest::newRow("1280x800 at scale 2, mapper alone") << QRect(0, 15, 640, 385);
    }
    void nothingScrollsSidewaysFrom640PixelsOn() {
        QFETCH(QRect, available);
        if (available.width() < 640) QSKIP("narrower than the window is made for");
        Assembled a(true, !QByteArray(QTest::currentDataTag()).endsWith("alone"));
        a.launch();
        const QRect placed = windowPlacement(QSize(760, 460), available);
        a.window().resize(placed.size());
        QVERIFY(QTest::qWaitForWindowExposed(&a.window()));
        auto* area = a.window().centralWidget()->findChild<QScrollArea*>();
        QVERIFY(area);
        auto* box = a.window().findChild<QCheckBox*>(QStringLiteral("grabCheckBox"));
        QVERIFY(box && box->isVisible());
        QTRY_VERIFY2(!area->horizontalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("the content needs %1 of %2 pixels")
                                    .arg(area->widget()->minimumSizeHint().width())
                                    .arg(area->viewport()->width())));
        auto* grab = qobject_cast<WrappingCheckBox*>(box);
        QVERIFY(grab);
        // The box's whole text is there, on as many lines as it takes, and read whole.
        QCOMPARE(grab->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), grab->fullText());
        QCOMPARE(grab->accessibleName(), grab->fullText());
        QVERIFY(a.window().deviceView()->inputsTree()->width() >= 150);
    }

    void filesHandedOverAreImportedAndTheLastIsInEffect() {
        Assembled a;
        a.launch();
        a.window().close();
        a.rig.loop.advance(1ms);
        TempDir dir;
        QList<QByteArray> files;
        for (const char* name : {"Sailing", "Gliding"}) {
            const auto path = dir.path() / (std::string(name) + ".garvish");
            QVERIFY(GXMapping(name).writeToURL(path));
            files << QByteArray::fromStdString(path.string());
        }
        a.services.instanceDouble.receive(InstanceMessage{{}, files, {}, {}});
        a.rig.loop.runPending();
        std::vector<std::string> names;
        for (const auto& m : a.rig.engine->mappingList().mappings()) names.push_back(m->name());
        QCOMPARE(names,
                 (std::vector<std::string>{"(default)", "Racing", "Flying", "Sailing", "Gliding"}));
        QCOMPARE(a.rig.engine->currentMapping()->name(), std::string("Gliding"));
        // The window comes back for them, and the menus show them.
        QVERIFY(a.window().isVisible());
        QCOMPARE(titles(*a.window().mappingsMenu()).last(), QStringLiteral("Gliding"));
    }

    // The import's conflict alert and the error sheets share the window's one queue: the
    // error of a file handed over with a conflicting one comes after the alert is answered.
    void anErrorDuringTheConflictAlertIsShownAfterIt() {
        Assembled a;
        a.launch();
        const std::string button = "1118:721:1~Button 1";
        a.rig.engine->mappingList().mappingForKey("Racing")->setOutputForUID(
            std::make_shared<GXOutputKeyPress>(1), button);
        TempDir dir;
        GXMapping racing("Racing");
        racing.setOutputForUID(std::make_shared<GXOutputKeyPress>(2), button);
        QVERIFY(racing.writeToURL(dir.path() / "Racing.garvish"));
        a.windows->openFiles({QByteArray::fromStdString((dir.path() / "Racing.garvish").string()),
                              QByteArray::fromStdString((dir.path() / "gone.garvish").string())});

        QMessageBox* alert = shownBox(a.window(), "importConflictAlert");
        QVERIFY(alert);
        QVERIFY(!shownBox(a.window(), "errorSheet"));
        QCOMPARE(a.windows->controller().sheets().waitingCount(), std::size_t(1));
        alert->buttons().at(1)->click();  // cancel import
        QTRY_VERIFY(shownBox(a.window(), "errorSheet"));
        QMessageBox* error = shownBox(a.window(), "errorSheet");
        QVERIFY(error->text().contains(QStringLiteral("gone.garvish")));
        QVERIFY(!shownBox(a.window(), "importConflictAlert"));
        error->accept();
        QTRY_VERIFY(!a.windows->controller().sheets().isShowingSheet());
    }
};

QTEST_MAIN(MapperApplicationTest)
#include "mapper_application_test.moc"
