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
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/gx_mapping_list.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"
#include "mapping/output_tap_or_hold.h"
#include "ui/key_input_field.h"
#include "ui/segmented_control.h"

using namespace garvish;

namespace {

// Outputs are compared by their serialized text, so two objects built apart count as equal when
// they serialize alike, and a failed comparison prints both forms.
QString formOf(const GXOutput& output) {
    return QString::fromStdString(output.serialize()->dump());
}

// Stands in for the owner of the editor. It answers index lookups from its own list and appends
// each commit as text, in order. It never loads anything back into the editor, so what the
// controls show after an act comes from the editor alone.
class Recorder final : public GXOutputViewControllerDelegate {
public:
    std::shared_ptr<GXMapping> outputViewControllerMappingForIndex(OutputEditor&,
                                                                   std::uint64_t index) override {
        // An index past the end gives null instead of reading beyond the vector.
        return index < mappings.size() ? mappings[index] : nullptr;
    }
    void outputViewControllerSetOutputForInput(OutputEditor&, std::shared_ptr<GXOutput> output,
                                               std::shared_ptr<GXInputPathElement> input) override {
        // On failure QVERIFY returns from this method only: the test is marked as failed, the
        // commit is not recorded, and the remaining acts still run.
        QVERIFY(input);
        // A null output is a commit too, one that binds nothing. It is kept apart from no call at
        // all, which leaves the list empty.
        commits << (output ? formOf(*output) : QStringLiteral("none"));
    }
    // The order matters: acts name mappings by index, so 0 is Default, 1 is Games and 2 is Work in
    // the rows below.
    std::vector<std::shared_ptr<GXMapping>> mappings{std::make_shared<GXMapping>("Default"),
                                                     std::make_shared<GXMapping>("Games"),
                                                     std::make_shared<GXMapping>("Work")};
    QStringList commits;
};

// Puts the editor in a real window with a delegate, a mapping list and an input three levels deep.
// Tests either load an output and read the controls, or call act and read recorder->commits.
struct Rig {
    Rig() {
        auto* layout = new QVBoxLayout(&window);
        editor = new GXOutputViewController(center, &window);
        layout->addWidget(editor);
        editor->setDelegate(recorder);
        // Comes after the editor is built, so that the editor is there to receive the list and can
        // fill its pop-ups before any test loads an output.
        announceList();
        device = std::make_shared<GXInputPathElement>("Pad #1", std::nullopt,
                                                      std::weak_ptr<GXInputPathElement>());
        axis = std::make_shared<GXInputPathElement>("X axis", "Axis 1", device);
        half = std::make_shared<GXInputPathElement>("high", "High", axis);
        // Each element gets its parent on construction, so children can only be attached
        // afterwards. The editor's title is built from this chain: device, axis, half.
        axis->setChildren(GXInputPathElement::Children{half});
        device->setChildren(GXInputPathElement::Children{axis});
        window.show();
        window.activateWindow();
    }
    // Tells the editor about the current list. Call it after changing recorder->mappings, or the
    // name of a mapping in it, because the vector itself notifies no one. The list must not be
    // empty, since its first entry is sent along.
    void announceList() {
        center.postPayload(kMappingListChangedNotification, nullptr,
                           GXMappingListChangedInfo{recorder->mappings, recorder->mappings[0]});
    }
    // The input is always half, so loading null means an input with no binding. That differs from
    // a fresh Rig, where no input has been loaded and the controls are disabled.
    void load(std::shared_ptr<GXOutput> output) { editor->loadOutputForInput(output, half); }

    // One act of the user, by name.
    void act(const QString& what) {
        // An act is a word and an optional argument, as "row 3" or "smooth". A missing or
        // non-numeric argument leaves n at 0, and "alt l" reads its letter from parts[1] instead.
        // A word that matches no branch does nothing, so a misspelt act shows up only as a missing
        // commit.
        const QStringList parts = what.split(' ');
        const QString kind = parts[0];
        const int n = parts.size() > 1 ? parts[1].toInt() : 0;
        if (kind == "row") QTest::mouseClick(editor->radioButton(n), Qt::LeftButton);
        // The Linux key code as X11 gives it (+8), to the key field or to the focus.
        if (kind == "key" || kind == "tapkey" || kind == "typed") {
            // The key is Key_unknown, so only the native scan code tells which key it was. For
            // "key 30" the event carries 38, and the editor commits GXOutputKeyPress(0), shown as
            // A.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, quint32(n + 8), 0,
                            0);
            // "key" and "tapkey" address a field directly, whether or not it has the focus;
            // "typed" follows the focus and so also tests that the editor moved it to the right
            // place.
            QWidget* to = kind == "key"      ? editor->keyInput()
                          : kind == "tapkey" ? editor->sideKey(OutputEditor::Side::Tap)
                                             : QApplication::focusWidget();
            QVERIFY(to);
            QApplication::sendEvent(to, &press);
        }
        const auto tap = OutputEditor::Side::Tap, hold = OutputEditor::Side::Hold;
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so
        // emitting it stands for that choice. The emission does not change the pop-up's current
        // index by itself; the editor has to work from n.
        if (kind == "held") emit editor->whileHeldPopup()->activated(n);
        if (kind == "tapkind") emit editor->sideKind(tap)->activated(n);
        if (kind == "holdkind") emit editor->sideKind(hold)->activated(n);
        if (kind == "tapdetail") emit editor->sideDetail(tap)->activated(n);
        if (kind == "holddetail") emit editor->sideDetail(hold)->activated(n);
        // setValue signals only when the value changes, so setting the time already shown would
        // commit nothing.
        if (kind == "ms") editor->holdTimeSpin()->setValue(n);
        // The keyboard: a mnemonic (the button's click is animated), or a key to the focus.
        if (kind == "alt") {
            QTest::keyClick(&window, parts[1].at(0).toLatin1(), Qt::AltModifier);
            // Keeps the event loop running until the animated click has finished; otherwise the
            // next act would come before the click took effect.
            QTest::qWait(150);
        }
        const QMap<QString, Qt::Key> keys{{"down", Qt::Key_Down}, {"up", Qt::Key_Up},
                                          {"tab", Qt::Key_Tab}};
        if (keys.contains(kind)) {
            // Without a focused widget there is nothing to send the key to, so the act fails here
            // instead of passing a null pointer on.
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), keys[kind]);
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

// QtTest runs each private slot as a test, and the slot with the suffix _data supplies the rows
// for the slot it is named after. Each test builds its own Rig, so no commits or control states
// carry over.
class OutputViewControllerTest : public QObject {
    Q_OBJECT
private slots:
    void eachActCommitsItsOutput_data() {
        QTest::addColumn<QString>("acts");
        QTest::addColumn<QStringList>("commits");
        const QString none = QStringLiteral("none");
        // A separate Recorder from the one in the Rig. Its mappings are other objects with the
        // same names, which is enough because the expected outputs are compared as text.
        const Recorder r;
        auto switchTo = [&r](std::size_t i) {
            GXOutputMapping output;
            output.setMapping(r.mappings[i]);
            return formOf(output);
        };
        // Row 0 is already checked for an unbound input, yet clicking it still commits.
        QTest::newRow("nothing") << "row 0" << QStringList{none};
        // The row alone has no key to bind yet, so it commits null; the key that follows commits
        // the real output.
        QTest::newRow("key press before a key") << "row 1" << QStringList{none};
        QTest::newRow("key press, then A")
            << "row 1,key 30" << QStringList{none, formOf(GXOutputKeyPress(0))};
        QTest::newRow("a key captured on an unbound input")
            << "key 48" << QStringList{};  // the field has no focus: nothing is captured
        // Unlike the key press row, a mapping switch without a target makes no commit at all, so
        // the delegate is not told to clear the binding.
        QTest::newRow("mapping switch with none chosen commits nothing")
            << "row 2" << QStringList{};
        QTest::newRow("mapping switch to Games") << "row 2,popup 1" << QStringList{switchTo(1)};
        QTest::newRow("mouse move") << "row 3" << QStringList{formOf(GXOutputMouseMove(0, 10))};
        // Using a control also chooses its row: from an unbound input, one click on segment 3
        // gives one commit with that direction and the starting speed of 10.
        QTest::newRow("mouse move down")
            << "direction 3" << QStringList{formOf(GXOutputMouseMove(3, 10))};
        // The slider counts in tenths: 250 commits 25. Exactly 0 does not commit a speed of 0 but
        // falls back to 10, the speed the row starts with.
        QTest::newRow("mouse speed, then exactly 0")
            << "row 3,speed 250,speed 0"
            << QStringList{formOf(GXOutputMouseMove(0, 10)), formOf(GXOutputMouseMove(0, 25)),
                           formOf(GXOutputMouseMove(0, 10))};
        QTest::newRow("mouse button") << "row 4" << QStringList{formOf(GXOutputMouseButton(0))};
        QTest::newRow("middle mouse button")
            << "button 2" << QStringList{formOf(GXOutputMouseButton(2))};
        // Segments and stored directions differ: segment 0 is 1 and segment 1 is -1, while the
        // rows and the loading test below show 2 for segment 2 and -2 for segment 3.
        QTest::newRow("scroll") << "row 5" << QStringList{formOf(GXOutputMouseScroll(1, 1, false))};
        QTest::newRow("scroll down")
            << "scroll 1" << QStringList{formOf(GXOutputMouseScroll(-1, 1, false))};
        // Switching smoothness on commits 10.5, the slider at 150 commits 15, and switching it off
        // goes back to 1 instead of keeping the 15.
        QTest::newRow("smooth on, faster, off")
            << "smooth,scrollspeed 150,smooth"
            << QStringList{formOf(GXOutputMouseScroll(1, 10.5f, true)),
                           formOf(GXOutputMouseScroll(1, 15, true)),
                           formOf(GXOutputMouseScroll(1, 1, false))};
        // A null side means that nothing is bound to the tap or to the hold; the other side and
        // the time are still committed.
        const auto tapOrHold = [](std::shared_ptr<GXOutput> tap, std::shared_ptr<GXOutput> hold,
                                  int ms) { return formOf(GXOutputTapOrHold(tap, hold, ms)); };
        const auto layer = [&r](std::size_t i) {
            auto output = std::make_shared<GXOutputMappingWhileHeld>();
            output->setMapping(r.mappings[i]);
            return output;
        };
        const auto switchOutput = [&r](std::size_t i) {
            auto output = std::make_shared<GXOutputMapping>();
            output->setMapping(r.mappings[i]);
            return output;
        };
        const auto keyA = std::make_shared<GXOutputKeyPress>(0);
        const auto button = [](std::uint32_t b) { return std::make_shared<GXOutputMouseButton>(b); };
        // Choosing the row commits at once, with both sides empty and 200 ms.
        const QString emptyTapOrHold = tapOrHold(nullptr, nullptr, 200);
        QTest::newRow("mapping while held with none chosen commits nothing")
            << "row 6" << QStringList{};
        QTest::newRow("mapping while held, Work") << "held 2" << QStringList{formOf(*layer(2))};
        QTest::newRow("tap or hold") << "row 7" << QStringList{emptyTapOrHold};
        // Five acts, five commits. Kind 4 is the key press, still without a key, so the first
        // commit is empty. Kind 3 is the mapping while held, still without a target, so the third
        // commit repeats the second; the target and the time then each change one part.
        QTest::newRow("tap A, hold for Games, after 500 ms by mouse")
            << "tapkind 4,tapkey 30,holdkind 3,holddetail 1,ms 500"
            << QStringList{emptyTapOrHold, tapOrHold(keyA, nullptr, 200),
                           tapOrHold(keyA, nullptr, 200), tapOrHold(keyA, layer(1), 200),
                           tapOrHold(keyA, layer(1), 500)};
        // A scroll is complete as soon as its kind is chosen, so the hold commits direction 1 and
        // then 2. The tap's mapping switch has no target until tapdetail, so its kind only repeats
        // the previous commit.
        QTest::newRow("hold scrolls left, tap switches to Default")
            << "holdkind 5,holddetail 2,tapkind 2,tapdetail 0"
            << QStringList{tapOrHold(nullptr, std::make_shared<GXOutputMouseScroll>(1, 1, false), 200),
                           tapOrHold(nullptr, std::make_shared<GXOutputMouseScroll>(2, 1, false), 200),
                           tapOrHold(nullptr, std::make_shared<GXOutputMouseScroll>(2, 1, false), 200),
                           tapOrHold(switchOutput(0),
                                     std::make_shared<GXOutputMouseScroll>(2, 1, false), 200)};
        // Mnemonics and arrows: the kinds step by, the key press last takes the next key.
        QTest::newRow("tap or hold by keyboard")
            << "alt l,alt p,down,down,down,down,typed 30,alt d,down,tab,down,alt a,up"
            << QStringList{emptyTapOrHold,
                           tapOrHold(button(0), nullptr, 200),
                           emptyTapOrHold,
                           emptyTapOrHold,
                           emptyTapOrHold,
                           tapOrHold(keyA, nullptr, 200),
                           tapOrHold(keyA, button(0), 200),
                           tapOrHold(keyA, button(1), 200),
                           tapOrHold(keyA, button(1), 250)};
        // The mnemonic chooses the row and commits nothing, Tab goes on to the pop-up, and Down
        // moves from no choice to the first mapping, Default.
        QTest::newRow("mapping while held by keyboard")
            << "alt w,tab,down" << QStringList{formOf(*layer(0))};
        QTest::newRow("from a key to nothing")
            << "row 1,key 30,row 0" << QStringList{none, formOf(GXOutputKeyPress(0)), none};
    }
    void eachActCommitsItsOutput() {
        QFETCH(QString, acts);
        QFETCH(QStringList, commits);
        Rig rig;
        // Mnemonics, Tab and typed keys depend on the focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        // Gives the editor an input first, because its controls stay disabled without one.
        rig.load(nullptr);
        for (const QString& act : acts.split(',')) rig.act(act);
        // Joined in order, so a missing, extra or misplaced commit fails the row.
        QCOMPARE(rig.recorder->commits.join('\n'), commits.join('\n'));
    }

    void anUnboundInputShowsNothingChosen() {
        Rig rig;
        // No input: everything off and disabled, no row.
        QVERIFY(!rig.editor->radioButton(0)->isEnabled());
        QVERIFY(rig.editor->title()->text().isEmpty());
        // Loaded first so that the null load has real state to clear: a direction, a speed and a
        // checked row.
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
        // Loading moves the same sliders and buttons as the user does, but must not commit, or
        // showing a binding would write it back.
        QCOMPARE(rig.recorder->commits, QStringList{});
    }

    void loadingAScrollShowsItsSmoothness() {
        Rig rig;
        // Direction -2 shows as segment 3 and speed 12 as 120 on the slider.
        rig.load(std::make_shared<GXOutputMouseScroll>(-2, 12, true));
        QVERIFY(rig.editor->radioButton(5)->isChecked());
        QVERIFY(rig.editor->smoothCheck()->isChecked());
        QVERIFY(rig.editor->scrollSpeedSlider()->isEnabled());
        QCOMPARE(rig.editor->scrollSpeedSlider()->value(), 120);
        QCOMPARE(rig.editor->scrollDirSelect()->selected(), std::optional<std::size_t>(3));
        rig.load(std::make_shared<GXOutputMouseScroll>(1, 7, false));
        QVERIFY(!rig.editor->smoothCheck()->isChecked());
        // Without smoothness the slider is disabled, but it still shows the loaded speed, 7 as 70.
        QVERIFY(!rig.editor->scrollSpeedSlider()->isEnabled());
        QCOMPARE(rig.editor->scrollSpeedSlider()->value(), 70);
    }

    void thePopupFollowsItsMappingThroughRenameMoveAndRemoval() {
        Rig rig;
        // The pop-up has to follow this object, not its name or position: the test changes the
        // name, then the index, then takes it out of the list.
        auto games = rig.recorder->mappings[1];
        auto output = std::make_shared<GXOutputMapping>();
        output->setMapping(games);
        rig.load(output);
        QCOMPARE(rig.editor->mappingPopup()->currentIndex(), 1);
        // isVisibleTo asks whether the label is hidden within the editor, so the answer does not
        // depend on the window being on screen.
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

        // After the swap the mapping stands at index 2. Erasing it there leaves the object alive
        // through games and the output, so the editor must clear the choice because the list lacks
        // it, not because it is gone.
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

    void loadingShowsALayerAndATapOrHold() {
        Rig rig;
        auto layer = std::make_shared<GXOutputMappingWhileHeld>();
        layer->setMapping(rig.recorder->mappings[2]);
        rig.load(layer);
        QVERIFY(rig.editor->radioButton(OutputEditor::MappingWhileHeld)->isChecked());
        QCOMPARE(rig.editor->whileHeldPopup()->currentText(), QStringLiteral("Work"));
        rig.load(std::make_shared<GXOutputTapOrHold>(std::make_shared<GXOutputKeyPress>(0), layer,
                                                     750));
        const auto tap = OutputEditor::Side::Tap, hold = OutputEditor::Side::Hold;
        QVERIFY(rig.editor->radioButton(OutputEditor::TapOrHold)->isChecked());
        // The same layer now belongs to the hold side, so the pop-up of the row for a mapping
        // while held must drop its earlier choice.
        QCOMPARE(rig.editor->whileHeldPopup()->currentIndex(), -1);
        QCOMPARE(rig.editor->sideKind(tap)->currentText(), QStringLiteral("Key press"));
        // Each side shows one of two controls: the key field for a key press, the detail pop-up
        // for a kind with a target to choose.
        QVERIFY(rig.editor->sideKey(tap)->isVisibleTo(rig.editor));
        QVERIFY(!rig.editor->sideDetail(tap)->isVisibleTo(rig.editor));
        QCOMPARE(rig.editor->sideKey(tap)->textField()->text(), QStringLiteral("A"));
        QCOMPARE(rig.editor->sideKind(hold)->currentText(), QStringLiteral("Mapping while held"));
        QCOMPARE(rig.editor->sideDetail(hold)->currentText(), QStringLiteral("Work"));
        QVERIFY(!rig.editor->sideKey(hold)->isVisibleTo(rig.editor));
        QCOMPARE(rig.editor->holdTimeSpin()->value(), 750);
        // A hold's target that left the list is named in its pop-up.
        auto gone = std::make_shared<GXOutputMapping>();
        gone->setMappingName("Gone");
        rig.load(std::make_shared<GXOutputTapOrHold>(nullptr, gone));
        QCOMPARE(rig.editor->sideDetail(hold)->currentIndex(), -1);
        // A combo box shows its placeholder while the index is -1, so the name is visible without
        // becoming an entry that could be chosen.
        QCOMPARE(rig.editor->sideDetail(hold)->placeholderText(), QStringLiteral("Gone"));
        QCOMPARE(rig.editor->holdTimeSpin()->value(), GXOutputTapOrHold::kDefaultMs);
        QCOMPARE(rig.recorder->commits, QStringList{});
    }

    void everyControlIsNamedForScreenReaders() {
        Rig rig;
        rig.load(nullptr);
        // The search is recursive and also finds the inner widgets that Qt builds, such as the
        // line edit of a spin box.
        const auto widgets = rig.editor->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            // Widgets that cannot take the focus are skipped, except key fields, which are checked
            // whatever their policy.
            if (w->focusPolicy() == Qt::NoFocus && !qobject_cast<GXKeyInputField*>(w)) continue;
            // A line edit inside another control is skipped; the control around it is checked
            // instead.
            if (qobject_cast<QLineEdit*>(w) && w->parentWidget() != rig.editor) continue;
            // A button may go by its visible text or an accessible name. Other widgets pass here
            // and must have an accessible name in the next check.
            QVERIFY2(!w->accessibleName().isEmpty() ||
                         !qobject_cast<QAbstractButton*>(w) ||
                         !static_cast<QAbstractButton*>(w)->text().isEmpty(),
                     qPrintable(w->objectName()));
            if (!qobject_cast<QAbstractButton*>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        // The sides' controls say which side they are.
        QCOMPARE(rig.editor->sideKind(OutputEditor::Side::Tap)->accessibleName(),
                 QStringLiteral("Tap output kind"));
        QCOMPARE(rig.editor->sideKey(OutputEditor::Side::Hold)->accessibleName(),
                 QStringLiteral("Key for a hold"));
    }

    void focusKeyGoesToTheKeyFieldOnlyForNothingOrAKey() {
        Rig rig;
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        // With a mouse move loaded, focusKey must leave the focus alone, or the next key pressed
        // could replace the binding.
        rig.load(std::make_shared<GXOutputMouseMove>(1, 10));
        rig.editor->focusKey();
        QVERIFY(!rig.editor->keyInput()->hasFocus());
        rig.load(nullptr);
        rig.editor->focusKey();
        QVERIFY(rig.editor->keyInput()->hasFocus());
        // The next key binds at once.
        rig.act("key 30");
        QCOMPARE(rig.recorder->commits, QStringList{formOf(GXOutputKeyPress(0))});
        // Capturing a key also moves the choice from row 0 to the key press row, without a click
        // on it.
        QVERIFY(rig.editor->radioButton(1)->isChecked());
        // Moving from the key press to the mouse move clears the key field.
        rig.act("row 3");
        QVERIFY(rig.editor->keyInput()->textField()->text().isEmpty());
    }
};

// Starts a QApplication, which widgets need. The .moc include below is required because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(OutputViewControllerTest)
#include "output_view_controller_test.moc"
