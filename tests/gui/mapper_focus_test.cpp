// The mapper on a real X server with a window manager: while its window is active a pad
// selects what it touches; with simulation on and another application's window in front,
// the bound key is posted instead and the window shows nothing new.
#include <QApplication>
#include <QProcess>
#include <QTest>

#include "gui/mapper_window_rig.h"
#include "mapping/output_key_press.h"
#include "ui/device_view_controller.h"
#include "ui/qt_application_activity.h"
#include "unit/engine/engine_test_support.h"

using namespace garvish;
using namespace garvish::guitest;

class MapperFocusTest : public QObject {
    Q_OBJECT
private slots:
    void padInputIsShownInFrontAndPostedBehindAnotherWindow() {
        enginetest::OutputServices outputs;
        // The application's own state decides.
        Mapper m(std::make_shared<MemoryUserDefaults>(), [](NotificationCenter& center) {
            return std::make_shared<QtApplicationActivity>(center);
        });
        m.launch();
        QVERIFY(QTest::qWaitForWindowActive(&m.window()));
        QTRY_VERIFY(m.rig.source->isOpen());
        m.rig.engine->currentMapping()->setOutputForUID(std::make_shared<GXOutputKeyPress>(12),
                                                        "1:7:1~Button 2");
        const auto pad = m.rig.plugIn(7);
        QVERIFY(m.rig.source->sendReport(pad, {0x01, 0x80}));
        QVERIFY(m.window().deviceView()->selectedHandler());
        QCOMPARE(QString::fromStdString(m.window().deviceView()->selectedHandler()->uid()),
                 QStringLiteral("1:7:1~Button 1"));
        QVERIFY(outputs.poster->eventsOf<KeyboardEvent>().empty());

        m.controller->simulatingEventsChanged(true);
        QProcess other;
        other.start(QStringLiteral("xlogo"), {});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::applicationState() != Qt::ApplicationActive,
                                 10000);
        QVERIFY(m.rig.source->sendReport(pad, {0x02, 0x80}));
        QCOMPARE(outputs.poster->eventsOf<KeyboardEvent>(),
                 (std::vector<KeyboardEvent>{{12, true}}));
        QCOMPARE(QString::fromStdString(m.window().deviceView()->selectedHandler()->uid()),
                 QStringLiteral("1:7:1~Button 1"));
        QVERIFY(m.rig.source->sendReport(pad, {0x00, 0x80}));
        QCOMPARE(outputs.poster->eventsOf<KeyboardEvent>(),
                 (std::vector<KeyboardEvent>{{12, true}, {12, false}}));
        other.kill();
        other.waitForFinished();
    }
};

QTEST_MAIN(MapperFocusTest)
#include "mapper_focus_test.moc"
