// "Hide this controller from games while simulating": follows the selected pad, is offered
// only for pads read from an event node, and keeps the settings' list with every other entry.
#include "ui/grab_check_box.h"

#include <QTest>
#include <QTreeView>

#include "engine/grabbed_controllers.h"
#include "gui/mapper_window_rig.h"
#include "ui/device_view_controller.h"

using namespace garvish;
using namespace garvish::guitest;

namespace {

// Plugs in pad `product` of vendor 1 read from `node`; answers its source id.
std::uint64_t plugIn(Mapper& m, int product, const std::string& node) {
    HIDDeviceProperties properties;
    properties.product = "Pad " + std::to_string(product);
    properties.vendorId = 1;
    properties.productId = product;
    properties.location = node;
    const std::uint64_t id = m.rig.source->attach(properties, kPadDescriptor);
    m.rig.loop.runPending();
    return id;
}

// Selects an input of the pad by pressing one of its buttons.
void select(Mapper& m, std::uint64_t pad) {
    QVERIFY(m.rig.source->sendReport(pad, {0x01, 0x80}));
    m.rig.loop.runPending();
    QVERIFY(m.window().deviceView()->selectedHandler());
}

// Selects the first input of the `row`th pad in the tree, as a click on it does.
void selectRow(Mapper& m, int row) {
    QTreeView* tree = m.window().deviceView()->inputsTree();
    const QModelIndex pad = tree->model()->index(row, 0);
    tree->expand(pad);
    tree->setCurrentIndex(tree->model()->index(0, 0, pad));
    QVERIFY(m.window().deviceView()->selectedHandler());
}

}  // namespace

class GrabCheckBoxTest : public QObject {
    Q_OBJECT
private slots:
    void clickingKeepsTheListWithEveryOtherEntry() {
        Mapper m;
        // An entry of another pad and one garvish does not understand stay as they are.
        QVERIFY(m.rig.defaults->setObjectForKey(kGrabbedControllersDefaultsKey,
                                                nlohmann::json::array({"9:9", 12})));
        m.launch();
        m.rig.bringToFront();
        GrabCheckBox box(*m.window().deviceView(), m.rig.defaults);
        QVERIFY(!box.isEnabled());  // nothing selected yet
        select(m, plugIn(m, 7, "/dev/input/event5"));
        QVERIFY(box.isEnabled());
        QVERIFY(!box.isChecked());
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
        QVERIFY(box.isChecked());
        QVERIFY(isGrabbedController(*m.rig.defaults, 1, 7));
        QVERIFY(*m.rig.defaults->objectForKey(kGrabbedControllersDefaultsKey) ==
                 nlohmann::json::array({"9:9", 12, "1:7"}));
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
        QVERIFY(!isGrabbedController(*m.rig.defaults, 1, 7));
        QVERIFY(*m.rig.defaults->objectForKey(kGrabbedControllersDefaultsKey) ==
                 nlohmann::json::array({"9:9", 12}));
    }

    void showsEachSelectedPadsSetting() {
        Mapper m;
        QVERIFY(m.rig.defaults->setObjectForKey(kGrabbedControllersDefaultsKey,
                                                nlohmann::json::array({"1:7"})));
        m.launch();
        m.rig.bringToFront();
        GrabCheckBox box(*m.window().deviceView(), m.rig.defaults);
        const auto held = plugIn(m, 7, "/dev/input/event5");
        plugIn(m, 6, "/dev/input/event6");
        plugIn(m, 8, "/dev/hidraw2");
        select(m, held);
        QVERIFY(box.isEnabled() && box.isChecked());
        selectRow(m, 1);
        QVERIFY(box.isEnabled() && !box.isChecked());
        // A pad read through hidraw cannot be held: disabled, and the box says why.
        selectRow(m, 2);
        QVERIFY(!box.isEnabled() && !box.isChecked());
        QVERIFY(box.accessibleDescription().contains(QStringLiteral("Not available")));
        QVERIFY(box.toolTip().contains(QStringLiteral("Not available")));
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
        QVERIFY(*m.rig.defaults->objectForKey(kGrabbedControllersDefaultsKey) ==
                 nlohmann::json::array({"1:7"}));
    }
};

QTEST_MAIN(GrabCheckBoxTest)
#include "grab_check_box_test.moc"
