/*
 * Feeds announcements of the mapping list to a menu controller and checks the items it builds,
 * their marks, shortcuts and titles. A test posts the list and the mapping in effect on the
 * notification center; the controller rebuilds its section between the menu's fixed items, and
 * choosing an item reaches a recording delegate. The menu itself does not change which mapping is
 * in effect: the mark moves only when another notification says so.
 */
#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "engine/gx_input_controller.h"
#include "ui_mappings/gx_mapping_menu_controller.h"

namespace garvish::test {

namespace {

// Records what the menus tell the main window.
struct RecordingMenuDelegate final : GXMappingMenuDelegate {
    std::vector<std::shared_ptr<GXMapping>> chosen;
    int listOpened = 0;
    void mappingWasChosen(const std::shared_ptr<GXMapping>& mapping) override {
        chosen.push_back(mapping);
    }
    void mappingListShouldOpen() override { ++listOpened; }
};

// Names count from 1 while positions count from 0, so list[1] is "Mapping 2".
std::vector<std::shared_ptr<GXMapping>> mappings(int count) {
    std::vector<std::shared_ptr<GXMapping>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_shared<GXMapping>("Mapping " + std::to_string(i + 1)));
    return list;
}

// A menu with fixed items around its mapping section, as in the tray: "Open", a separator,
// the section, a separator and "Quit".
struct MenuRig {
    NotificationCenter center;
    QMenu menu;
    // Member initializers run in the order of declaration, so the order of these four lines is the
    // order of the items in the menu. The controller comes after them and after the center it
    // listens to.
    QAction* open = menu.addAction(QStringLiteral("Open"));
    QAction* topSeparator = menu.addSeparator();
    QAction* bottomSeparator = menu.addSeparator();
    QAction* quit = menu.addAction(QStringLiteral("Quit"));
    // The toggle has the menu as its parent but is not added to it, so it does not appear in
    // titles or shift any position.
    QAction* toggle = new QAction(QStringLiteral("Event simulation"), &menu);
    std::shared_ptr<RecordingMenuDelegate> delegate = std::make_shared<RecordingMenuDelegate>();
    GXMappingMenuController controller{&menu, center};

    explicit MenuRig(bool keys) {
        // Position 2 is right after "Open" and the first separator, which puts the section in
        // front of the second separator.
        controller.setFirstMappingIndex(2);
        controller.setHasKeyEquivalents(keys);
        controller.setEventSimulationToggle(toggle);
        controller.setDelegate(delegate);
    }
    void postList(const std::vector<std::shared_ptr<GXMapping>>& list,
                  const std::shared_ptr<GXMapping>& active) {
        // The controller learns of the list only through the center, as it would from the engine.
        center.postPayload(kMappingListChangedNotification, this,
                           GXMappingListChangedInfo{list, active});
    }
    // Picks out the section by the items' types and not by position, so a misplaced item is still
    // found and the fixed ones are left out.
    QList<QAction*> section() const {
        QList<QAction*> items;
        for (QAction* a : menu.actions())
            if (qobject_cast<GXMappingMenuItem*>(a) || qobject_cast<GXMappingOverflowItem*>(a))
                items << a;
        return items;
    }
    QStringList titles() const {
        QStringList out;
        for (QAction* a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
};

}  // namespace

class MappingMenuControllerTest : public QObject {
    Q_OBJECT
private slots:
    void theSectionIsEmptyUntilTheListIsAnnounced() {
        MenuRig rig(true);
        // With nothing announced, the two separators stand next to each other.
        QCOMPARE(rig.titles(), (QStringList{"Open", "-", "-", "Quit"}));
    }

    // Up to 16 mappings are all listed. From 17 on only 15 are, and one more item counts the rest:
    // 17 - 15 = 2 and 40 - 15 = 25. The section therefore stops at 16 items.
    void sizesOfListsAndTheirKeysAndOverflow_data() {
        QTest::addColumn<bool>("keys");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("overflow");
        QTest::newRow("one, keys") << true << 1 << 1 << QString();
        QTest::newRow("nine, keys") << true << 9 << 9 << QString();
        QTest::newRow("ten, keys") << true << 10 << 10 << QString();
        QTest::newRow("sixteen") << true << 16 << 16 << QString();
        // Without translations installed the item shows its key with the number filled in.
        QTest::newRow("seventeen") << true << 17 << 15 << QStringLiteral("mapping overflow 2");
        QTest::newRow("forty") << false << 40 << 15 << QStringLiteral("mapping overflow 25");
        QTest::newRow("ten, no keys") << false << 10 << 10 << QString();
    }
    void sizesOfListsAndTheirKeysAndOverflow() {
        QFETCH(bool, keys);
        QFETCH(int, count);
        QFETCH(int, listed);
        QFETCH(QString, overflow);
        MenuRig rig(keys);
        const auto list = mappings(count);
        rig.postList(list, list[0]);
        const QList<QAction*> items = rig.section();
        // The overflow item adds one to the mappings listed.
        QCOMPARE(items.size(), listed + (overflow.isEmpty() ? 0 : 1));
        for (int i = 0; i < listed; ++i) {
            auto* item = qobject_cast<GXMappingMenuItem*>(items[i]);
            QVERIFY(item);
            QCOMPARE(item->mapping(), list[std::size_t(i)]);
            QCOMPARE(item->text().toStdString(), list[std::size_t(i)]->name());
            // The shortcuts run from Ctrl+1 at i = 0 to Ctrl+9 at i = 8. The tenth item has none,
            // since the digit keys 1 to 9 are used up.
            const QKeySequence expected =
                keys && i < 9 ? QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)) : QKeySequence();
            QCOMPARE(item->shortcut(), expected);
            QCOMPARE(item->isChecked(), i == 0);
        }
        if (!overflow.isEmpty()) {
            QVERIFY(qobject_cast<GXMappingOverflowItem*>(items.last()));
            QCOMPARE(items.last()->text(), overflow);
            QVERIFY(!items.last()->isChecked());
            QVERIFY(items.last()->shortcut().isEmpty());
        }
        // The fixed items keep their places around the section.
        const QList<QAction*> all = rig.menu.actions();
        QCOMPARE(all[0], rig.open);
        QCOMPARE(all[1], rig.topSeparator);
        // Counted from the end, because the section in between differs in length from row to row.
        QCOMPARE(all[all.size() - 2], rig.bottomSeparator);
        QCOMPARE(all.last(), rig.quit);
    }

    void rebuildingTwiceGivesTheSameMenu() {
        MenuRig rig(true);
        const auto list = mappings(20);
        // Twenty mappings give 15 items and an overflow of 5, so the second round has both kinds
        // of item to replace.
        rig.postList(list, list[3]);
        const QStringList first = rig.titles();
        rig.postList(list, list[3]);
        QCOMPARE(rig.titles(), first);
        // A shorter list takes the overflow item away too.
        const std::vector<std::shared_ptr<GXMapping>> shorter(list.begin(), list.begin() + 2);
        rig.postList(shorter, shorter[1]);
        QCOMPARE(rig.titles(), (QStringList{"Open", "-", "Mapping 1", "Mapping 2", "-", "Quit"}));
    }

    void theCheckMarkFollowsTheMappingInEffectByIdentity() {
        MenuRig rig(true);
        auto twin1 = std::make_shared<GXMapping>("Twin");
        auto twin2 = std::make_shared<GXMapping>("Twin");
        auto other = std::make_shared<GXMapping>("Other");
        // The first two mappings have the same name, so a comparison by name would mark the wrong
        // twin or both.
        rig.postList({twin1, twin2, other}, twin2);
        auto checked = [&rig] {
            QList<bool> marks;
            for (QAction* a : rig.section()) marks << a->isChecked();
            return marks;
        };
        QCOMPARE(checked(), (QList<bool>{false, true, false}));
        // This notification carries the mapping and its position, 2, but no list: the mark has to
        // move on the items already there.
        rig.center.postPayload(kMappingChangedNotification, &rig, GXMappingChangedInfo{other, 2});
        QCOMPARE(checked(), (QList<bool>{false, false, true}));
        // Renaming the mapping in effect rebuilds the section; the mark stays with it.
        other->setName("Renamed");
        rig.postList({twin1, twin2, other}, other);
        QCOMPARE(rig.section().last()->text(), QStringLiteral("Renamed"));
        QCOMPARE(checked(), (QList<bool>{false, false, true}));
    }

    void choosingAnItemTellsTheDelegateAndTheOverflowOpensTheList() {
        MenuRig rig(true);
        const auto list = mappings(17);
        rig.postList(list, list[0]);
        const QList<QAction*> items = rig.section();
        // Position 4 is neither the marked item nor the overflow item.
        items[4]->trigger();
        QCOMPARE(rig.delegate->chosen.size(), std::size_t(1));
        QCOMPARE(rig.delegate->chosen[0], list[4]);
        // The mark stays where it was until the list announces the change.
        QVERIFY(!items[4]->isChecked());
        // Qt flips the mark of a checkable action when it is triggered, so an item left to itself
        // would already show the new choice here.
        QVERIFY(items[0]->isChecked());
        // The overflow item stands for no single mapping, so it asks for the list to be opened and
        // adds nothing to the chosen ones.
        items.last()->trigger();
        QCOMPARE(rig.delegate->listOpened, 1);
    }

    void theKeysChooseInTheWindow() {
        QWidget window;
        // The menu hangs on a menu bar in the window, which is what lets its shortcuts work while
        // the menu is closed.
        QMenuBar* bar = new QMenuBar(&window);
        QMenu* menu = bar->addMenu(QStringLiteral("Mappings"));
        NotificationCenter center;
        GXMappingMenuController controller(menu, center);
        controller.setHasKeyEquivalents(true);
        auto delegate = std::make_shared<RecordingMenuDelegate>();
        controller.setDelegate(delegate);
        const auto list = mappings(3);
        // This menu has no fixed items, so the section begins at the controller's starting
        // position without one being set.
        center.postPayload(kMappingListChangedNotification, nullptr,
                           GXMappingListChangedInfo{list, list[0]});
        window.show();
        // Qt delivers a shortcut only in the active window, so the key press has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Ctrl+3 belongs to the third item, which is list[2].
        QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(delegate->chosen.size(), std::size_t(1));
        QCOMPARE(delegate->chosen[0], list[2]);
    }

    void theEventSimulationItemIsRetitled() {
        MenuRig rig(false);
        // The title names what a click would do next, so a running simulation shows "Disable" and
        // a stopped one "Enable".
        rig.center.post(kEventSimulationStartedNotification, &rig);
        QCOMPARE(rig.toggle->text(), QStringLiteral("Disable"));
        rig.center.post(kEventSimulationStoppedNotification, &rig);
        QCOMPARE(rig.toggle->text(), QStringLiteral("Enable"));
    }

    void itemsHaveAccessibleNamesAndMenuItemRoles() {
        MenuRig rig(true);
        const auto list = mappings(17);
        rig.postList(list, list[1]);
        // The menu is opened so that its items are laid out on screen when the accessible tree is
        // read.
        rig.menu.popup(QPoint(0, 0));
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&rig.menu);
        QVERIFY(menu);
        int found = 0;
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* child = menu->child(i);
            if (child->role() == QAccessible::Separator) continue;
            QCOMPARE(child->role(), QAccessible::MenuItem);
            QVERIFY(!child->text(QAccessible::Name).isEmpty());
            // list[1] was announced as the mapping in effect, so this is the one item that must
            // report itself as checked.
            if (child->text(QAccessible::Name) == QStringLiteral("Mapping 2")) {
                QVERIFY(child->state().checkable);
                QVERIFY(child->state().checked);
            }
            ++found;
        }
        // The separators were skipped, which leaves "Open" and "Quit" and the section's 16 items:
        // 15 mappings and the overflow.
        QCOMPARE(found, 2 + 16);
        rig.menu.hide();
    }
};

}  // namespace garvish::test

QTEST_MAIN(garvish::test::MappingMenuControllerTest)
#include "mapping_menu_controller_test.moc"
