// The key field: keys captured by their position (native scan codes as X11 and Wayland give
// them, the Linux key code + 8), lone modifiers, clearing, and typing a key code.
#include "ui/key_input_field.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace garvish;

namespace {

// Writes each delegate call down as a word in one list, so a test compares the whole sequence at
// once: a missing call, an extra one and a wrong order fail alike.
class Recorder final : public GXKeyInputFieldDelegate {
public:
    void keyInputFieldDidChangeKey(KeyInputFieldRules&, std::uint16_t code) override {
        calls << QStringLiteral("change %1").arg(code);
    }
    void keyInputFieldDidClear(KeyInputFieldRules&) override { calls << QStringLiteral("clear"); }
    QStringList calls;
};

// A window with the field and a button that can take the focus from it.
struct Rig {
    // The recorder is initialised with the members, before this body runs, so it exists when it is
    // set as the delegate. The layout and both children belong to the window and go with it.
    Rig() {
        auto* layout = new QVBoxLayout(&window);
        field = new GXKeyInputField(&window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        field->rules().setDelegate(recorder);
        // The delegate is set by now, yet the rows that expect no calls show that a code set by
        // the program is not reported. "B" is also what the field must still show after steps that
        // capture nothing.
        field->setKeyCode(11);  // "B"
        window.show();
        window.activateWindow();
        // The field waits for a key only once the user gives it the focus.
        other->setFocus();
    }
    // Qt gives a widget the focus only in the active window, so tests that check the focus wait
    // for this first.
    bool ready() { return QTest::qWaitForWindowActive(&window); }
    void focusField() { QTest::mouseClick(field, Qt::LeftButton); }

    // Sends "p30+S" (press KEY_A with Shift), "r42" (release KEY_LEFTSHIFT), "P30" (a
    // repeated press), to the field while it has the focus, as the window system would.
    void send(const QString& steps) {
        // Each step is a letter, a Linux key code and any modifiers, each after its own "+":
        // "p30+S" splits into "30" and "S".
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            // A captured press gives the focus away, and later steps are dropped, as real keys
            // would go to another widget. In "p30 r30" the release is not delivered.
            if (!field->hasFocus()) return;
            const QStringList parts = step.mid(1).split('+');
            Qt::KeyboardModifiers modifiers;
            for (const QString& m : parts.mid(1)) {
                if (m == "S") modifiers |= Qt::ShiftModifier;
                if (m == "C") modifiers |= Qt::ControlModifier;
                if (m == "A") modifiers |= Qt::AltModifier;
                if (m == "M") modifiers |= Qt::MetaModifier;
            }
            // The event carries the native code, so "p30" is sent as 38.
            const quint32 scanCode = parts[0].toUInt() + 8;
            // Whatever does not start with 'r' is a press. Capital 'P' is a press as well, marked
            // as auto-repeat.
            const bool press = step[0] != 'r';
            const bool repeat = step[0] == 'P';
            // The key and text are left out on purpose: only the position may count.
            QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown,
                            modifiers, scanCode, 0, 0, QString(), repeat);
            // The event is handled before this call returns, so the focus check of the next step
            // sees its effect.
            QApplication::sendEvent(field, &event);
        }
    }

    QWidget window;
    GXKeyInputField* field;
    QLineEdit* other;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace

class KeyInputFieldTest : public QObject {
    Q_OBJECT
private slots:
    // The columns are the steps, the calls expected in order, the text shown at the end and
    // whether the field still has the focus. The reported codes are not Linux ones: A is 30 in the
    // steps and 0 in the call, so "change 0" names a real key.
    void keysAreCapturedByPosition_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepsFocus");
        // Linux key codes: 1 Esc, 14 Backspace, 15 Tab, 29 left Control, 30 A, 42 left
        // Shift, 56 left Alt, 125 left Super.
        QTest::newRow("A") << "p30 r30" << QStringList{"change 0"} << "A" << false;
        QTest::newRow("held A, repeats ignored")
            << "p30 P30 P30 r30" << QStringList{"change 0"} << "A" << false;
        // Shift's press reports nothing by itself, since a lone modifier counts at its release.
        // The A that comes first is reported, without the Shift.
        QTest::newRow("Shift-A is A")
            << "p42 p30+S r30+S r42" << QStringList{"change 0"} << "A" << false;
        QTest::newRow("Control-A is A") << "p29 p30+C" << QStringList{"change 0"} << "A" << false;
        // The focus goes although no call is made, and the field still shows the "B" it started
        // with.
        QTest::newRow("Super-A captures nothing") << "p125 p30+M" << QStringList{} << "B" << false;
        QTest::newRow("Alt-A captures nothing") << "p56 p30+A" << QStringList{} << "B" << false;
        // The held modifier decides what Backspace means: with Alt or Super it empties the field,
        // alone it is captured as code 51.
        QTest::newRow("Alt-Backspace clears") << "p56 p14+A" << QStringList{"clear"} << "" << false;
        QTest::newRow("Super-Backspace clears")
            << "p125 p14+M" << QStringList{"clear"} << "" << false;
        QTest::newRow("Backspace alone is Delete")
            << "p14" << QStringList{"change 51"} << QString::fromUtf8("\u232B") << false;
        QTest::newRow("Tab is a key, not a focus move")
            << "p15" << QStringList{"change 48"} << QString::fromUtf8("\u21E5") << false;
        QTest::newRow("Escape is a key")
            << "p1" << QStringList{"change 53"} << QString::fromUtf8("\u238B") << false;
        // Unlike an ordinary key, a lone modifier is reported at its release and leaves the field
        // waiting with the focus.
        QTest::newRow("left Shift alone")
            << "p42 r42" << QStringList{"change 56"} << QString::fromUtf8("Left \u21E7") << true;
        // Shift is still down when the steps end, so it is not yet known which modifier is meant.
        QTest::newRow("Shift held while Control goes: nothing yet")
            << "p42 p29+S r29+S" << QStringList{} << "B" << true;
        QTest::newRow("then the one released last")
            << "p42 p29+S r29+S r42" << QStringList{"change 56"} << QString::fromUtf8("Left \u21E7")
            << true;
        QTest::newRow("Control released last") << "p29 p42+C r42+C r29" << QStringList{"change 59"}
                                               << QString::fromUtf8("Left \u2303") << true;
    }
    // The highlight tells the user that the field waits for a key, so it is compared with the same
    // expectation as the focus.
    void keysAreCapturedByPosition() {
        QFETCH(QString, steps);
        QFETCH(QStringList, calls);
        QFETCH(QString, text);
        QFETCH(bool, keepsFocus);
        Rig rig;
        QVERIFY(rig.ready());
        rig.focusField();
        QVERIFY(rig.field->hasFocus());
        QVERIFY(rig.field->isHighlighted());
        rig.send(steps);
        QCOMPARE(rig.recorder->calls, calls);
        QCOMPARE(rig.field->textField()->text(), text);
        QCOMPARE(rig.field->hasFocus(), keepsFocus);
        QCOMPARE(rig.field->isHighlighted(), keepsFocus);
    }

    void aSecondClickTakesTheFocusAwayAndAThirdGivesItBack() {
        Rig rig;
        QVERIFY(rig.ready());
        rig.focusField();
        QVERIFY(rig.field->hasFocus());
        rig.focusField();
        QVERIFY(!rig.field->hasFocus());
        QVERIFY(!rig.field->isHighlighted());
        rig.focusField();
        QVERIFY(rig.field->hasFocus());
        QVERIFY(rig.field->isHighlighted());
    }

    void aDisabledFieldIgnoresClicks() {
        Rig rig;
        QVERIFY(rig.ready());
        rig.field->setEnabled(false);
        rig.focusField();
        QVERIFY(!rig.field->hasFocus());
        // Super-click is a second way into the field, so it is tried apart from the plain click.
        QTest::mouseClick(rig.field, Qt::LeftButton, Qt::MetaModifier);
        QVERIFY(!rig.field->rules().isTyping());
    }

    // The text is read as hexadecimal, with or without "0x": "31" is 3 * 16 + 1 = 49 and "0x0c" is
    // 12. The warning column is for the moment before Return, the calls and the text for after it.
    void typedKeyCodes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("text");
        QTest::newRow("31") << "31" << false << QStringList{"change 49"}
                            << QString::fromUtf8("\u2423");
        QTest::newRow("zz") << "zz" << true << QStringList{} << "B";
        // Neither warned about nor taken: Return leaves "B" in place and reports nothing.
        QTest::newRow("8000") << "8000" << false << QStringList{} << "B";
        QTest::newRow("ffff") << "ffff" << true << QStringList{} << "B";
        // Hexadecimal 10005 needs 17 bits. The warning shows while it is typed, and Return reports
        // its low 16 bits, 5.
        QTest::newRow("10005") << "10005" << true << QStringList{"change 5"} << "G";
        QTest::newRow("0x0c") << "0x0c" << false << QStringList{"change 12"} << "Q";
    }
    void typedKeyCodes() {
        QFETCH(QString, typed);
        QFETCH(bool, warning);
        QFETCH(QStringList, calls);
        QFETCH(QString, text);
        Rig rig;
        QVERIFY(rig.ready());
        // Super-click enters typing mode.
        QTest::mouseClick(rig.field, Qt::LeftButton, Qt::MetaModifier);
        QVERIFY(rig.field->rules().isTyping());
        QVERIFY(rig.field->textField()->hasFocus());
        QVERIFY(rig.field->textField()->text().isEmpty());
        QCOMPARE(rig.field->textField()->placeholderText(), QStringLiteral("enter key code"));
        QTest::keyClicks(rig.field->textField(), typed);
        // Checked before Return, because ending the typing hides the warning whatever was entered.
        QCOMPARE(rig.field->warning()->isVisibleTo(rig.field), warning);
        QCOMPARE(rig.field->warning()->toolTip(), QStringLiteral("invalid key code"));
        QTest::keyClick(rig.field->textField(), Qt::Key_Return);
        QVERIFY(!rig.field->rules().isTyping());
        QVERIFY(rig.field->textField()->isReadOnly());
        QVERIFY(!rig.field->warning()->isVisibleTo(rig.field));
        QCOMPARE(rig.recorder->calls.join(','), calls.join(','));
        QCOMPARE(rig.field->textField()->text(), text);
    }

    // Calls enterTypingMode directly, with no menu and no click, so it covers what follows once
    // typing has begun.
    void theContextMenuItemAlsoStartsTyping() {
        Rig rig;
        QVERIFY(rig.ready());
        rig.field->enterTypingMode();
        QVERIFY(rig.field->textField()->hasFocus());
        QTest::keyClicks(rig.field->textField(), "2");
        // Leaving the text ends the typing like Return.
        rig.other->setFocus();
        QVERIFY(!rig.field->rules().isTyping());
        QCOMPARE(rig.recorder->calls, QStringList{"change 2"});
        QCOMPARE(rig.field->textField()->text(), QStringLiteral("D"));
    }

    void theContextMenuOffersTypingAKeyCode() {
        Rig rig;
        QVERIFY(rig.ready());
        QString offered;
        // `offered` is read right after sendEvent, so this must run while the event is being
        // handled, in the loop the open menu runs. With no menu open the text stays empty and the
        // comparison fails.
        QTimer::singleShot(0, [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                offered += action->text() + ';';
                if (action->text() == QStringLiteral("Enter key code...")) action->trigger();
            }
            // Triggering an action from code does not close its menu, and the loop that waits for
            // the menu would go on.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                rig.field->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(rig.field, &event);
        QCOMPARE(offered, QStringLiteral("Enter key code...;Clear key;"));
        QTRY_VERIFY(rig.field->rules().isTyping());
        // The text is where the window's keys go (the platform may leave the window
        // inactive for a moment after the menu).
        QTRY_COMPARE(rig.window.focusWidget(), static_cast<QWidget*>(rig.field->textField()));
    }

    // Needs neither the focus nor an active window. Unlike setting a code from the program,
    // clear() is reported to the delegate.
    void clearingLeavesNoKey() {
        Rig rig;
        QVERIFY(rig.field->hasKeyCode());
        rig.field->clear();
        QVERIFY(!rig.field->hasKeyCode());
        QCOMPARE(rig.recorder->calls, QStringList{"clear"});
        QVERIFY(rig.field->textField()->text().isEmpty());
    }
};

QTEST_MAIN(KeyInputFieldTest)
#include "key_input_field_test.moc"
