/*
 * Drives the import and export dialogs through a real window and checks the list of mappings, the
 * stored defaults and the files written. An import runs from the file dialog, or straight from
 * applicationOpenFile, through the import object, which adds or merges the mapping, asks about a
 * conflict or reports an error. Error sheets and the conflict alert go through one queue on the
 * window, so only one is on screen and the next appears from the event loop. That is why some
 * checks wait while others look at once.
 */
#include "ui_mappings/mapping_file_dialogs.h"

#include <unistd.h>

#include <QLineEdit>
#include <QtTest>
#include <fstream>

#include "mappings_rig.h"

namespace garvish::test {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

const fs::path kFixtures = fs::path(GARVISH_SOURCE_DIR) / "tests/fixtures/mappings";

// The rig with its errors shown through the window's sheet queue and the two dialogs, Qt's
// own.
struct DialogsRig : MappingsRig {
    std::unique_ptr<MappingFileDialogs> dialogs;

    explicit DialogsRig(const Names& names = {"Racing", "Flying"}) : MappingsRig(names) {
        errorSink = [this](const Error& e) { sheets->presentErrorSheet(e); };
        // The callback is asked for the current mapping when it is needed, so the dialogs follow
        // later changes of the selection.
        dialogs = std::make_unique<MappingFileDialogs>(&window, *import,
                                                       [this] { return list.currentMapping(); });
        // A native dialog would be out of the tests' reach: they pick files, read the name field
        // and accept through Qt's own widgets.
        dialogs->setUseNativeDialogs(false);
        window.show();
    }

    // Opens the import dialog and picks `file` in it.
    void importThroughTheDialog(const fs::path& file) {
        dialogs->importMappingClicked();
        QFileDialog* dialog = dialogs->fileDialog();
        QVERIFY(dialog);
        dialog->selectFile(QString::fromStdString(file.string()));
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // cast still runs the file dialog's own handling of the chosen file.
        static_cast<QDialog*>(dialog)->accept();
    }
    // Closes the error sheet on screen, if any (the next one comes from the event loop);
    // answers its text.
    QString closeErrorSheet() {
        // There may be none: the wait ends either way.
        (void)QTest::qWaitFor([this] { return presenter->errorSheet() != nullptr; }, 1000);
        // The presenter is asked again after the wait, because sheets come and go while the event
        // loop runs.
        QMessageBox* sheet = presenter->errorSheet();
        if (!sheet) return {};
        // The text is copied before the click, since answering the sheet closes it and the box may
        // not outlive that.
        const QString text = sheet->text();
        sheet->button(QMessageBox::Ok)->click();
        return text;
    }
};

// The message boxes on screen over the rig's window: one sheet at a time.
int visibleBoxes(DialogsRig& rig) {
    // Counts boxes by visibility because an answered box can remain a child of the window for a
    // while after it has closed.
    int visible = 0;
    for (const QMessageBox* box : rig.window.findChildren<QMessageBox*>())
        visible += box->isVisible() ? 1 : 0;
    return visible;
}

}  // namespace

// Each test builds its own rig, so lists, defaults and sheets do not carry over from one test or
// data row to the next.
class MappingFileDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void theImportDialogIsANonBlockingSheetForMappingFiles() {
        DialogsRig rig;
        rig.dialogs->importMappingClicked();
        QFileDialog* dialog = rig.dialogs->fileDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->parentWidget(), &rig.window);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dialog->nameFilters().join(' ').contains(QStringLiteral("*.garvish *.json *.txt")));
        QVERIFY(!dialog->accessibleName().isEmpty());
        // Leaving the dialog without a choice must not touch the list.
        dialog->reject();
        QCOMPARE(rig.names(), (Names{"(default)", "Racing", "Flying"}));
    }

    void aNewMappingIsAppendedAndNotMadeCurrent_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("garvish") << "New.garvish";
        QTest::newRow("json") << "New.json";
        QTest::newRow("txt") << "New.txt";
    }
    void aNewMappingIsAppendedAndNotMadeCurrent() {
        QFETCH(QString, file);
        DialogsRig rig;
        const auto path = rig.mappingFile(file.toStdString(), "New");
        rig.importThroughTheDialog(path);
        QCOMPARE(rig.names(), (Names{"(default)", "Racing", "Flying", "New"}));
        // The import adds the mapping at the end but leaves the selection on the default one.
        QCOMPARE(rig.current(), std::string("(default)"));
        QVERIFY(rig.errors.empty());
    }

    // The columns are the button to click, the number of mappings afterwards, the key bound in the
    // older "Racing" and the name of the current mapping. Merging keeps 3 mappings and takes key 2
    // from the file; cancelling keeps 3 and key 1; importing as new makes 4 and leaves key 1 in
    // the older one.
    void aConflictAsksWithThreeButtonsInOrder_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("boundKey");
        QTest::addColumn<QString>("current");
        QTest::newRow("import and merge") << 0 << 3 << 2 << "Racing";
        QTest::newRow("cancel import") << 1 << 3 << 1 << "(default)";
        QTest::newRow("import new mapping") << 2 << 4 << 1 << "Racing";
    }
    void aConflictAsksWithThreeButtonsInOrder() {
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(int, boundKey);
        QFETCH(QString, current);
        DialogsRig rig;
        // Binds the button to key 1 so that the file's key 2 contradicts it. Without this binding
        // there is no conflict, and the file would be merged without the alert.
        rig.list.mappingForKey("Racing")->mergeEntriesFrom(
            MappingsRig::keyMapping("Racing", 1).get());
        // Taken after the setup and before the import, so that any difference found later comes
        // from the import.
        const auto before = rig.defaults->all();
        rig.importThroughTheDialog(rig.keyFile("Racing.garvish", "Racing", 2));
        QMessageBox* alert = rig.importWindow->conflictAlert();
        QVERIFY(alert);
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        // This program installs no translations, so the alert shows the keys themselves, with the
        // mapping's name already filled into the second one.
        QCOMPARE(alert->text(), QStringLiteral("import conflict prompt"));
        QCOMPARE(alert->informativeText(), QStringLiteral("import conflict in Racing"));
        QStringList titles;
        for (QAbstractButton* b : alert->buttons()) titles << b->text();
        // The order matters because the tests click buttons by their position.
        QCOMPARE(titles, (QStringList{"import and merge", "cancel import", "import new mapping"}));
        alert->buttons().at(position)->click();
        QCOMPARE(int(rig.list.mappings().size()), count);
        QCOMPARE(QString::fromStdString(rig.current()), current);
        // After "import new mapping" two mappings bear this name. The lookup finds the older one
        // at position 1, which is why key 1 is expected there although the new one holds key 2.
        const auto racing = rig.list.mappingForKey("Racing");
        const auto bound = racing->outputForUID("1118:721:1~Button 1")->serialize();
        QCOMPARE((*bound)["key"].get<int>(), boundKey);
        // Cancelling is compared against the whole of the defaults, so a stray write under another
        // key would be noticed too.
        if (position == 1) QCOMPARE(rig.defaults->all(), before);
        if (position == 2) {
            QCOMPARE(rig.names(), (Names{"(default)", "Racing", "Flying", "Racing"}));
            // Unlike a mapping imported without a conflict, the one added from the alert becomes
            // current, and its name is opened for editing so that it can be told apart from its
            // twin.
            QCOMPARE(rig.list.currentMapping(), rig.list.mappings()[3]);
            QVERIFY(rig.view->mappingList()->isEditing());
        }
        QVERIFY(!rig.importWindow->conflictAlert());
    }

    void escapeOnTheConflictAlertCancels() {
        DialogsRig rig;
        rig.list.mappingForKey("Racing")->mergeEntriesFrom(
            MappingsRig::keyMapping("Racing", 1).get());
        rig.importThroughTheDialog(rig.keyFile("Racing.garvish", "Racing", 2));
        QMessageBox* alert = rig.importWindow->conflictAlert();
        QVERIFY(alert);
        // Escape has to count as the cancel button, although that button stands in the middle.
        QTest::keyClick(alert, Qt::Key_Escape);
        QCOMPARE(rig.names(), (Names{"(default)", "Racing", "Flying"}));
        QVERIFY(!rig.importWindow->conflictAlert());
    }

    void anAgreeingMappingIsMergedWithoutAQuestion() {
        DialogsRig rig;
        // "Racing" has no binding for this button yet, so key 3 contradicts nothing and is simply
        // added.
        rig.importThroughTheDialog(rig.keyFile("Racing.garvish", "Racing", 3));
        QVERIFY(!rig.importWindow->conflictAlert());
        QCOMPARE(rig.names(), (Names{"(default)", "Racing", "Flying"}));
        QVERIFY(rig.list.mappingForKey("Racing")->outputForUID("1118:721:1~Button 1"));
    }

    // The fixtures are given as full paths. The four other rows are bare names: the test makes the
    // folder, the huge file and the locked one in the rig's directory, and leaves the missing one
    // out.
    void badFilesGiveOneErrorNamingTheFileAndChangeNothing_data() {
        QTest::addColumn<QString>("file");
        for (const char* fixture :
             {"truncated.garvish", "latin1-name.garvish", "numeric-name.garvish",
              "top-level-array.garvish", "number-overflow.garvish", "utf16.garvish",
              "lone-string.garvish", "no-name.garvish", "entries-array.garvish"})
            QTest::newRow(fixture) << QString::fromStdString((kFixtures / fixture).string());
        QTest::newRow("missing") << "missing.garvish";
        QTest::newRow("a folder") << "folder.garvish";
        QTest::newRow("5 MB") << "huge.garvish";
        QTest::newRow("no read permission") << "locked.garvish";
    }
    void badFilesGiveOneErrorNamingTheFileAndChangeNothing() {
        QFETCH(QString, file);
        DialogsRig rig;
        fs::path path = file.toStdString();
        // This tells the two kinds of row apart: a fixture's path is left alone, and a bare name
        // is placed in the rig's temporary directory.
        if (!path.is_absolute()) path = rig.dir.path() / path;
        if (file == "folder.garvish") fs::create_directory(path);
        if (file == "huge.garvish") {
            // The text is well-formed JSON with a name and entries, so only its size can be the
            // reason for refusal: the padding alone is 5 << 20 = 5,242,880 bytes.
            std::ofstream out(path, std::ios::binary);
            out << "{\"name\": \"Huge\", \"entries\": {}, \"padding\": \""
                << std::string(5 << 20, 'x') << "\"}";
        }
        if (file == "locked.garvish") {
            // Root can read a file whatever its permission bits say, so the import would succeed
            // and the row would test nothing.
            if (::geteuid() == 0) QSKIP("permissions do not hold back root");
            // The file is written as a good mapping first; taking the permissions away is then its
            // only defect.
            rig.mappingFile("locked.garvish", "Locked");
            fs::permissions(path, fs::perms::none);
        }
        const auto before = rig.defaults->all();
        const Names names = rig.names();
        const QString fileName = QString::fromStdString(path.filename().string());
        // The open dialog picks only files that are there (it opens a folder instead).
        if (fs::is_regular_file(path)) {
            // The first of two ways in. The missing file and the folder skip it and are tried only
            // through applicationOpenFile below.
            rig.importThroughTheDialog(path);
            QCOMPARE(rig.errors.size(), std::size_t(1));
            // Closing the sheet also clears the window for the second attempt, whose error would
            // otherwise have to wait behind this one.
            const QString shown = rig.closeErrorSheet();
            QVERIFY2(shown.contains(fileName), qPrintable(shown));
            QCOMPARE(rig.names(), names);
            QCOMPARE(rig.defaults->all(), before);
            QVERIFY(!rig.importWindow->conflictAlert());
            // Emptied so that the count of one below belongs to the second attempt alone.
            rig.errors.clear();
        }
        // Opened from the file manager: one error, nothing else.
        QVERIFY(!rig.import->applicationOpenFile(path));
        // The failed open answers false and reports exactly once, whichever stage of reading
        // refused the file.
        QCOMPARE(rig.errors.size(), std::size_t(1));
        const QString shown = rig.closeErrorSheet();
        QVERIFY2(shown.contains(fileName), qPrintable(shown));
        QCOMPARE(rig.names(), names);
        QCOMPARE(rig.defaults->all(), before);
    }

    void errorsWaitForTheOpenDialogAndComeOneAtATime() {
        DialogsRig rig;
        rig.dialogs->importMappingClicked();
        // Neither this file nor "two.garvish" exists, so each call produces one error.
        rig.import->applicationOpenFile(rig.dir.path() / "one.garvish");
        QVERIFY(!rig.presenter->errorSheet());  // the dialog is attached: the error waits
        rig.dialogs->fileDialog()->reject();
        // The second error arrives when the dialog has gone but the first error has not been
        // answered, so it has to line up behind it.
        rig.import->applicationOpenFile(rig.dir.path() / "two.garvish");
        // The errors come out in the order they were raised.
        QVERIFY(rig.closeErrorSheet().contains(QStringLiteral("one.garvish")));
        QVERIFY(rig.closeErrorSheet().contains(QStringLiteral("two.garvish")));
        QVERIFY(!rig.presenter->errorSheet());
    }

    // The window's sheets take turns whoever asks for them: an error that comes while the
    // conflict alert is up is shown once the alert is answered.
    void anErrorDuringTheConflictAlertIsShownAfterIt() {
        DialogsRig rig;
        rig.list.mappingForKey("Racing")->mergeEntriesFrom(
            MappingsRig::keyMapping("Racing", 1).get());
        rig.importThroughTheDialog(rig.keyFile("Racing.garvish", "Racing", 2));
        QMessageBox* alert = rig.importWindow->conflictAlert();
        QVERIFY(alert);
        QVERIFY(!rig.import->applicationOpenFile(rig.dir.path() / "missing.garvish"));
        // The error is recorded at once, although its sheet is held back.
        QCOMPARE(rig.errors.size(), std::size_t(1));
        QVERIFY(!rig.presenter->errorSheet());
        // Only sheets that are waiting are counted; the alert on screen is not.
        QCOMPARE(rig.sheets->waitingCount(), std::size_t(1));
        QCOMPARE(rig.importWindow->conflictAlert(), alert);
        QVERIFY(alert->isVisible());

        alert->buttons().at(0)->click();  // import and merge
        QVERIFY(!rig.importWindow->conflictAlert());
        // The queue moves on from the event loop, so the error sheet may not be there yet when the
        // click returns.
        QTRY_VERIFY(rig.presenter->errorSheet());
        QCOMPARE(visibleBoxes(rig), 1);
        QVERIFY(rig.closeErrorSheet().contains(QStringLiteral("missing.garvish")));
        // The answer was carried out, not lost to the error.
        const auto bound = rig.list.mappingForKey("Racing")->outputForUID("1118:721:1~Button 1");
        QVERIFY(bound);
        const auto serialized = bound->serialize();
        // Key 2 came from the file and replaced key 1, so the merge chosen in the alert took
        // place.
        QCOMPARE((*serialized)["key"].get<int>(), 2);
        QTRY_VERIFY(!rig.sheets->isShowingSheet());
    }

    // And a conflict alert that comes while an error sheet is up waits for it.
    void aConflictAlertWaitsForTheErrorSheetOnScreen() {
        DialogsRig rig;
        rig.list.mappingForKey("Racing")->mergeEntriesFrom(
            MappingsRig::keyMapping("Racing", 1).get());
        QVERIFY(!rig.import->applicationOpenFile(rig.dir.path() / "missing.garvish"));
        QVERIFY(rig.presenter->errorSheet());
        // The call answers true although the question has not been put to the user yet: the file
        // was readable, and the decision is still open.
        QVERIFY(rig.import->applicationOpenFile(rig.keyFile("Racing.garvish", "Racing", 2)));
        QVERIFY(!rig.importWindow->conflictAlert());
        QCOMPARE(rig.sheets->waitingCount(), std::size_t(1));

        QVERIFY(rig.closeErrorSheet().contains(QStringLiteral("missing.garvish")));
        // Closing the error lets the queue go on, but the alert appears only once events have run.
        QTRY_VERIFY(rig.importWindow->conflictAlert());
        QMessageBox* alert = rig.importWindow->conflictAlert();
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QCOMPARE(visibleBoxes(rig), 1);
        alert->buttons().at(2)->click();  // import new mapping
        QCOMPARE(rig.names(), (Names{"(default)", "Racing", "Flying", "Racing"}));
    }

    // Characters that cannot stand in a file name turn into underscores, so "a/b:c" gives "a_b_c".
    // A leading dot gets an underscore before it, which keeps the file from being hidden, and a
    // name of nothing but spaces becomes a single underscore.
    void exportProposesASafeNameAndWritesTheMappingOfTheClick_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "Racing"
                               << "Racing.garvish";
        QTest::newRow("path characters") << "a/b:c"
                                         << "a_b_c.garvish";
        QTest::newRow("hidden") << ".hidden"
                                << "_.hidden.garvish";
        QTest::newRow("spaces") << "   "
                                << "_.garvish";
    }
    void exportProposesASafeNameAndWritesTheMappingOfTheClick() {
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        DialogsRig rig({name.toStdString(), "Other"});
        // Position 0 is the default mapping, so the one named by the data row is at 1 and "Other"
        // is at 2.
        rig.list.activateMapping(rig.list.mappings()[1]);
        rig.dialogs->exportMappingClicked();
        QFileDialog* dialog = rig.dialogs->fileDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // This is the object name Qt gives the name field in its own file dialog; a native dialog
        // has no such child.
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameField);
        QCOMPARE(nameField->text(), proposed);
        // What is written is the mapping in effect at the click.
        rig.list.activateMapping(rig.list.mappings()[2]);
        // The path is given without an ending, and the file is read back as "exported.garvish", so
        // the dialog has to add the suffix.
        const fs::path target = rig.dir.path() / "exported";
        dialog->selectFile(QString::fromStdString(target.string()));
        static_cast<QDialog*>(dialog)->accept();
        const auto read = GXMapping::mappingWithContentsOfURL(rig.dir.path() / "exported.garvish");
        QVERIFY(read);
        // The name inside the file is the original one: only the proposed file name was changed,
        // not the mapping. It also shows that "Other", activated after the click, was not written.
        QCOMPARE((*read)->name(), name.toStdString());
        QVERIFY(rig.errors.empty());
    }

    void aFailedExportSaysWhyAndLeavesNoFile() {
        DialogsRig rig;
        const fs::path folder = rig.dir.path() / "target";
        fs::create_directory(folder);
        // A folder where the file should go cannot be replaced by it.
        fs::create_directory(folder / "Racing.garvish");
        rig.list.activateMapping(rig.list.mappingForKey("Racing"));
        // What the save dialog's answer runs, with a path where a folder is in the way.
        rig.import->exportMapping(*rig.list.currentMapping(), folder / "Racing.garvish");
        QVERIFY(!rig.errors.empty());
        QVERIFY(!rig.closeErrorSheet().isEmpty());
        // The folder is listed after the failure to show that no partly written or temporary file
        // stays beside the obstacle, and that the obstacle is still a folder.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        QCOMPARE(left, (std::vector<std::string>{"Racing.garvish"}));
        QVERIFY(fs::is_directory(folder / "Racing.garvish"));
    }
};

}  // namespace garvish::test

// The test class is declared in this source file, so the moc output has to be included below for
// its slots to be found.
QTEST_MAIN(garvish::test::MappingFileDialogsTest)
#include "mapping_file_dialogs_test.moc"
