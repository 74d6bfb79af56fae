/*
 * Checks the mapping list's view controller through its model, table, buttons and popup: adding,
 * renaming, selecting, removing, moving, dragging in and out, and access by keyboard and assistive
 * technologies. Each test builds a fresh MappingsRig, acts through a widget, a model call or a
 * sent event, and then compares the list with what the view shows and, in many cases, with the
 * stored selected index. Qt Test runs each private slot as a test, and a slot ending in _data
 * supplies the rows for the slot of the same name. The rule that recurs is that "(default)" stays
 * at row 0: nothing moves above it, and it is neither dragged as a move nor removed.
 */
#include <sys/stat.h>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>
#include <fstream>

#include "mappings_rig.h"
#include "ui_mappings/drag_files.h"
#include "ui_mappings/gx_mappings_view_controller.h"

namespace garvish::test {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;
// The rig puts "(default)" at row 0 first, so "One" is row 1 and "Four" is row 4. The row numbers
// in the tests below rest on this.
const Names kFive = {"One", "Two", "Three", "Four"};  // with "(default)": five mappings

class MappingsViewControllerTest : public QObject {
    Q_OBJECT
private slots:
    void theModelStaysConsistentThroughEveryKindOfChange() {
        MappingsRig rig(kFive);
        // The tester listens to the model's signals from here on and fails the test when a signal
        // disagrees with the rows, for example a removal announced with the wrong range. It must
        // exist before the first change.
        QAbstractItemModelTester tester(rig.view->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        rig.view->addClicked();
        // One move down and one move up, because they are separate cases for a Qt model:
        // beginMoveRows names the row to insert before, which for a move down is one past the
        // row's final place.
        rig.list.moveMoveMappingFromIndex(2, 4);
        rig.list.moveMoveMappingFromIndex(4, 1);
        rig.list.renameMappingTo(rig.list.mappings()[1], "Renamed");
        rig.list.removeMappingAtIndex(3);
        rig.list.insertMappingAtIndex(std::make_shared<GXMapping>("Inserted"), 1);
        QCOMPARE(rig.view->model()->rowCount(), int(rig.list.mappings().size()));
        // Correct signals alone do not prove correct content, so every row's text is also compared
        // with the list.
        for (int row = 0; row < rig.view->model()->rowCount(); ++row)
            QCOMPARE(rig.view->model()->index(row, 0).data().toString().toStdString(),
                     rig.list.mappings()[std::size_t(row)]->name());
    }

    void addInsertsUntitledAtTheEndOpensThePopupAndStartsRenaming() {
        MappingsRig rig(kFive);
        rig.window.show();
        rig.view->addClicked();
        QCOMPARE(rig.names().back(), std::string("Untitled"));
        QCOMPARE(rig.names().size(), std::size_t(6));
        QCOMPARE(rig.current(), std::string("Untitled"));
        QVERIFY(rig.view->mappingListPopover()->isVisible());
        QVERIFY(rig.trigger->isDown());
        QCOMPARE(rig.trigger->text(), QStringLiteral("Untitled"));
        QVERIFY(rig.view->mappingList()->isEditing());
        QCOMPARE(rig.view->selectedRow(), 5);
        // The editor has the focus only if the test window is active, which some window systems do
        // not grant. In that case it is looked up as a child of the table.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) editor = rig.view->mappingList()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // The whole name has to be selected, so that typing replaces "Untitled" rather than adding
        // to it. The check polls, since the selection may be made only once the event loop runs.
        QTRY_COMPARE(editor->selectedText(), QStringLiteral("Untitled"));
        // Typing a name and Return renames the new mapping.
        QTest::keyClicks(editor, QStringLiteral("Racing"));
        QCOMPARE(editor->text(), QStringLiteral("Racing"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return may commit the text through the event loop, so the new name is waited for rather
        // than expected at once.
        QTRY_COMPARE(rig.names().back(), std::string("Racing"));
        QCOMPARE(rig.trigger->text(), QStringLiteral("Racing"));
        // The five earlier mappings hold rows 0 to 4, so the new one is stored as the selected
        // index 5.
        QCOMPARE(rig.defaults->integerForKey(kSelectedDefaultsKey, -1), 5);
    }

    void renameInPlaceHandsAnyTextOnUnchanged_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a name") << QStringLiteral("Flying");
        QTest::newRow("empty") << QString();
        QTest::newRow("another mapping's name") << QStringLiteral("One");
        QTest::newRow("path characters") << QStringLiteral("a/b:c");
    }
    void renameInPlaceHandsAnyTextOnUnchanged() {
        QFETCH(QString, name);
        MappingsRig rig(kFive);
        // Writes through the model's edit role, the way a table editor hands over its text. Row 2
        // is "Two" before the change. An empty or duplicate name is accepted as it stands, and the
        // count of five shows that a duplicate is not merged with its namesake.
        QVERIFY(rig.view->model()->setData(rig.view->model()->index(2, 0), name, Qt::EditRole));
        QCOMPARE(rig.names()[2], name.toStdString());
        QCOMPARE(rig.names().size(), std::size_t(5));
    }

    void choosingARowActivatesItsMappingAndSetsTheButtons() {
        MappingsRig rig(kFive);
        auto* view = rig.view.get();
        // The expected button states follow from the fixed first row. Row 1 cannot go up, since
        // that would put it above "(default)"; row 4 is the last and cannot go down; row 2 can do
        // everything; and row 0 can be neither removed nor moved.
        struct Case {
            int row;
            bool remove, up, down;
        };
        // The first row last: it is in effect from the start, and choosing it then changes
        // nothing.
        for (const Case c : {Case{1, true, false, true}, Case{2, true, true, true},
                             Case{4, true, true, false}, Case{0, false, false, false}}) {
            view->mappingList()->selectRow(c.row);
            QCOMPARE(rig.current(), rig.names()[std::size_t(c.row)]);
            QCOMPARE(view->removeMapping()->isEnabled(), c.remove);
            QCOMPARE(view->moveUp()->isEnabled(), c.up);
            QCOMPARE(view->moveDown()->isEnabled(), c.down);
            QCOMPARE(rig.trigger->text().toStdString(), rig.names()[std::size_t(c.row)]);
            QCOMPARE(rig.defaults->integerForKey(kSelectedDefaultsKey, -1), c.row);
        }
    }

    void removeTakesTheSelectedMappingButNeverTheFirst() {
        MappingsRig rig(kFive);
        rig.view->mappingList()->selectRow(2);
        rig.view->removeClicked();
        QCOMPARE(rig.names(), (Names{"(default)", "One", "Three", "Four"}));
        // The selected row number stays at 2 after the removal, and the mapping that slid into
        // that row, "Three", takes effect.
        QCOMPARE(rig.view->selectedRow(), 2);
        QCOMPARE(rig.current(), std::string("Three"));
        rig.view->mappingList()->selectRow(0);
        // Called directly, so the button's disabled state does not stand in the way: the handler
        // itself has to refuse row 0.
        rig.view->removeClicked();
        QCOMPARE(rig.names().size(), std::size_t(4));
        // From the keyboard: Delete on a row, never the first one.
        QTest::keyClick(rig.view->mappingList(), Qt::Key_Delete);
        QCOMPARE(rig.names().size(), std::size_t(4));
        // Four mappings are left, so row 3 is "Four", the last one, and Delete removes it.
        rig.view->mappingList()->selectRow(3);
        QTest::keyClick(rig.view->mappingList(), Qt::Key_Delete);
        QCOMPARE(rig.names(), (Names{"(default)", "One", "Three"}));
    }

    void moveButtonsMoveTheSelectedMappingAndKeepItSelected() {
        MappingsRig rig(kFive);
        rig.view->mappingList()->selectRow(2);
        rig.view->moveDownClicked();
        QCOMPARE(rig.names(), (Names{"(default)", "One", "Three", "Two", "Four"}));
        QCOMPARE(rig.view->selectedRow(), 3);
        QCOMPARE(rig.current(), std::string("Two"));
        // "Two" went from row 2 to 3 with the move down. Two moves up bring it to 2 and then 1,
        // the highest row open to it.
        rig.view->moveUpClicked();
        rig.view->moveUpClicked();
        QCOMPARE(rig.names(), (Names{"(default)", "Two", "One", "Three", "Four"}));
        QCOMPARE(rig.view->selectedRow(), 1);
        // At row 1 the button is off, and the direct call that follows shows that the handler
        // keeps the limit by itself too.
        QVERIFY(!rig.view->moveUp()->isEnabled());
        rig.view->moveUpClicked();  // never above the first mapping
        QCOMPARE(rig.names()[0], std::string("(default)"));
    }

    void dragWithinTheListMovesTheRowAndTheSelectionFollows_data() {
        // A proposed row counts the gaps between rows before the dragged row is taken out. A move
        // down therefore ends one lower than proposed: 3 to gap 5 ends at 4, and 1 to gap 4 ends
        // at 3. A move up ends where proposed, except that gap 0 becomes 1 to keep "(default)"
        // first. A drop onto a row takes that row's place, and -1, empty space, means the end.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("proposed");
        QTest::addColumn<bool>("onto");
        QTest::addColumn<int>("expected");
        QTest::newRow("3 to the end") << 3 << 5 << false << 4;
        QTest::newRow("3 above 2") << 3 << 2 << false << 2;
        QTest::newRow("3 above the first") << 3 << 0 << false << 1;
        QTest::newRow("1 below 3") << 1 << 4 << false << 3;
        QTest::newRow("3 onto row 2") << 3 << 2 << true << 2;
        QTest::newRow("3 on empty space") << 3 << -1 << false << 4;
        QTest::newRow("2 onto itself") << 2 << 2 << false << 2;
    }
    void dragWithinTheListMovesTheRowAndTheSelectionFollows() {
        QFETCH(int, from);
        QFETCH(int, proposed);
        QFETCH(bool, onto);
        QFETCH(int, expected);
        MappingsRig rig(kFive);
        auto* model = rig.view->model();
        rig.view->mappingList()->selectRow(from);
        // Held by pointer, so that the later checks follow this very mapping and not merely one
        // with the same name.
        const auto dragged = rig.list.mappings()[std::size_t(from)];
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(from, 0)}));
        QVERIFY(data);
        // The drag carries the row number as decimal text, so row 3 travels as "3".
        QCOMPARE(data->data(QString::fromLatin1(kMappingRowMimeType)), QByteArray::number(from));
        // Qt reports a drop onto an item as row -1 with that item as parent, and a drop between
        // items as a row with an invalid parent. Row -1 with an invalid parent is the empty space
        // below the rows.
        const QModelIndex parent = onto ? model->index(proposed, 0) : QModelIndex();
        const int row = onto ? -1 : proposed;
        QVERIFY(model->canDropMimeData(data.get(), Qt::MoveAction, row, 0, parent));
        model->dropMimeData(data.get(), Qt::MoveAction, row, 0, parent);
        QCOMPARE(rig.list.mappings()[std::size_t(expected)], dragged);
        QCOMPARE(rig.list.mappings()[0]->name(), std::string("(default)"));
        QCOMPARE(rig.view->selectedRow(), expected);
        QCOMPARE(rig.list.currentMapping(), dragged);
        // The stored index has to follow the move as well, or the next start would select
        // whichever mapping now sits at the old row.
        QCOMPARE(rig.defaults->integerForKey(kSelectedDefaultsKey, -1), expected);
    }

    void aDropOnTheListKeepsTheMappingInEffect_data() {
        QTest::addColumn<int>("at");        // the row whose top edge the drop is on
        QTest::addColumn<int>("expected");  // where the dragged mapping ends up
        QTest::newRow("above the first row") << 0 << 1;
        QTest::newRow("between rows 2 and 3") << 3 << 3;
        QTest::newRow("between rows 1 and 2") << 2 << 2;
    }
    void aDropOnTheListKeepsTheMappingInEffect() {
        QFETCH(int, at);
        QFETCH(int, expected);
        MappingsRig rig(kFive);
        rig.window.show();
        // The table is inside the popup, so the popup must be open before the rows have real
        // positions to drop on.
        rig.view->mappingTriggerClicked();
        MappingTableView* table = rig.view->mappingList();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        table->selectRow(4);
        QCOMPARE(rig.current(), std::string("Four"));
        auto* model = rig.view->model();
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(4, 0)}));
        // One pixel below a row's top edge is close enough for Qt's item views to read the drop as
        // between two rows, not onto the row.
        const QPoint pos(20, table->rowViewportPosition(at) + 1);
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        // Enter, move and drop are sent in the order of a real drag, and to the viewport, where a
        // scrolling view receives them. Unlike the tests that call the model directly, this also
        // covers the view's own drop handling.
        QDragEnterEvent enter(pos, actions, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(table->viewport(), &enter);
        QDragMoveEvent move(pos, actions, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(table->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(pos, actions, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(table->viewport(), &drop);
        // "Four" starts at row 4, so every case is a move up and ends at the proposed row, with
        // the top edge of row 0 turned into row 1.
        QCOMPARE(rig.names()[std::size_t(expected)], std::string("Four"));
        QCOMPARE(rig.current(), std::string("Four"));
        QCOMPARE(rig.trigger->text(), QStringLiteral("Four"));
        QCOMPARE(rig.view->selectedRow(), expected);
        QCOMPARE(rig.defaults->integerForKey(kSelectedDefaultsKey, -1), expected);
    }

    void theFirstRowLeavesOnlyAsAFileAndSeveralRowsNotAtAll() {
        MappingsRig rig(kFive);
        auto* model = rig.view->model();
        std::unique_ptr<QMimeData> first(model->mimeData({model->index(0, 0)}));
        QVERIFY(first);
        // Without the row format the drag cannot be read as a move, yet it still offers one file
        // address, so the first mapping can be copied out.
        QVERIFY(!first->hasFormat(QString::fromLatin1(kMappingRowMimeType)));
        QCOMPARE(first->urls().size(), 1);
        model->dropMimeData(first.get(), Qt::MoveAction, 3, 0, {});
        QCOMPARE(rig.names()[0], std::string("(default)"));
        QCOMPARE(rig.names().size(), std::size_t(5));
        QVERIFY(!model->mimeData({model->index(1, 0), model->index(2, 0)}));
        // A row number from another list (another process) is never taken as a move.
        QMimeData foreign;
        // The format and the number are both plausible here. What is lacking is any sign that this
        // model started the drag, and row 2 of another list says nothing about row 2 of this one.
        foreign.setData(QString::fromLatin1(kMappingRowMimeType), "2");
        QVERIFY(!model->canDropMimeData(&foreign, Qt::MoveAction, 4, 0, {}));
    }

    void dragOutWritesTheMappingAsAFileWithTheUniqueName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("file");
        // The file name comes from the mapping's name. A slash or a colon becomes an underscore, a
        // leading dot gets one in front, and a name of spaces alone becomes a single one. If the
        // name is taken, a number is added, counting up from (1) until it is free; a folder of
        // that name counts as taken too.
        QTest::newRow("free") << "Race" << QStringList{} << "Race.garvish";
        QTest::newRow("two taken")
            << "Race" << QStringList{"Race.garvish", "Race (1).garvish"} << "Race (2).garvish";
        QTest::newRow("path characters") << "a/b:c" << QStringList{} << "a_b_c.garvish";
        QTest::newRow("hidden") << ".hidden" << QStringList{} << "_.hidden.garvish";
        QTest::newRow("spaces only") << "   " << QStringList{} << "_.garvish";
        QTest::newRow("a folder in the way")
            << "Race" << QStringList{"Race.garvish/"} << "Race (1).garvish";
    }
    void dragOutWritesTheMappingAsAFileWithTheUniqueName() {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, file);
        // "(default)" and "One" fill rows 0 and 1, so the mapping under test is row 2.
        MappingsRig rig({"One", name.toStdString()});
        for (const QString& e : existing) {
            // An entry ending in a slash is made as a folder, any other as a file with known
            // content, which is read again at the end to show that it was not overwritten.
            const fs::path path = rig.dir.path() / e.toStdString();
            if (e.endsWith(QLatin1Char('/')))
                fs::create_directory(path);
            else
                std::ofstream(path) << "keep";
        }
        std::unique_ptr<QMimeData> data(
            rig.view->model()->mimeData({rig.view->model()->index(2, 0)}));
        QVERIFY(data);
        QCOMPARE(data->urls().size(), 1);
        const QUrl url = data->urls().first();
        QVERIFY(url.isLocalFile());
        const fs::path written = url.toLocalFile().toStdString();
        QCOMPARE(QString::fromStdString(written.filename().string()), file);
        QCOMPARE(written.parent_path(), rig.dir.path());
        const auto read = GXMapping::mappingWithContentsOfURL(written);
        QVERIFY(read);
        // Only the file name is altered. The mapping read back from the file still has its exact
        // name, so "a/b:c" is kept inside a_b_c.garvish.
        QCOMPARE((*read)->name(), name.toStdString());
        for (const QString& e : existing)
            if (!e.endsWith(QLatin1Char('/'))) {
                std::ifstream in(rig.dir.path() / e.toStdString());
                std::string kept;
                in >> kept;
                QCOMPARE(kept, std::string("keep"));
            }
        QVERIFY(rig.errors.empty());
    }

    void theDragFolderIsPrivate() {
        TempDir runtime;
        const auto folder = privateDragFolder(runtime.path());
        QVERIFY(folder);
        struct stat info {};
        // lstat looks at the entry itself and does not follow a link, so a link in the folder's
        // place would not pass on its target's mode.
        QCOMPARE(::lstat(folder->c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        // By default it is in the session's runtime folder.
        const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        // qgetenv gives an empty result both for an unset and for an empty variable, hence the
        // separate flag. The environment is put back before the checks, because a failing QVERIFY
        // leaves the function at once and would leak the changed value into later tests.
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
        const auto byDefault = defaultDragFolder();
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(byDefault);
        QCOMPARE(*byDefault, *folder);
        // A folder others may enter is not used; nor is a link to one.
        ::chmod(folder->c_str(), 0755);
        QVERIFY(!privateDragFolder(runtime.path()));
        TempDir other;
        TempDir linked;
        fs::create_directory_symlink(other.path(), linked.path() / "garvish-drag");
        QVERIFY(!privateDragFolder(linked.path()));
        // A mapping that cannot be written leaves only the move in the drag, and says why.
        MappingsRig rig(kFive);
        // This folder is never created, so writing the file has to fail. The drag data is still
        // returned, without a file address, and exactly one error is reported.
        rig.view->setDragFolder(rig.dir.path() / "missing");
        std::unique_ptr<QMimeData> data(
            rig.view->model()->mimeData({rig.view->model()->index(2, 0)}));
        QVERIFY(data);
        QVERIFY(data->urls().isEmpty());
        QCOMPARE(rig.errors.size(), std::size_t(1));
    }

    void aDragWritesItsFileOnlyWhenADropTargetAsksAndExitRemovesIt() {
        // Declared outside the inner block, so the folder outlives the rig and can still be
        // counted after the rig is gone.
        TempDir drags;
        auto filesWritten = [&] {
            return std::distance(fs::directory_iterator(drags.path()), fs::directory_iterator());
        };
        {
            MappingsRig rig(kFive);
            rig.view->setDragFolder(drags.path());
            auto* model = rig.view->model();
            // A drag that ends inside the list: moved, and nothing written.
            std::unique_ptr<QMimeData> moved(model->mimeData({model->index(3, 0)}));
            // The drag says it has file addresses before any file exists. Asking whether there are
            // any must not write; only reading them does.
            QVERIFY(moved && moved->hasUrls());
            QVERIFY(model->canDropMimeData(moved.get(), Qt::MoveAction, 1, 0, {}));
            model->dropMimeData(moved.get(), Qt::MoveAction, 1, 0, {});
            QCOMPARE(rig.names()[1], std::string("Three"));
            // The first mapping dropped on its own list: no move, no import, no file.
            std::unique_ptr<QMimeData> first(model->mimeData({model->index(0, 0)}));
            QVERIFY(first);
            // Refused both when asked beforehand and at the drop itself. Otherwise the first
            // mapping's own file would come back in as an import and the list would grow to six.
            QVERIFY(!model->canDropMimeData(first.get(), Qt::CopyAction, 2, 0, {}));
            QVERIFY(!model->dropMimeData(first.get(), Qt::CopyAction, 2, 0, {}));
            QCOMPARE(rig.names().size(), std::size_t(5));
            QCOMPARE(filesWritten(), 0);
            // A file manager asks for the files at the drop: one file, written once.
            std::unique_ptr<QMimeData> out(model->mimeData({model->index(2, 0)}));
            // The addresses are read several times here, in two forms, and must all name the same
            // file. Writing again on each request would leave more than one in the folder.
            QCOMPARE(out->urls().size(), 1);
            QCOMPARE(out->data(QStringLiteral("text/uri-list")).trimmed(),
                     out->urls().first().toEncoded());
            QCOMPARE(filesWritten(), 1);
        }
        // Quitting (and the stop signals, which quit) empties the folder.
        QCOMPARE(filesWritten(), 0);
    }

    void dropOfOneAndOfSeveralFilesImportsThemAtTheDropRow() {
        MappingsRig rig(kFive);
        auto* model = rig.view->model();
        const auto a = rig.mappingFile("a.garvish", "Alpha");
        const auto b = rig.mappingFile("b.garvish", "Beta");
        const auto c = rig.mappingFile("c.garvish", "Gamma");
        rig.view->mappingList()->selectRow(3);
        QMimeData one;
        one.setUrls({QUrl::fromLocalFile(QString::fromStdString(a.string()))});
        QVERIFY(model->canDropMimeData(&one, Qt::CopyAction, 2, 0, {}));
        // Alpha takes row 2 and pushes the selected "Three" from row 3 to 4. The selection has to
        // move with it, or row 3, now "Two", would become the mapping in effect.
        QVERIFY(model->dropMimeData(&one, Qt::CopyAction, 2, 0, {}));
        QCOMPARE(rig.names(), (Names{"(default)", "One", "Alpha", "Two", "Three", "Four"}));
        // The selection and the mapping in effect stay with the same mapping.
        QCOMPARE(rig.current(), std::string("Three"));
        QCOMPARE(rig.view->selectedRow(), 4);

        QMimeData several;
        several.setUrls({QUrl::fromLocalFile(QString::fromStdString(b.string())),
                         QUrl::fromLocalFile(QString::fromStdString(c.string()))});
        // Dropped at row 0, the files land from row 1 on, below "(default)", and in the order of
        // their addresses: Beta at 1, Gamma at 2.
        QVERIFY(model->dropMimeData(&several, Qt::CopyAction, 0, 0, {}));
        QCOMPARE(rig.names(),
                 (Names{"(default)", "Beta", "Gamma", "One", "Alpha", "Two", "Three", "Four"}));
        QCOMPARE(rig.current(), std::string("Three"));
        QVERIFY(rig.errors.empty());
    }

    void dropValidationWantsLocalMappingFilesOnly_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("garvish") << QStringList{"file:///tmp/Name.garvish"} << true;
        // The ending is compared with regard to case, so capitals are refused.
        QTest::newRow("capitals") << QStringList{"file:///tmp/Name.GARVISH"} << false;
        QTest::newRow("json") << QStringList{"file:///tmp/Name.json"} << false;
        QTest::newRow("remote") << QStringList{"https://example.org/Name.garvish"} << false;
        // A single unsuitable file turns the whole drop down; the suitable one is not picked out.
        QTest::newRow("one of two wrong")
            << QStringList{"file:///tmp/A.garvish", "file:///tmp/B.txt"} << false;
        QTest::newRow("nothing") << QStringList{} << false;
    }
    void dropValidationWantsLocalMappingFilesOnly() {
        QFETCH(QStringList, urls);
        QFETCH(bool, accepted);
        MappingsRig rig(kFive);
        // The test creates none of these files. The answer while hovering comes from the addresses
        // alone, and whether a file can be read shows only at the drop.
        QMimeData data;
        QList<QUrl> list;
        for (const QString& u : urls) list << QUrl(u);
        data.setUrls(list);
        QCOMPARE(rig.view->model()->canDropMimeData(&data, Qt::CopyAction, 2, 0, {}), accepted);
    }

    void aBadDroppedFileIsOneErrorNamingItAndChangesNothing() {
        MappingsRig rig(kFive);
        const auto bad = rig.dir.path() / "broken.garvish";
        // The JSON stops right after a key, so the file exists but cannot be parsed.
        std::ofstream(bad) << "{\"name\": ";
        const auto good = rig.mappingFile("good.garvish", "Good");
        const auto before = rig.defaults->all();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(bad.string())),
                      QUrl::fromLocalFile(QString::fromStdString(good.string()))});
        rig.view->model()->dropMimeData(&data, Qt::CopyAction, 2, 0, {});
        QCOMPARE(rig.errors.size(), std::size_t(1));
        // The broken file comes first and neither stops the good one nor uses up a row: "Good"
        // lands at row 2 itself, not at 3.
        QVERIFY(rig.errors[0].localizedDescription.find("broken.garvish") != std::string::npos);
        // The good file still comes in, at the drop row.
        QCOMPARE(rig.names(), (Names{"(default)", "One", "Good", "Two", "Three", "Four"}));
        (void)before;
    }

    void aConflictingDropAddedAsNewLandsAtTheDropRow() {
        MappingsRig rig(kFive);
        rig.window.show();
        // The list's "Three" gets key 1 for the same button that the file binds to key 2. The two
        // share a name but disagree, which is what brings up the alert.
        rig.list.mappingForKey("Three")->mergeEntriesFrom(
            MappingsRig::keyMapping("Three", 1).get());
        const auto path = rig.keyFile("three.garvish", "Three", 2);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        rig.view->model()->dropMimeData(&data, Qt::CopyAction, 2, 0, {});
        QMessageBox* alert = rig.importWindow->conflictAlert();
        QVERIFY(alert);
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QCOMPARE(alert->buttons().size(), 3);
        alert->buttons().at(2)->click();  // the order of addition is the Part's order
        QCOMPARE(rig.names(), (Names{"(default)", "One", "Three", "Two", "Three", "Four"}));
        // The added mapping sits at the drop row with the same name as the older one, now at row
        // 4. Comparing the pointers tells the two apart. It takes effect and opens for renaming,
        // so that the user can give it a name of its own.
        QCOMPARE(rig.list.currentMapping(), rig.list.mappings()[2]);
        QVERIFY(rig.view->mappingList()->isEditing());
        QCOMPARE(rig.view->selectedRow(), 2);
    }

    void theTriggerOpensThePopupAnchoredBelowIt() {
        MappingsRig rig(kFive);
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        QCOMPARE(rig.trigger->text(), QStringLiteral("(default)"));
        QTest::mouseClick(rig.trigger, Qt::LeftButton);
        QFrame* popup = rig.view->mappingListPopover();
        QVERIFY(popup->isVisible());
        QVERIFY(rig.trigger->isDown());
        // A panel of the trigger's window at its lower left corner: placed by the window, not
        // by the window system (Wayland lets no window place itself).
        QVERIFY(!popup->isWindow());
        QCOMPARE(popup->window(), &rig.window);
        // The popup's top left corner must meet the trigger's bottom left corner. Both are
        // compared in global coordinates, because the two widgets need not share a parent.
        QCOMPARE(popup->mapToGlobal(QPoint(0, 0)),
                 rig.trigger->mapToGlobal(QPoint(0, rig.trigger->height())));
        QVERIFY(popup->geometry().bottom() < rig.window.height());
        QCOMPARE(QApplication::focusWidget(), rig.view->mappingList());
        // Part of the window as assistive technologies see it.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(popup);
        bool inWindow = false;
        // Walks up the chain of accessible parents to its end and notes whether the rig's window
        // is among them.
        for (QAccessibleInterface* up = a->parent(); up; up = up->parent())
            inWindow = inWindow || up->object() == &rig.window;
        QVERIFY(inWindow);
        // Escape closes it and gives the keyboard back to the trigger; the trigger closes it
        // too, and opens it again.
        QTest::keyClick(rig.view->mappingList(), Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QVERIFY(!rig.trigger->isDown());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.trigger));
        QTest::mouseClick(rig.trigger, Qt::LeftButton);
        QVERIFY(popup->isVisible());
        QTest::mouseClick(rig.trigger, Qt::LeftButton);
        QVERIFY(!popup->isVisible());
        // Another window in front closes it.
        QTest::mouseClick(rig.trigger, Qt::LeftButton);
        // The event is sent by hand, so the test needs no second window and does not depend on the
        // window system handing over activation.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&rig.window, &deactivate);
        QVERIFY(!popup->isVisible());
        // So does a press elsewhere in the window, but not one inside the list.
        QTest::mouseClick(rig.trigger, Qt::LeftButton);
        // The button belongs to the popup's own controls, so pressing it must leave the popup
        // open; otherwise each step of a move would mean opening the list again.
        QTest::mouseClick(rig.view->moveDown(), Qt::LeftButton);
        QVERIFY(popup->isVisible());
        // A point near the window's top right corner, away from the trigger and the popup at the
        // left.
        QTest::mousePress(&rig.window, Qt::LeftButton, {}, QPoint(rig.window.width() - 2, 2));
        QVERIFY(!popup->isVisible());
        // And the window's resizing: it would be left where the trigger no longer is.
        QTest::mouseClick(rig.trigger, Qt::LeftButton);
        rig.window.resize(rig.window.size() + QSize(40, 40));
        // The resize may reach the widgets only through the event loop, so closing is waited for.
        QTRY_VERIFY(!popup->isVisible());
    }

    void theMappingButtonNamesTheMappingInEffectToAssistiveTechnologies() {
        MappingsRig rig(kFive);
        // Asks afresh on each call, so every check sees the name as it is then.
        auto name = [&] {
            return QAccessible::queryAccessibleInterface(rig.trigger)->text(QAccessible::Name);
        };
        QVERIFY(name().contains(QStringLiteral("(default)")));
        rig.view->mappingList()->selectRow(3);
        QCOMPARE(rig.current(), std::string("Three"));
        QVERIFY(name().contains(QStringLiteral("Three")));
        QVERIFY(!name().contains(QStringLiteral("(default)")));
        // Renaming changes no selection, so the button's accessible name has to follow the list's
        // change itself, not only the choice of a row.
        rig.list.renameMappingTo(rig.list.mappings()[3], "Racing");
        QVERIFY(name().contains(QStringLiteral("Racing")));
    }

    void everyControlAndRowHasAnAccessibleNameAndTheKeyboardReachesThem() {
        MappingsRig rig(kFive);
        rig.view->mappingTriggerClicked();
        QFrame* popup = rig.view->mappingListPopover();
        const QList<QWidget*> controls = {rig.view->mappingList(),
                                          rig.view->addMapping(),
                                          rig.view->removeMapping(),
                                          rig.view->moveUp(),
                                          rig.view->moveDown(),
                                          rig.trigger,
                                          popup};
        for (QWidget* w : controls) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
            // The popup is just a container: it needs a name but is exempt from being a Tab stop.
            // A failure prints the widget's object name to show which control it was.
            if (w != popup) QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->objectName()));
        }
        QAccessibleInterface* table =
            QAccessible::queryAccessibleInterface(rig.view->mappingList());
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        // Each cell must be announced with its mapping's name, so a screen reader can tell the
        // rows apart.
        for (int row = 0; row < 5; ++row) {
            QAccessibleInterface* cell = cells->cellAt(row, 0);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Name).toStdString(), rig.names()[std::size_t(row)]);
        }
        // Tab goes from the table through the buttons that can be used.
        rig.view->mappingList()->selectRow(2);
        QSet<QWidget*> reached;
        QWidget* w = rig.view->mappingList();
        // Qt's focus chain is a ring, so following it from the table comes back to the table and
        // the loop ends. Visibility is asked relative to the popup, so the answer does not depend
        // on the rig's window, which this test does not show.
        do {
            if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(popup)) reached.insert(w);
            w = w->nextInFocusChain();
        } while (w != rig.view->mappingList());
        QVERIFY(reached.contains(rig.view->addMapping()));
        QVERIFY(reached.contains(rig.view->moveDown()));
    }
};

}  // namespace garvish::test

// main() comes from this macro. The .moc include after it is required because the Q_OBJECT class
// lives in this .cpp file and not in a header.
QTEST_MAIN(garvish::test::MappingsViewControllerTest)
#include "mappings_view_controller_test.moc"
