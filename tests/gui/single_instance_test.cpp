#include "qt/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include "qt/instance_message.h"

namespace garvish {

namespace {
const QString kProbe = QStringLiteral(GARVISH_PROBE);

bool waitForLine(QProcess& p, const QString& line, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (p.canReadLine()) {
            if (QString::fromUtf8(p.readLine()).trimmed() == line) return true;
        }
        p.waitForReadyRead(50);
    }
    return false;
}

QByteArray header(const char magic[4], quint16 version, quint32 length) {
    QByteArray b(magic, 4);
    QDataStream out(&b, QIODevice::Append);
    out.setByteOrder(QDataStream::BigEndian);
    out << version << length;
    return b;
}
}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString folder() const { return dir_.path(); }
    QString socketPath() const { return SingleInstance(folder()).socketPath(); }

    void startPrimary(QProcess& p) {
        p.start(kProbe, {folder()});
        QVERIFY(waitForLine(p, "primary"));
    }
    void quit(QProcess& primary) {
        QProcess q;
        q.start(kProbe, {folder(), "--quit"});
        QVERIFY(q.waitForFinished(5000));
        QVERIFY(primary.waitForFinished(5000));
        QCOMPARE(primary.exitCode(), 0);
    }

private slots:
    void messagesRoundTrip() {
        InstanceMessage m{{"--autostart"}, {"/tmp/a b.garvish", QString::fromUtf8("/tmp/é")}};
        const QByteArray bytes = instance_wire::encode(m);
        QString why;
        const auto length = instance_wire::payloadLength(bytes.left(10), &why);
        QVERIFY(length);
        QCOMPARE(qsizetype(*length), bytes.size() - 10);
        QCOMPARE(instance_wire::decodePayload(bytes.mid(10), &why), m);
    }

    void malformedHeadersAndPayloadsAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = instance_wire::encode({{"-x"}, {"/f"}});
        QTest::newRow("other magic") << header("XXXX", 1, 4) + good.mid(10);
        QTest::newRow("version 2") << header("GRVS", 2, good.size() - 10) + good.mid(10);
        QTest::newRow("oversized") << header("GRVS", 1, 64 * 1024 + 1);
        QTest::newRow("truncated payload") << header("GRVS", 1, 3) + QByteArray("\0\0\0", 3);
        QTest::newRow("trailing bytes")
            << header("GRVS", 1, good.size() - 10 + 1) + good.mid(10) + QByteArray(1, '\0');
        QTest::newRow("huge count")
            << header("GRVS", 1, 8) + QByteArray("\x7f\xff\xff\xff\0\0\0\0", 8);
    }
    void malformedHeadersAndPayloadsAreRefused() {
        QFETCH(QByteArray, bytes);
        QString why;
        const auto length = instance_wire::payloadLength(bytes.left(10), &why);
        if (length) QVERIFY(!instance_wire::decodePayload(bytes.mid(10, *length), &why));
        QVERIFY(!why.isEmpty());
    }

    void aSecondStartHandsOverAndExitsZero() {
        QProcess primary;
        startPrimary(primary);
        QProcess second;
        second.setWorkingDirectory(folder());
        second.start(kProbe, {folder(), "--autostart", "my mapping.garvish"});
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("handed over"));
        QVERIFY(waitForLine(primary, "received --autostart | " + folder() + "/my mapping.garvish"));
        // Reachable by this user only.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(socketPath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 077, 0u);
        quit(primary);
    }

    void twoStartedTogetherLeaveExactlyOne() {
        QProcess a, b;
        a.start(kProbe, {folder()});
        b.start(kProbe, {folder()});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        QElapsedTimer t;
        t.start();
        // One of them hands over and ends; the other stays and is the primary.
        while (a.state() != QProcess::NotRunning && b.state() != QProcess::NotRunning &&
               t.elapsed() < 5000)
            QTest::qWait(20);
        QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
        QProcess& running = &ended == &a ? b : a;
        QCOMPARE(ended.exitCode(), 0);
        QCOMPARE(ended.readAllStandardOutput().trimmed(), QByteArray("handed over"));
        QCOMPARE(running.state(), QProcess::Running);
        QVERIFY(waitForLine(running, "primary"));
        quit(running);
    }

    void garbageOnTheSocketChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("hello, are you there?\n");
        QTest::newRow("oversized") << header("GRVS", 1, 0x7fffffff) + QByteArray(100, 'x');
        QTest::newRow("bad payload") << header("GRVS", 1, 4) + QByteArray("\xff\xff\xff\xff", 4);
        QTest::newRow("half a header") << QByteArray("GRV");
    }
    void garbageOnTheSocketChangesNothing() {
        QFETCH(QByteArray, bytes);
        QProcess primary;
        startPrimary(primary);
        QLocalSocket s;
        s.connectToServer(socketPath());
        QVERIFY(s.waitForConnected(2000));
        s.write(bytes);
        QVERIFY(s.waitForBytesWritten(2000));
        // The primary drops the sender (at once, or after its read timeout) and says so.
        QVERIFY(s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(5000));
        QByteArray err;
        QVERIFY(QTest::qWaitFor(
            [&] {
                err += primary.readAllStandardError();
                return err.contains("Ignored a message");
            },
            5000));
        QCOMPARE(primary.state(), QProcess::Running);
        QVERIFY(!primary.readAllStandardOutput().contains("received"));
        // It still serves the next start.
        quit(primary);
    }

    void aStaleSocketIsRecovered() {
        // A socket file that nobody listens on, as a killed process leaves it.
        const QByteArray path = QFile::encodeName(socketPath());
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
        QVERIFY(QFile::exists(socketPath()));
        QProcess primary;
        startPrimary(primary);
        quit(primary);
    }

    void aKilledPrimaryIsReplaced() {
        QProcess first;
        startPrimary(first);
        first.kill();
        first.waitForFinished();
        QProcess second;
        startPrimary(second);
        quit(second);
    }
};

}  // namespace garvish

QTEST_GUILESS_MAIN(garvish::SingleInstanceTest)
#include "single_instance_test.moc"
