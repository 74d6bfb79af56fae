// The input tree: its model while pads come and go, the two notices, what it remembers
// across a restart, and following the input a pad touches.
#include "ui/device_view_controller.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include "gui/mapper_window_rig.h"
#include "ui/device_tree_model.h"
#include "ui/output_view_controller.h"

using namespace garvish;
using namespace garvish::guitest;

namespace {

// Gives what the settings hold, not what the tree shows. A missing value or one that is no list
// gives an empty result, and list items that are not strings are skipped.
QStringList expandedRows(const MemoryUserDefaults& defaults) {
    QStringList rows;
    const auto value = defaults.objectForKey(kExpandedRowsDefaultsKey);
    if (value && value->is_array())
        for (const auto& uid : *value)
            if (uid.is_string()) rows << QString::fromStdString(uid.get<std::string>());
    return rows;
}

}  // namespace

class DeviceViewControllerTest : public QObject {
    Q_OBJECT
private slots:
    void theModelStaysConsistentWhilePadsComeAndGo() {
        Mapper m;
        m.launch();
        GXDeviceViewController& view = *m.window().deviceView();
        // Has to be attached before the first pad comes: from here on it checks the model as its
        // signals arrive, and an inconsistent insert, removal or reset fails the test.
        QAbstractItemModelTester tester(view.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Pads show up only while input watching runs, and this call starts it.
        m.rig.bringToFront();
        const auto first = m.rig.plugIn(1, "One");
        const auto second = m.rig.plugIn(2, "Two");
        const auto third = m.rig.plugIn(3, "Three");
        QCOMPARE(view.model()->rowCount(), 3);
        // Open a pad, select an input of the one that goes next.
        QVERIFY(m.rig.source->sendReport(second, {0x01, 0x80}));
        view.inputsTree()->expandAll();
        QVERIFY(view.selectedHandler());
        m.rig.source->detach(second);
        QCOMPARE(view.model()->rowCount(), 2);
        // The selected input went with its pad, and no other row may take over the selection.
        QVERIFY(!view.selectedHandler());
        QCOMPARE(view.model()->index(1, 0).data().toString(), QStringLiteral("Three #1"));
        m.rig.source->detach(first);
        m.rig.plugIn(4, "Four");
        QCOMPARE(view.model()->rowCount(), 2);
        // Input watching stops: the engine drops every pad at once and the tree reloads.
        QVERIFY(m.rig.source->sendReport(third, {0x02, 0x80}));
        m.rig.activity->setActive(false);
        // setActive(false) leaves its effect to the loop; the tree is empty once the pending work
        // has run.
        m.rig.loop.runPending();
        QCOMPARE(view.model()->rowCount(), 0);
        m.rig.bringToFront();
        // Three and Four are still plugged in at the source, so watching again brings back two
        // rows without another plugIn().
        QCOMPARE(view.model()->rowCount(), 2);
    }

    void indexesOutsideTheRowsAnswerNothing() {
        Mapper m;
        m.launch();
        m.rig.bringToFront();
        m.rig.plugIn(1, "One");
        DeviceTreeModel& model = *m.window().deviceView()->model();
        QVERIFY(!model.index(1, 0).isValid());
        QVERIFY(!model.index(-1, 0).isValid());
        QVERIFY(!model.index(0, 1).isValid());
        const QModelIndex pad = model.index(0, 0);
        QVERIFY(pad.isValid());
        // rowCount(pad) is one past the last input of the pad.
        QVERIFY(!model.index(model.rowCount(pad), 0, pad).isValid());
        InputTreeState& tree = m.window().deviceView()->state();
        QCOMPARE(m.controller->answers().deviceViewControllerDeviceForIndex(tree, 5), nullptr);
        // -1 becomes the largest 64-bit value, which catches an index narrowed to a signed type or
        // a range check that adds one to it.
        QCOMPARE(m.controller->answers().deviceViewControllerDeviceForIndex(tree, std::uint64_t(-1)),
                 nullptr);
        // A pad is a group row: it cannot be selected, its inputs can.
        QVERIFY(!(model.flags(pad) & Qt::ItemIsSelectable));
        QVERIFY(model.flags(model.index(0, 0, pad)) & Qt::ItemIsSelectable);
    }

    void theNoticesSayWhyTheTreeIsEmpty() {
        Mapper m;
        m.launch();
        GXDeviceViewController& view = *m.window().deviceView();
        // isVisibleTo() tells whether the notice would show if the view did, so the answer does
        // not depend on the window being on screen.
        auto shown = [&view](QLabel* notice) { return notice->isVisibleTo(&view); };
        QVERIFY(shown(view.hidStoppedNotice()));
        QVERIFY(!shown(view.noDevicesNotice()));
        m.rig.bringToFront();
        QVERIFY(!shown(view.hidStoppedNotice()));
        QVERIFY(shown(view.noDevicesNotice()));
        const auto pad = m.rig.plugIn(1);
        QVERIFY(!shown(view.noDevicesNotice()));
        m.rig.source->detach(pad);
        QVERIFY(shown(view.noDevicesNotice()));
        m.rig.activity->setActive(false);
        m.rig.loop.runPending();
        QVERIFY(shown(view.hidStoppedNotice()));
        // No pad is listed here either, but the stopped notice takes precedence and the two are
        // not shown together.
        QVERIFY(!shown(view.noDevicesNotice()));
    }

    void aTouchedInputIsOpenedAndSelectedAndBothAreRememberedAcrossARestart() {
        // Shared by both mappers: it carries the remembered state over the restart. The inner
        // block ends the first mapper before the second starts.
        auto settings = std::make_shared<MemoryUserDefaults>();
        {
            Mapper m(settings);
            m.launch();
            m.rig.bringToFront();
            const auto pad = m.rig.plugIn(1, "One");
            // The stick to the right: the path to its half opens and the half is selected.
            QVERIFY(m.rig.source->sendReport(pad, {0x00, 0xFF}));
            GXDeviceViewController& view = *m.window().deviceView();
            const auto selected = view.selectedHandler();
            QVERIFY(selected);
            // The identifier chains the pad, the input and its half with ~, and the settings use
            // it to find a row again.
            QCOMPARE(QString::fromStdString(selected->uid()), QStringLiteral("1:1:1~Axis 1~High"));
            QVERIFY(view.inputsTree()->isExpanded(view.model()->indexOf(selected->parent())));
            // Pad and axis are listed, outermost first. The selected half is not among them, since
            // it was selected and not expanded.
            QCOMPARE(expandedRows(*settings),
                     (QStringList{QStringLiteral("1:1:1"), QStringLiteral("1:1:1~Axis 1")}));
            QCOMPARE(QString::fromStdString(settings->stringForKey(kSelectedInputDefaultsKey)),
                     QStringLiteral("1:1:1~Axis 1~High"));
            // Expanding an open branch again writes nothing; collapsing always writes.
            view.inputsTree()->collapse(view.model()->indexOf(selected->parent()));
            QCOMPARE(expandedRows(*settings), QStringList{QStringLiteral("1:1:1")});
            // Opened again, so that the restart finds both rows in the settings.
            view.inputsTree()->expand(view.model()->indexOf(selected->parent()));
        }
        Mapper restarted(settings);
        restarted.launch();
        restarted.rig.bringToFront();
        // Plugged in with the same arguments, the pad has the same identifier, 1:1:1. No report is
        // sent in this run, so the open rows and the selection can come only from the settings.
        restarted.rig.plugIn(1, "One");
        GXDeviceViewController& view = *restarted.window().deviceView();
        const auto pad = view.model()->index(0, 0);
        QVERIFY(view.inputsTree()->isExpanded(pad));
        const auto axis = view.model()->elementAt(view.model()->index(2, 0, pad));
        QCOMPARE(QString::fromStdString(axis->uid()), QStringLiteral("1:1:1~Axis 1"));
        QVERIFY(view.inputsTree()->isExpanded(view.model()->indexOf(axis)));
        const auto selected = view.selectedHandler();
        QVERIFY(selected);
        QCOMPARE(QString::fromStdString(selected->uid()), QStringLiteral("1:1:1~Axis 1~High"));
        // The editor shows the remembered input.
        QVERIFY(restarted.window().outputView()->editor().enabled());
    }

    void anExpandedRowsSettingThatIsNoListIsIgnored() {
        auto settings = std::make_shared<MemoryUserDefaults>();
        (void)settings->setObjectForKey(kExpandedRowsDefaultsKey, "1:1:1");
        Mapper m(settings);
        m.launch();
        m.rig.bringToFront();
        m.rig.plugIn(1);
        GXDeviceViewController& view = *m.window().deviceView();
        // The stored string is the pad's own identifier, so a string taken for a one-item list
        // would have opened the row.
        QVERIFY(!view.inputsTree()->isExpanded(view.model()->index(0, 0)));
        view.inputsTree()->expand(view.model()->index(0, 0));
        // The first change by hand replaces the string with a proper list.
        QCOMPARE(expandedRows(*settings), QStringList{QStringLiteral("1:1:1")});
    }
};

QTEST_MAIN(DeviceViewControllerTest)
#include "device_view_controller_test.moc"
