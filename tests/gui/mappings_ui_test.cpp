/*
 * Exercises MappingsUi as a whole: files handed to it for opening, the menus it fills, and the
 * request to open the mapping list. Each test builds a UiRig, which makes the list, window, sheet
 * queue and trigger button and passes them to MappingsUi through a services struct. Calls then go
 * in through the rig's ui, and the results are read from the list, the stored defaults, the
 * trigger's text, and the errors and restore count that the rig's callbacks collect.
 */
#include "ui_mappings/mappings_ui.h"

#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "temp_dir.h"
#include "ui/sheet_presenter.h"

namespace garvish::test {

namespace {

// The pieces put together on a window of their own, as the application does.
struct UiRig {
    // Members are built in this order and destroyed in reverse. The rig's hold on ui is therefore
    // dropped first, while the list, window, center and sheet queue that ui was given as plain
    // pointers still exist. The trigger is a child of window, which deletes it.
    TempDir dir;
    NotificationCenter center;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    GXMappingList list{defaults, center, nullptr, this};
    QWidget window;
    QPushButton* trigger = new QPushButton(&window);
    std::vector<Error> errors;
    int restored = 0;
    std::shared_ptr<QtSheetPresenter> presenter = std::make_shared<QtSheetPresenter>(&window);
    SheetQueue sheets{presenter};
    std::shared_ptr<MappingsUi> ui;

    // The presenter and the queue refer to each other, so the queue is built with the presenter
    // first and then handed back here, before any sheet can be asked for.
    UiRig() {
        presenter->setQueue(&sheets);
        MappingsUiServices services;
        services.list = &list;
        services.window = &window;
        services.trigger = trigger;
        services.center = &center;
        services.sheets = &sheets;
        services.restoreToForeground = [this] { ++restored; };
        services.presentError = [this](const Error& e) { errors.push_back(e); };
        ui = MappingsUi::create(std::move(services));
    }
    // Writes a mapping file and returns its path as raw bytes, the form openFiles takes. A failed
    // write aborts the run, because a later check would otherwise blame the code under test.
    QByteArray file(const std::string& name, const std::string& mapping) {
        const auto path = dir.path() / name;
        if (!GXMapping(mapping).writeToURL(path)) std::abort();
        return QByteArray::fromStdString(path.string());
    }
    // Menus also hold plain actions such as Import and Quit. Only entries of the mapping item type
    // count here, so the result is the list's names in menu order.
    QStringList mappingTitles(QMenu& menu) {
        QStringList titles;
        for (QAction* a : menu.actions())
            if (qobject_cast<GXMappingMenuItem*>(a)) titles << a->text();
        return titles;
    }
};

}  // namespace

class MappingsUiTest : public QObject {
    Q_OBJECT
private slots:
    // A name in Latin-1 ("café") is no UTF-8: its bytes reach the open call as they are.
    void aFileNameThatIsNotTextIsOpened() {
        UiRig rig;
        // The full stop ends the hex escape, so the name holds the single byte E9. Turning the
        // path into text and back could replace that byte and miss the file.
        rig.ui->openFiles({rig.file("caf\xe9.garvish", "Cafe")});
        QCOMPARE(rig.list.mappings().size(), std::size_t(2));
        QCOMPARE(rig.list.mappings()[1]->name(), std::string("Cafe"));
    }

    // A thousand files handed over at once: one save of the list, one announcement, and the
    // last one read is in effect.
    void aThousandFilesAreOneChangeOfTheList() {
        UiRig rig;
        QList<QByteArray> files;
        for (int i = 0; i < 1000; ++i)
            files << rig.file("m" + std::to_string(i) + ".garvish", "M" + std::to_string(i));
        // Recording and counting start only after the rig is built and the files are written, so
        // that setup adds nothing to either figure.
        NotificationRecorder seen(rig.center, kMappingListChangedNotification);
        const int writes = rig.defaults->writeCount();
        rig.ui->openFiles(files);
        QCOMPARE(rig.list.mappings().size(), std::size_t(1001));
        // The list once, and the position of the mapping in effect once: not once per file.
        QCOMPARE(rig.defaults->writeCount() - writes, 2);
        QCOMPARE(seen.notifications().size(), std::size_t(1));
        QCOMPARE(rig.list.currentMapping()->name(), std::string("M999"));
    }

    void openedFilesComeInOneAfterAnotherAndTheLastIsInEffect() {
        UiRig rig;
        // This path is never written, so opening it fails between two files that succeed.
        const QByteArray bad = QByteArray::fromStdString((rig.dir.path() / "bad.garvish").string());
        rig.ui->openFiles({rig.file("a.garvish", "Alpha"), bad, rig.file("b.garvish", "Beta")});
        QCOMPARE(rig.list.mappings().size(), std::size_t(3));
        QCOMPARE(rig.list.mappings()[1]->name(), std::string("Alpha"));
        QCOMPARE(rig.list.mappings()[2]->name(), std::string("Beta"));
        QCOMPARE(rig.list.currentMapping()->name(), std::string("Beta"));
        // One restore for each of the three files, the missing one included, but only one error.
        QCOMPARE(rig.restored, 3);
        QCOMPARE(rig.errors.size(), std::size_t(1));
        QVERIFY(rig.errors[0].localizedDescription.find("bad.garvish") != std::string::npos);
        QCOMPARE(rig.trigger->text(), QStringLiteral("Beta"));
    }

    void menusAreFilledAtOnceAndFollowTheList() {
        UiRig rig;
        QMenu window;
        window.addAction(QStringLiteral("Import"));
        QMenu tray;
        tray.addAction(QStringLiteral("Show"));
        QAction* quit = tray.addAction(QStringLiteral("Quit"));
        // Both menus have one action at index 0 and get their mappings from position 1. After
        // "Racing" is added, "(default)" is at 1 and "Racing" at 2 in each, and Quit has been
        // pushed along to stay last.
        rig.ui->addMappingMenu(&window, 1, true);
        rig.ui->addMappingMenu(&tray, 1, false);
        QCOMPARE(rig.mappingTitles(window), QStringList{"(default)"});
        rig.list.addMapping(std::make_shared<GXMapping>("Racing"));
        QCOMPARE(rig.mappingTitles(window), (QStringList{"(default)", "Racing"}));
        QCOMPARE(rig.mappingTitles(tray), (QStringList{"(default)", "Racing"}));
        QCOMPARE(tray.actions().last(), quit);
        // Choosing in a menu makes the mapping current; the other menu's mark follows.
        window.actions()[2]->trigger();
        QCOMPARE(rig.list.currentMapping()->name(), std::string("Racing"));
        QVERIFY(tray.actions()[2]->isChecked());
        QVERIFY(!tray.actions()[1]->isChecked());
    }

    void theOverflowItemBringsTheWindowAndOpensTheList() {
        UiRig rig;
        rig.window.show();
        rig.ui->mappingListShouldOpen();
        QCOMPARE(rig.restored, 1);
        QVERIFY(rig.ui->view().mappingListPopover()->isVisible());
        QVERIFY(rig.trigger->isDown());
    }
};

}  // namespace garvish::test

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the test's meta-object code would not be linked in.
QTEST_MAIN(garvish::test::MappingsUiTest)
#include "mappings_ui_test.moc"
