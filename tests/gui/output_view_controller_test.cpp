// The output editor's form: what each act of the user commits, what loading a binding shows,
// and the mapping pop-up kept in step with the list.
#include "ui/output_view_controller.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/gx_mapping_list.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"
#include "ui/key_input_field.h"
#include "ui/segmented_control.h"

using namespace garvish;

namespace {

QString formOf(const GXOutput& output) {
    return QString::fromStdString(output.serialize()->dump());
}

class Recorder final : public GXOutputViewControllerDelegate {
public:
    std::shared_ptr<GXMapping> outputViewControllerMappingForIndex(OutputEditor&,
                                                                   std::uint64_t index) override {
        return index < mappings.size() ? mappings[index] : nullptr;
    }
    void outputViewControllerSetOutputForInput(OutputEditor&, std::shared_ptr<GXOutput> output,
                                               std::shared_ptr<GXInputPathElement> input) override {
        QVERIFY(input);
        commits << (output ? formOf(*output) : QStringLiteral("none"));
    }
    std::vector<std::shared_ptr<GXMapping>> mappings{std::make_shared<GXMapping>("Default"),
                                                     std::make_shared<GXMapping>("Games"),
                                                     std::make_shared<GXMapping>("Work")};
    QStringList commits;
};

struct Rig {
    Rig() {
        auto* layout = new QVBoxLayout(&window);
        editor = new GXOutputViewController(center, &window);
        layout->addWidget(editor);
        editor->setDelegate(recorder);
        announceList();
        device = std::make_shared<GXInputPathElement>("Pad #1", std::nullopt,
                                                      std::weak_ptr<GXInputPathElement>());
        axis = std::make_shared<GXInputPathElement>("X axis", "Axis 1", device);
        half = std::make_shared<GXInputPathElement>("high", "High", axis);
        axis->setChildren(GXInputPathElement::Children{half});
        device->setChildren(GXInputPathElement::Children{axis});
        window.show();
        window.activateWindow();
    }
    void announceList() {
        center.postPayload(kMappingListChangedNotification, nullptr,
                           GXMappingListChangedInfo{recorder->mappings, recorder->mappings[0]});
    }
    void load(std::shared_ptr<GXOutput> output) { editor->loadOutputForInput(output, half); }

    // One act of the user, by name.
    void act(const QString& what) {
        const QStringList parts = what.split(' ');
        const QString kind = parts[0];
        const int n = parts.size() > 1 ? parts[1].toInt() : 0;
        if (kind == "row") QTest::mouseClick(editor->radioButton(n), Qt::LeftButton);
        if (kind == "key") {
            // The Linux key code as X11 gives it (+8).
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, quint32(n + 8), 0,
                            0);
            QApplication::sendEvent(editor->keyInput(), &press);
        }
        if (kind == "popup") emit editor->mappingPopup()->activated(n);
        if (kind == "direction")
            QTest::mouseClick(editor->mouseDirSelect()->segment(n), Qt::LeftButton);
        if (kind == "speed") editor->mouseSpeedSlider()->setValue(n);
        if (kind == "button")
            QTest::mouseClick(editor->mouseBtnSelect()->segment(n), Qt::LeftButton);
        if (kind == "scroll")
            QTest::mouseClick(editor->scrollDirSelect()->segment(n), Qt::LeftButton);
        if (kind == "scrollspeed") editor->scrollSpeedSlider()->setValue(n);
        if (kind == "smooth") editor->smoothCheck()->click();
    }

    QWidget window;
    NotificationCenter center;
    GXOutputViewController* editor;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<GXInputPathElement> device, axis, half;
};

}  // namespace

class OutputViewControllerTest : public QObject {
    Q_OBJECT
private slots:
    void eachActCommitsItsOutput_data() {
        QTest::addColumn<QString>("acts");
        QTest::addColumn<QStringList>("commits");
        const QString none = QStringLiteral("none");
        const Recorder r;
        auto switchTo = [&r](std::size_t i) {
            GXOutputMapping output;
            output.setMapping(r.mappings[i]);
            return formOf(output);
        };
        QTest::newRow("nothing") << "row 0" << QStringList{none};
        QTest::newRow("key press before a key") << "row 1" << QStringList{none};
        QTest::newRow("key press, then A")
            << "row 1,key 30" << QStringList{none, formOf(GXOutputKeyPress(0))};
        QTest::newRow("a key captured on an unbound input")
            << "key 48" << QStringList{};  // the field has no focus: nothing is captured
        QTest::newRow("mapping switch with none chosen commits nothing")
            << "row 2" << QStringList{};
        QTest::newRow("mapping switch to Games") << "row 2,popup 1" << QStringList{switchTo(1)};
        QTest::newRow("mouse move") << "row 3" << QStringList{formOf(GXOutputMouseMove(0, 10))};
        QTest::newRow("mouse move down")
            << "direction 3" << QStringList{formOf(GXOutputMouseMove(3, 10))};
        QTest::newRow("mouse speed, then exactly 0")
            << "row 3,speed 250,speed 0"
            << QStringList{formOf(GXOutputMouseMove(0, 10)), formOf(GXOutputMouseMove(0, 25)),
                           formOf(GXOutputMouseMove(0, 10))};
        QTest::newRow("mouse button") << "row 4" << QStringList{formOf(GXOutputMouseButton(0))};
        QTest::newRow("middle mouse button")
            << "button 2" << QStringList{formOf(GXOutputMouseButton(2))};
        QTest::newRow("scroll") << "row 5" << QStringList{formOf(GXOutputMouseScroll(1, 1, false))};
        QTest::newRow("scroll down")
            << "scroll 1" << QStringList{formOf(GXOutputMouseScroll(-1, 1, false))};
        QTest::newRow("smooth on, faster, off")
            << "smooth,scrollspeed 150,smooth"
            << QStringList{formOf(GXOutputMouseScroll(1, 10.5f, true)),
                           formOf(GXOutputMouseScroll(1, 15, true)),
                           formOf(GXOutputMouseScroll(1, 1, false))};
        QTest::newRow("from a key to nothing")
            << "row 1,key 30,row 0" << QStringList{none, formOf(GXOutputKeyPress(0)), none};
    }
    void eachActCommitsItsOutput() {
        QFETCH(QString, acts);
        QFETCH(QStringList, commits);
        Rig rig;
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        rig.load(nullptr);
        for (const QString& act : acts.split(',')) rig.act(act);
        QCOMPARE(rig.recorder->commits.join('\n'), commits.join('\n'));
    }

    void anUnboundInputShowsNothingChosen() {
        Rig rig;
        // No input: everything off and disabled, no row.
        QVERIFY(!rig.editor->radioButton(0)->isEnabled());
        QVERIFY(rig.editor->title()->text().isEmpty());
        rig.load(std::make_shared<GXOutputMouseMove>(2, 30));
        rig.load(nullptr);
        QVERIFY(rig.editor->radioButton(0)->isChecked());
        QVERIFY(!rig.editor->mouseDirSelect()->selected());
        QCOMPARE(rig.editor->mouseSpeedSlider()->value(),
                 rig.editor->mouseSpeedSlider()->minimum());
        QVERIFY(!rig.editor->smoothCheck()->isChecked());
        QVERIFY(rig.editor->keyInput()->textField()->text().isEmpty());
        QCOMPARE(rig.editor->title()->text(),
                 QString::fromUtf8("Pad #1 \u25B8 X axis \u25B8 high"));
        QCOMPARE(rig.recorder->commits, QStringList{});
    }

    void loadingAScrollShowsItsSmoothness() {
        Rig rig;
        rig.load(std::make_shared<GXOutputMouseScroll>(-2, 12, true));
        QVERIFY(rig.editor->radioButton(5)->isChecked());
        QVERIFY(rig.editor->smoothCheck()->isChecked());
        QVERIFY(rig.editor->scrollSpeedSlider()->isEnabled());
        QCOMPARE(rig.editor->scrollSpeedSlider()->value(), 120);
        QCOMPARE(rig.editor->scrollDirSelect()->selected(), std::optional<std::size_t>(3));
        rig.load(std::make_shared<GXOutputMouseScroll>(1, 7, false));
        QVERIFY(!rig.editor->smoothCheck()->isChecked());
        QVERIFY(!rig.editor->scrollSpeedSlider()->isEnabled());
        QCOMPARE(rig.editor->scrollSpeedSlider()->value(), 70);
    }

    void thePopupFollowsItsMappingThroughRenameMoveAndRemoval() {
        Rig rig;
        auto games = rig.recorder->mappings[1];
        auto output = std::make_shared<GXOutputMapping>();
        output->setMapping(games);
        rig.load(output);
        QCOMPARE(rig.editor->mappingPopup()->currentIndex(), 1);
        QVERIFY(!rig.editor->unknownMapping()->isVisibleTo(rig.editor));

        games->setName("Play");
        rig.announceList();
        QCOMPARE(rig.editor->mappingPopup()->currentText(), QStringLiteral("Play"));
        QCOMPARE(rig.editor->mappingPopup()->currentIndex(), 1);

        auto& list = rig.recorder->mappings;
        std::swap(list[1], list[2]);
        rig.announceList();
        QCOMPARE(rig.editor->mappingPopup()->currentIndex(), 2);
        QCOMPARE(rig.editor->mappingPopup()->currentText(), QStringLiteral("Play"));

        list.erase(list.begin() + 2);
        rig.announceList();
        QCOMPARE(rig.editor->mappingPopup()->currentIndex(), -1);
        QCOMPARE(rig.editor->mappingPopup()->count(), 2);
        QCOMPARE(rig.recorder->commits, QStringList{});

        // A loaded switch to a mapping the list does not have names it.
        auto stray = std::make_shared<GXOutputMapping>();
        stray->setMappingName("Gone");
        rig.load(stray);
        QVERIFY(rig.editor->unknownMapping()->isVisibleTo(rig.editor));
        QCOMPARE(rig.editor->unknownMapping()->text(), QStringLiteral("Gone"));
        QCOMPARE(rig.editor->mappingPopup()->currentIndex(), -1);
    }

    void focusKeyGoesToTheKeyFieldOnlyForNothingOrAKey() {
        Rig rig;
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        rig.load(std::make_shared<GXOutputMouseMove>(1, 10));
        rig.editor->focusKey();
        QVERIFY(!rig.editor->keyInput()->hasFocus());
        rig.load(nullptr);
        rig.editor->focusKey();
        QVERIFY(rig.editor->keyInput()->hasFocus());
        // The next key binds at once.
        rig.act("key 30");
        QCOMPARE(rig.recorder->commits, QStringList{formOf(GXOutputKeyPress(0))});
        QVERIFY(rig.editor->radioButton(1)->isChecked());
        // Moving from the key press to the mouse move clears the key field.
        rig.act("row 3");
        QVERIFY(rig.editor->keyInput()->textField()->text().isEmpty());
    }
};

QTEST_MAIN(OutputViewControllerTest)
#include "output_view_controller_test.moc"
