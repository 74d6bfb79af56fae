// The mapper's main window and its controller: the launch, closing and reopening, the tray
// item's blinking, the event simulation switch, the error sheets, the pointer marker item,
// the input a pad touches, and the keys released at logout.
#include "ui/main_controller.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "gui/mapper_window_rig.h"
#include "gui/small_screens.h"
#include "mapping/mapping.h"
#include "mapping/output_key_press.h"
#include "platform/fake/fake_pointer_overlay.h"
#include "qt/window_placement.h"
#include "ui/device_tree_model.h"
#include "ui/device_view_controller.h"
#include "ui/key_input_field.h"
#include "ui/main_window.h"
#include "ui/mapper_tray_item.h"
#include "ui/output_view_controller.h"
#include "unit/engine/engine_test_support.h"

using namespace garvish;
using namespace garvish::guitest;
using namespace std::chrono_literals;

// Counts the events of one type that reach the object it watches.
class EventCounter : public QObject {
public:
    // Keeps a reference to the caller's count, which must outlive this object. The test reads its
    // own variable and sees each event at once.
    EventCounter(QEvent::Type type, int& count) : type_(type), count_(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count_;
        // False lets the event go on to the widget, so watching the paint events does not stop the
        // painting.
        return false;
    }

private:
    QEvent::Type type_;
    int& count_;
};

// The window shown with a pad whose stick is selected already, counting the input tree's
// repaints from then on.
struct PaintedTree {
    // Members are destroyed from the last to the first, so the counter goes before the window
    // whose tree it watches. Qt drops a destroyed filter from the objects it was installed on.
    Mapper mapper;
    std::uint64_t pad = 0;
    int paints = 0;
    EventCounter counter{QEvent::Paint, paints};

    // Answers false instead of using QVERIFY, which would return from this function alone and let
    // the test run on. Callers wrap the call in QVERIFY.
    bool setUp() {
        mapper.launch();
        if (!QTest::qWaitForWindowExposed(&mapper.window())) return false;
        mapper.rig.bringToFront();
        pad = mapper.rig.plugIn(7);
        // In these reports the first byte holds the buttons and the second the stick: 0x80 is the
        // stick at rest and 0xFF is full deflection.
        if (!mapper.rig.source->sendReport(pad, {0x00, 0xFF})) return false;
        if (!mapper.window().deviceView()->selectedHandler()) return false;
        QTest::qWait(50);  // the selection's own repaint
        // A tree view draws its rows on its viewport, so that is where the paint events arrive.
        // Installed last, the filter counts nothing of the set-up.
        mapper.window().deviceView()->inputsTree()->viewport()->installEventFilter(&counter);
        return true;
    }
};

// Two loops drive these tests. The rig's loop moves when a test calls advance or runPending, so
// its delays are exact; Qt's loop runs in processEvents and in the QTest waits, in real time. What
// depends on Qt's loop is therefore checked with the QTRY macros. Tests build their own Mapper, so
// no window, setting or mapping is carried from one to the next.
class MainControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The stored setting hides the window only together with a login start: rows two and three
    // have one of the two each, and both show it. Tray only hides it however the program was
    // started.
    void launchShowsTheWindowUnlessALoginStartKeepsItInTheTray_data() {
        QTest::addColumn<bool>("hiddenInStatusItem");
        QTest::addColumn<bool>("atLogin");
        QTest::addColumn<bool>("trayOnly");
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("first start") << false << false << false << true;
        QTest::newRow("hidden, started by hand") << true << false << false << true;
        QTest::newRow("shown, started at login") << false << true << false << true;
        QTest::newRow("hidden, started at login") << true << true << false << false;
        QTest::newRow("tray only, started by hand") << false << false << true << false;
        QTest::newRow("tray only, started at login") << false << true << true << false;
    }
    void launchShowsTheWindowUnlessALoginStartKeepsItInTheTray() {
        QFETCH(bool, hiddenInStatusItem);
        QFETCH(bool, atLogin);
        QFETCH(bool, trayOnly);
        QFETCH(bool, windowShown);
        // Filled before the Mapper is built on it, so the launch finds the setting as an earlier
        // session would have left it.
        auto settings = std::make_shared<MemoryUserDefaults>();
        (void)settings->setObjectForKey(kHiddenInStatusItemDefaultsKey, hiddenInStatusItem);
        Mapper m(settings);
        m.launch(atLogin, trayOnly);
        QCOMPARE(m.window().isVisible(), windowShown);
        // The window and the presentation state must agree: a window on screen goes with
        // Foreground, none with Element.
        QCOMPARE(m.controller->presentation().state(),
                 windowShown ? ApplicationPresentation::State::Foreground
                             : ApplicationPresentation::State::Element);
        // The tray item is there in both cases, showing that simulation is off.
        QCOMPARE(m.controller->tray().statusIcon().imageName(),
                 std::string(kStatusMenuIconDisabledImage));
        QVERIFY(!m.controller->tray().item()->icon().isNull());
        QVERIFY(m.controller->tray().item()->contextMenu() == m.controller->tray().menu());
    }

    // Closing hides the window at once but turns the application into a tray element 1 ms later.
    // The test reopens within that time, then closes again and lets the time run out.
    void closingHidesAndAReopenBeforeTheChangeCancelsIt() {
        Mapper m;
        m.launch();
        QVERIFY(m.window().isVisible());
        m.window().close();
        QVERIFY(!m.window().isVisible());
        QVERIFY(m.controller->presentation().elementChangePending());
        // Half of the delay has passed, so the change is still pending when the reopen comes.
        m.rig.loop.advance(500us);
        m.controller->reopen();
        QVERIFY(m.window().isVisible());
        QVERIFY(!m.controller->presentation().elementChangePending());
        // Well past the moment the cancelled change was due: had it stayed scheduled, the state
        // would now be Element.
        m.rig.loop.advance(10ms);
        QCOMPARE(m.controller->presentation().state(), ApplicationPresentation::State::Foreground);
        QCOMPARE(m.rig.defaults->boolForKey(kHiddenInStatusItemDefaultsKey), false);

        // Without a reopen the application becomes a tray element 0.001 s later.
        m.window().close();
        // Exactly the delay: a change due at 1 ms has to have run when advance returns. The
        // setting is stored with it, for the next login start.
        m.rig.loop.advance(1ms);
        QCOMPARE(m.controller->presentation().state(), ApplicationPresentation::State::Element);
        QCOMPARE(m.rig.defaults->boolForKey(kHiddenInStatusItemDefaultsKey), true);
        // The tray item's "Show Garvish" brings it back.
        m.controller->tray().menu()->actions().first()->trigger();
        QVERIFY(m.window().isVisible());
        QCOMPARE(m.controller->presentation().state(), ApplicationPresentation::State::Foreground);
    }

    // Another window on screen keeps the application in front, but one that bypasses the window
    // manager must not count as such. The same tray window is watched through a close and through
    // a login start, and an ordinary window then shows the opposite result.
    void anXEmbedTrayItemsWindowNeitherKeepsTheWindowOpenNorIsHidden() {
        // An XEmbed tray embeds a small window of ours per tray item, one the window
        // manager never manages.
        QWidget trayIcon(nullptr,
                         Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        trayIcon.show();
        Mapper m;
        m.launch();
        m.window().close();
        m.rig.loop.advance(1ms);
        QCOMPARE(m.controller->presentation().state(), ApplicationPresentation::State::Element);
        QVERIFY(m.rig.defaults->boolForKey(kHiddenInStatusItemDefaultsKey));
        QVERIFY(trayIcon.isVisible());

        // A login start that stays in the tray leaves the tray's windows as they are.
        Mapper atLogin(m.rig.defaults);
        // This mapper shares the settings of the first, where the close above has just stored the
        // hidden state. Together with the login start that keeps its window away.
        atLogin.launch(true);
        QVERIFY(!atLogin.window().isVisible());
        QVERIFY(trayIcon.isVisible());

        // A window the user sees does keep the application in front.
        m.controller->reopen();
        QWidget settings;
        settings.show();
        // The plain window is still on screen when the change comes due, so the state stays
        // Foreground although the main window is hidden.
        m.window().close();
        m.rig.loop.advance(1ms);
        QCOMPARE(m.controller->presentation().state(), ApplicationPresentation::State::Foreground);
    }

    // The name covers three situations: a switch with the window on screen, a switch with it
    // hidden, and a layer held and let go while hidden. Only the second may blink.
    void aMappingSwitchBlinksTheTrayItemTwiceOnlyWhileHidden() {
        Mapper m;
        m.launch();
        auto second = std::make_shared<GXMapping>("Second");
        m.rig.engine->mappingList().addMapping(second);
        m.rig.loop.advance(1s);

        // Visible window: no blinking, the mapping button names the new mapping.
        m.rig.engine->activateMapping(second);
        m.rig.loop.runPending();
        QCOMPARE(m.window().mappingButton()->text(), QStringLiteral("Second"));
        m.rig.loop.advance(100ms);
        QCOMPARE(m.controller->tray().statusIcon().imageName(),
                 std::string(kStatusMenuIconDisabledImage));

        m.window().close();
        m.rig.loop.advance(10ms);
        // The first mapping in the list is not the current one here, "Second" is, so this is a
        // real switch.
        m.rig.engine->activateMapping(m.rig.engine->mappingList().mappings().front());
        std::vector<std::string> seen;
        // Samples are taken at 0.1 to 0.8 s. A sample at the time of a toggle sees the new image:
        // the one at 0.2 s is already off. The last two show that the blinking has ended.
        for (int step = 0; step < 8; ++step) {
            m.rig.loop.advance(100ms);
            seen.push_back(m.controller->tray().statusIcon().imageName());
        }
        const std::string on = kStatusMenuIconImage, off = kStatusMenuIconDisabledImage;
        // Toggles at 0, 0.2, 0.4 and 0.6 s: two blinks, ending as simulation says.
        QCOMPARE(seen, (std::vector<std::string>{on, off, off, on, on, off, off, off}));

        // A layer held and let go names its mapping on the button, and blinks nothing.
        GXMappingList& list = m.rig.engine->mappingList();
        // The returned number is what popLayer needs to take this layer off again.
        const std::uint64_t layer = list.pushLayer(second);
        m.rig.loop.runPending();
        QCOMPARE(m.window().mappingButton()->text(), QStringLiteral("Second"));
        // 0.4 s covers the times at which a switch would have toggled the image, and each sample
        // has to be off.
        for (int step = 0; step < 4; ++step) {
            m.rig.loop.advance(100ms);
            QCOMPARE(m.controller->tray().statusIcon().imageName(), off);
        }
        list.popLayer(layer);
        // A blink would show at this moment, as the first sample after the switch above was on.
        m.rig.loop.advance(100ms);
        QCOMPARE(m.controller->tray().statusIcon().imageName(), off);
        QCOMPARE(m.window().mappingButton()->text(),
                 QString::fromStdString(list.mappings().front()->name()));
    }

    // Simulation can be switched by the button, the menu item or the engine itself. Each way is
    // used once, and what the others show is checked after it.
    void theSwitchStartsAndStopsEventSimulationEverywhere() {
        Mapper m;
        m.launch();
        QPushButton* button = m.window().simulatingEventsButton();
        QVERIFY(button->isCheckable());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m.rig.engine->simulatingEvents());
        QVERIFY(m.window().simulateEventsAction()->isChecked());
        QCOMPARE(m.controller->tray().statusIcon().imageName(), std::string(kStatusMenuIconImage));

        // Stopped by the engine itself: the window and the tray follow.
        m.rig.engine->setSimulatingEvents(false);
        // No loop runs between the engine's change and these checks, so the window and the tray
        // have to be told within the call.
        QVERIFY(!button->isChecked());
        QVERIFY(!m.window().simulateEventsAction()->isChecked());
        QCOMPARE(m.controller->tray().statusIcon().imageName(),
                 std::string(kStatusMenuIconDisabledImage));

        // The menu item does the same as the button.
        m.window().simulateEventsAction()->trigger();
        QVERIFY(m.rig.engine->simulatingEvents());
        QVERIFY(button->isChecked());
    }

    // The three errors arrive before any event is handled: the first opens its sheet and the other
    // two wait. Accepting a sheet brings the next one.
    void threeErrorsAreShownOneAtATimeOldestFirst() {
        Mapper m;
        m.launch();
        for (int i = 1; i <= 3; ++i)
            m.controller->presentErrorSheet(
                Error::errorWithDomainCodeDescription("test", i, "error " + std::to_string(i)));
        for (int i = 1; i <= 3; ++i) {
            QMessageBox* box = m.errorSheet();
            QVERIFY(box);
            QCOMPARE(box->windowModality(), Qt::WindowModal);
            QCOMPARE(box->text(), QStringLiteral("error %1").arg(i));
            // An accepted box must be gone from the window's children, not just hidden, or the
            // second round would count two.
            QCOMPARE(m.window().findChildren<QMessageBox*>().size(), 1);
            box->accept();
            // The next sheet opens after accept() has returned, so it is waited for. After the
            // third there is nothing to wait for.
            if (i < 3) QTRY_VERIFY(m.errorSheet() && m.errorSheet() != box);
        }
        QTRY_VERIFY(!m.errorSheet());
        QCOMPARE(m.controller->sheets().waitingCount(), 0u);
    }

    // The domain and the code choose the explanation but must not appear in it. The invalid
    // mapping file has one that speaks of JSON; the system error stands for those that do not.
    void anErrorSheetGivesTheReasonInWordsNotTheDomainAndCode_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("explained");
        QTest::newRow("invalid mapping file")
            << QString::fromLatin1(kGarvishErrorDomain) << kInvalidMappingFileCode << true;
        QTest::newRow("system error") << QString::fromLatin1(kPosixErrorDomain) << 2 << false;
    }
    void anErrorSheetGivesTheReasonInWordsNotTheDomainAndCode() {
        QFETCH(QString, domain);
        QFETCH(int, code);
        QFETCH(bool, explained);
        Mapper m;
        m.launch();
        m.controller->presentErrorSheet(
            Error::errorWithDomainCodeDescription(domain.toStdString(), code, "it failed"));
        QMessageBox* box = m.errorSheet();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("it failed"));
        QVERIFY(!box->informativeText().contains(domain));
        QVERIFY(!box->informativeText().contains(QString::number(code)));
        QCOMPARE(box->informativeText().contains(QStringLiteral("JSON")), explained);
        box->accept();
    }

    // One sheet at a time holds for file dialogs too: an error that arrives while one is open is
    // queued, not shown over it.
    void anErrorWaitsWhileAFileDialogIsAttached() {
        Mapper m;
        m.launch();
        auto* dialog = new QFileDialog(&m.window());
        // Qt's own dialog is an ordinary child widget, so the test does not depend on the file
        // dialog of the desktop it runs on.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        QVERIFY(m.window().hasAttachedSheet());
        m.controller->presentErrorSheet(Error::errorWithDomainCodeDescription("test", 1, "first"));
        QVERIFY(!m.errorSheet());
        QCOMPARE(m.controller->sheets().waitingCount(), 1u);
        dialog->reject();
        QCoreApplication::processEvents();
        // Nothing looks at the queue until another error comes.
        QVERIFY(!m.errorSheet());
        m.controller->presentErrorSheet(Error::errorWithDomainCodeDescription("test", 2, "second"));
        QVERIFY(m.errorSheet());
        // The second error made the controller look at its queue, and the older one comes out
        // first.
        QCOMPARE(m.errorSheet()->text(), QStringLiteral("first"));
        delete dialog;
    }

    void theWindowFitsASmallScreenAtScaleOneAndTwo_data() { guitest::addSmallScreens(); }
    void theWindowFitsASmallScreenAtScaleOneAndTwo() {
        QFETCH(QRect, available);
        Mapper m;
        m.launch();
        // The window manager puts the title bar and borders outside the widget's own size, so room
        // for them is added wherever a size is compared with the screen.
        const QSize frame(kFrameAllowanceWidth, kFrameAllowanceHeight);
        // Its editor scrolls: the window can be that small.
        const QSize least = m.window().minimumSizeHint();
        // expandedTo takes the larger width and the larger height, so the result equals the
        // available size only if the window fits both ways. For 640x480 available and 600x500
        // needed it gives 640x500, and the check fails.
        QVERIFY2(available.size().expandedTo(least + frame) == available.size(),
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        auto* area = m.window().centralWidget()->findChild<QScrollArea*>();
        QVERIFY(area && area->widget()->isAncestorOf(m.window().deviceView()));
        // The placement is a size without the frame. The frame is added before asking whether the
        // rectangle lies inside the available one.
        const QRect placed = windowPlacement(QSize(760, 460), available);
        QVERIFY(available.contains(QRect(placed.topLeft(), placed.size() + frame)));
        // The top row stays in view at the window's width: "Simulate events" is reached
        // without scrolling sideways.
        QPushButton* simulate = m.window().simulatingEventsButton();
        // A control inside the scroll area could be scrolled out of view, so the button has to be
        // outside it.
        QVERIFY(!area->isAncestorOf(simulate));
        m.window().resize(placed.size());
        m.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&m.window()));
        // The button's position is relative to its parent, so it is mapped to the window before it
        // is compared with the window's rectangle.
        const QRect inWindow(simulate->mapTo(&m.window(), QPoint(0, 0)), simulate->size());
        QVERIFY2(m.window().rect().contains(inWindow),
                 qPrintable(QStringLiteral("%1 in %2x%3")
                                .arg(inWindow.right())
                                .arg(m.window().width())
                                .arg(m.window().height())));
        QVERIFY(simulate->isVisible());
    }

    void theControllerSettingsOpenFromTheViewMenuAndTheTrayItem() {
        Mapper m;
        m.launch();
        QAction* trayItem = nullptr;
        // The item is found by its exact text, so a change of the wording has to be made here as
        // well.
        for (QAction* item : m.controller->tray().menu()->actions())
            if (item->text() == QStringLiteral("Controller Settings...")) trayItem = item;
        QVERIFY(trayItem);
        QVERIFY(!trayItem->isEnabled());  // until the application says how
        int opened = 0;
        m.controller->setControllerSettingsOpener([&opened] { ++opened; });
        QVERIFY(trayItem->isEnabled());
        m.window().controllerSettingsAction()->trigger();
        // The window's action and the tray item share one opener, so the count reaches 2 only if
        // both are connected.
        trayItem->trigger();
        QCOMPARE(opened, 2);
    }

    void aboutNamesTheVersionAndTheLicence() {
        Mapper m;
        m.launch();
        // trigger() returns while the box is open, and the lines below need that: a box that ran
        // its own loop would stop the test here.
        m.window().aboutAction()->trigger();
        auto* box = m.window().findChild<QMessageBox*>(QStringLiteral("aboutBox"));
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY(box->text().contains(QStringLiteral("GNU General Public License")));
        QVERIFY(box->text().contains(QStringLiteral("version 3")));
        QVERIFY(box->text().contains(QStringLiteral("any later version")));
        box->accept();
    }

    // The item's check mark, the controller's state and the overlay have to change together, both
    // on and off.
    void thePointerMarkerItemSwitchesTheMarker() {
        Mapper m;
        m.launch();
        QAction* item = m.window().showPointerMarkerAction();
        QVERIFY(item->isCheckable());
        QVERIFY(item->isEnabled());
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(m.controller->pointerMarkerShown());
        QVERIFY(m.overlay->following());
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!m.controller->pointerMarkerShown());

        // Where the desktop gives no overlay the item stays off.
        Mapper failing;
        failing.overlay->failingWindows = 1;
        failing.launch();
        // Triggering a checkable action checks it before anything reacts, so the controller has to
        // take the mark back when the overlay cannot be made.
        failing.window().showPointerMarkerAction()->trigger();
        QVERIFY(!failing.window().showPointerMarkerAction()->isChecked());
    }

    // A Wayland session has no marker: the item is off and says why, and asking for the
    // marker at the start (--pointer-marker) says it once, in the window.
    void onWaylandTheMarkerItemIsOffAndSaysWhy() {
        Mapper m(std::make_shared<MemoryUserDefaults>(), nullptr, {}, true);
        m.launch();
        QAction* item = m.window().showPointerMarkerAction();
        QVERIFY(!item->isEnabled());
        QVERIFY(item->text().contains(QStringLiteral("X11 Only")));
        QCOMPARE(item->toolTip(), GXMainWindow::noPointerMarkerReason());
        QCOMPARE(item->statusTip(), GXMainWindow::noPointerMarkerReason());
        // A disabled action does not react to trigger(), so the request goes straight to the
        // controller, as the start option's would.
        m.controller->setPointerMarkerShown(true);
        QVERIFY(!m.controller->pointerMarkerShown());
        QVERIFY(!item->isChecked());
        QTRY_VERIFY(m.errorSheet());
        QCOMPARE(m.errorSheet()->text(), GXMainWindow::noPointerMarkerReason());
        m.errorSheet()->accept();
        // The second request must stay silent. A message could be open or still waiting behind
        // another, so both the sheet and the queue are checked.
        m.controller->setPointerMarkerShown(true);
        QCoreApplication::processEvents();
        QVERIFY(!m.errorSheet());
        QCOMPARE(m.controller->sheets().waitingCount(), 0u);
        // On X11 the item says nothing of the kind.
        Mapper x11;
        x11.launch();
        QVERIFY(x11.window().showPointerMarkerAction()->toolTip() !=
                GXMainWindow::noPointerMarkerReason());
    }

    void aPadButtonInFrontSelectsItsInputAndShowsItsBinding() {
        Mapper m;
        m.launch();
        // The binding is set before the pad exists. Outputs are kept by the input's uid, so it is
        // found once pad 7 is plugged in and its button 2 is pressed.
        m.rig.engine->currentMapping()->setOutputForUID(std::make_shared<GXOutputKeyPress>(12),
                                                        "1:7:1~Button 2");
        m.rig.bringToFront();
        const std::uint64_t pad = m.rig.plugIn(7, "Arcade Stick");
        // The first byte has one bit per button: 0x02 is button 2, where 0x01 is button 1. The
        // stick stays at rest.
        QVERIFY(m.rig.source->sendReport(pad, {0x02, 0x80}));
        // Read with no wait in between: the first input touched is selected while the report is
        // handled.
        const auto selected = m.window().deviceView()->selectedHandler();
        QVERIFY(selected);
        QCOMPARE(QString::fromStdString(selected->uid()), QStringLiteral("1:7:1~Button 2"));
        GXOutputViewController& editor = *m.window().outputView();
        QCOMPARE(editor.editor().selectedRow(), int(OutputEditor::KeyPress));
        QCOMPARE(editor.editor().keyInput().keyCode(), 12);
        QCOMPARE(editor.title()->text(), QString::fromUtf8("Arcade Stick #1 \u25B8 button 2"));
        QVERIFY(!m.window().deviceView()->noDevicesNotice()->isVisible() ||
                !m.window().isVisible());
    }

    void aStickHeldAtFullDeflectionDoesNotRepaintTheTreeForEveryValue() {
        // A held stick jitters between its last two values: every report is a value of the
        // same input, which is selected already, so the tree has nothing new to draw.
        PaintedTree t;
        QVERIFY(t.setUp());
        Mapper& m = t.mapper;
        const int& paints = t.paints;
        for (int i = 0; i < 200; ++i) {
            // The value differs from the last one in each report, so none can be passed over as a
            // repetition. Handling events after each gives the tree the chance to repaint 200
            // times; without that Qt would merge the requests into one.
            QVERIFY(m.rig.source->sendReport(t.pad, {0x00, std::uint8_t(i % 2 ? 0xFF : 0xFE)}));
            QCoreApplication::processEvents();
        }
        // Leaves time for a repaint that was put off to the end of a frame.
        QTest::qWait(50);
        // One repaint is allowed, since the window system may ask for one by itself.
        QVERIFY2(paints <= 1, qPrintable(QString::number(paints) + " repaints for 200 values"));
    }

    void inputsThatChangeFasterThanFramesRepaintTheTreeOnceAFrameAndShowTheNewest() {
        // A stick at full deflection on the diagonal: both axes report, in turn, at the pad's
        // rate; the tree follows at the display's rate at most, and ends on the newest.
        PaintedTree t;
        QVERIFY(t.setUp());
        Mapper& m = t.mapper;
        const int& paints = t.paints;
        QElapsedTimer elapsed;
        elapsed.start();
        for (int i = 0; i < 200; ++i) {
            // Button 1 and the stick in turn: each report is another input than the last.
            QVERIFY(m.rig.source->sendReport(
                t.pad, {std::uint8_t(i % 2), std::uint8_t(i % 2 ? 0x80 : 0xFE)}));
            // Runs Qt's loop for at least a millisecond, so real time passes and frames can be
            // drawn between the reports.
            QTest::qWait(1);
        }
        const qint64 ms = elapsed.elapsed();
        // The last round has i = 199, which is odd, so button 1 is the newest input. It may be
        // shown only when the current frame ends, hence the wait.
        QTRY_COMPARE(QString::fromStdString(m.window().deviceView()->selectedHandler()->uid()),
                     QStringLiteral("1:7:1~Button 1"));
        const double hz = m.window().screen()->refreshRate();
        // The most repaints that one a frame allows: 400 ms at 60 Hz make 24, and 2 more cover the
        // frames cut off at either end.
        const int frames = int(ms * hz / 1000.0) + 2;
        QVERIFY2(paints <= frames,
                 qPrintable(
                     QStringLiteral("%1 repaints in %2 ms at %3 Hz").arg(paints).arg(ms).arg(hz)));
        // Without a lower limit a tree that is not repainted at all would pass the check above.
        QVERIFY(paints >= 1);
    }

    // The inputs visited are button 1, the stick and button 1 again. The stick has no output, so
    // the editor goes to None in between, and showing that must not be stored as a change to
    // either input.
    void movingBetweenInputsKeepsTheirBindings() {
        Mapper m;
        m.launch();
        QVERIFY(QTest::qWaitForWindowActive(&m.window()));
        m.rig.engine->currentMapping()->setOutputForUID(std::make_shared<GXOutputKeyPress>(49),
                                                        "1:7:1~Button 1");
        m.rig.bringToFront();
        const std::uint64_t pad = m.rig.plugIn(7);
        GXOutputViewController& editor = *m.window().outputView();
        // Inputs within one frame of the last one shown are shown when the frame ends.
        QVERIFY(m.rig.source->sendReport(pad, {0x01, 0x80}));
        QTRY_COMPARE(editor.editor().selectedRow(), int(OutputEditor::KeyPress));
        QVERIFY(m.rig.source->sendReport(pad, {0x00, 0xFF}));
        QTRY_COMPARE(editor.editor().selectedRow(), int(OutputEditor::None));
        QVERIFY(m.rig.source->sendReport(pad, {0x01, 0x80}));
        QTRY_COMPARE(editor.editor().selectedRow(), int(OutputEditor::KeyPress));
        // The code is read back from the editor, and the next line asks the mapping itself, so
        // both what is shown and what is kept are covered.
        QCOMPARE(editor.editor().keyInput().keyCode(), 49);
        QVERIFY(m.rig.engine->currentMapping()->outputForUID("1:7:1~Button 1"));
    }

    void aLogoutReleasesTheKeysThatOutputsHold() {
        // Declared before the mapper and so destroyed after it: whatever the mapper still sends
        // while it is torn down finds the recording poster in place.
        enginetest::OutputServices outputs;
        Mapper m;
        m.launch();
        m.rig.engine->currentMapping()->setOutputForUID(std::make_shared<GXOutputKeyPress>(12),
                                                        "1:7:1~Button 1");
        // Told to the controller directly, without the button, so that the press below is turned
        // into a key.
        m.controller->simulatingEventsChanged(true);
        const std::uint64_t pad = m.rig.plugIn(7);
        QVERIFY(m.rig.source->sendReport(pad, {0x01, 0x80}));
        QCOMPARE(outputs.poster->eventsOf<KeyboardEvent>(),
                 (std::vector<KeyboardEvent>{{12, true}}));
        // The pad's button is still down, so the key's release comes from this call and not from a
        // report. The list holds both events, which shows that the key went up once.
        m.controller->releaseHeldInput();
        QCOMPARE(outputs.poster->eventsOf<KeyboardEvent>(),
                 (std::vector<KeyboardEvent>{{12, true}, {12, false}}));
        // The session goes on: input is watched again.
        m.rig.loop.runPending();
        QVERIFY(m.rig.source->isOpen());
    }

    void theMappingFollowsTheApplicationInFrontOnlyWhileSimulating() {
        Mapper m;
        m.launch();
        auto game = std::make_shared<GXMapping>("Game");
        m.rig.engine->mappingList().addMapping(game);
        // The mapping and the application share the name "Game", and that is how the one is found
        // for the other.
        const RunningApplication app{42, std::nullopt, "Game", std::nullopt, std::nullopt};
        m.rig.workspace->activate(app);
        m.rig.loop.runPending();
        QVERIFY(m.rig.engine->currentMapping() != game);
        QTest::mouseClick(m.window().simulatingEventsButton(), Qt::LeftButton);
        // The application is announced a second time. The first announcement came while simulation
        // was off and must have changed nothing.
        m.rig.workspace->activate(app);
        m.rig.loop.runPending();
        QVERIFY(m.rig.engine->currentMapping() == game);
        QCOMPARE(m.window().mappingButton()->text(), QStringLiteral("Game"));
    }

    // Walks the window with Tab, collecting each widget that gets the focus, then looks for
    // controls that should have been among them. Hidden and disabled ones are left out, so the pad
    // and the selected input decide what is covered.
    void theKeyboardReachesEveryControl() {
        Mapper m;
        m.launch();
        QVERIFY(QTest::qWaitForWindowActive(&m.window()));
        m.rig.bringToFront();
        const std::uint64_t pad = m.rig.plugIn(7);
        QVERIFY(m.rig.source->sendReport(pad, {0x01, 0x80}));
        m.window().mappingButton()->setFocus();
        QSet<QWidget*> reached;
        // The number of steps has to be at least the number of Tab stops. With more controls in
        // the window than that, the last ones would be reported as not reached.
        for (int i = 0; i < 60; ++i) {
            QWidget* focused = QApplication::focusWidget();
            // Nothing focused would mean that Tab has led out of the window.
            QVERIFY(focused);
            reached.insert(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        for (QWidget* w : m.window().findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            if (qobject_cast<QRadioButton*>(w)) continue;  // arrow keys move within the column
            // A spin box's text takes the focus through the spin box itself.
            QVERIFY2(reached.contains(w) || reached.contains(w->focusProxy()),
                     qPrintable(w->objectName() + " " + w->metaObject()->className()));
        }
        // The key field, outside the Tab chain, is reached through its row's mnemonic.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
        QTRY_VERIFY(m.window().outputView()->keyInput()->hasFocus());
    }

    void theWindowShowsACommandTheUserMustRunToFollowTheApplicationInFront() {
        {
            // This mapper gets no command, so the label must not exist at all, not just be hidden.
            // The block ends its life before the second one is made.
            Mapper m;
            m.launch();
            QVERIFY(!m.window().findChild<QLabel*>(QStringLiteral("workspaceCommandNotice")));
        }
        const QString command =
            QStringLiteral("gnome-extensions enable frontmost-window@garvish.org");
        Mapper m(std::make_shared<MemoryUserDefaults>(), nullptr, command.toStdString());
        m.launch();
        auto* notice = m.window().findChild<QLabel*>(QStringLiteral("workspaceCommandNotice"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(command), qPrintable(notice->text()));
        // The user has to run the command elsewhere, so its text must be selectable for copying.
        QVERIFY(notice->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!notice->accessibleName().isEmpty());
    }

    void theWindowOffersItsMenusAndButtonsToOtherParts() {
        Mapper m;
        m.launch();
        QVERIFY(m.window().mappingButton());
        QVERIFY(m.window().mappingsMenu());
        // The ampersand marks the mnemonic letter in a menu's text and is no part of the name.
        QCOMPARE(m.window().mappingsMenu()->menuAction()->text().remove('&'),
                 QStringLiteral("Mappings"));
        // Every control of the window has a name a screen reader can say.
        for (QWidget* w : m.window().findChildren<QWidget*>()) {
            // isVisibleTo asks whether a widget would show with the window, so the check does not
            // depend on the window being on screen.
            if (!w->isVisibleTo(&m.window()) || w->focusPolicy() == Qt::NoFocus) continue;
            if (qobject_cast<QMenu*>(w)) continue;
            // The "text" property covers buttons and other widgets that show their own words. A
            // class without that property gives an empty string and needs an accessible name.
            QVERIFY2(!w->accessibleName().isEmpty() || !w->property("text").toString().isEmpty(),
                     qPrintable(w->objectName() + " " + w->metaObject()->className()));
        }
    }
};

// The class carries Q_OBJECT in a source file, so moc's output is included here, and it has to
// come after the class it refers to.
QTEST_MAIN(MainControllerTest)
#include "main_controller_test.moc"
