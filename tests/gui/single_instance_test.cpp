/*
 * Tests the hand-over between program starts from two sides. The first tests encode and decode
 * messages and replies in this process, feeding the decoder malformed bytes as well. The later
 * ones run the probe program as real processes in a temporary folder: one becomes the primary,
 * further starts or raw sockets talk to it, and its printed lines and exit code show what arrived.
 * The folder is shared by the whole test object, so a test has to end its primary, normally
 * through quit(), before the next one can start its own.
 */
#include "qt/single_instance.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include "qt/instance_message.h"

// Lets the type travel through a QVariant, as the "commands" column below needs. The macro has to
// stand outside the namespace, with the full name.
Q_DECLARE_METATYPE(garvish::InstanceCommands)

namespace garvish {

namespace {
// Path of the probe program. The build passes it in as a macro, which must expand to a string
// literal.
const QString kProbe = QStringLiteral(GARVISH_PROBE);

// Reads and drops lines until one equals `line`, so what came before the match is gone for later
// readers. Lines are trimmed first, hence `line` must have no space at its ends: the probe's
// "received --autostart | " is matched by "received --autostart |".
bool waitForLine(QProcess& p, const QString& line, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (p.canReadLine()) {
            if (QString::fromUtf8(p.readLine()).trimmed() == line) return true;
        }
        // No event loop runs here, so this call is what moves the child's output into the buffer
        // that canReadLine() looks at.
        p.waitForReadyRead(50);
    }
    return false;
}

// Builds a message header by hand: four bytes of magic, two of version, four of payload length,
// ten in all, big-endian. The length is not checked against anything, which lets a test announce a
// payload other than the one it sends.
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
    // A temporary instance that is never started; it is only asked where its socket would be.
    QString socketPath() const { return SingleInstance(folder()).socketPath(); }

    // The probe prints "primary" only after start() gave it that role, so once this returns a
    // later start finds it in place. A failed QVERIFY here returns from the helper alone: the
    // calling test is marked as failed but runs on.
    void startPrimary(QProcess& p) {
        p.start(kProbe, {folder()});
        QVERIFY(waitForLine(p, "primary"));
    }
    // A primary that may have at most `files` open files.
    void startPrimaryWithFileLimit(QProcess& p, int files) {
        // What it logs about the crowd is not read: it must not fill the pipe.
        p.setStandardErrorFile(QProcess::nullDevice());
        // The limit set in the shell is inherited across exec, and exec keeps the process id, so
        // `p` controls the probe itself and not a shell around it. $0 is the probe, $1 the folder.
        p.start("sh", {"-c", QStringLiteral("ulimit -n %1 && exec \"$0\" \"$1\"").arg(files),
                       kProbe, folder()});
        QVERIFY(waitForLine(p, "primary"));
    }
    // Files named in the primary's "received" lines until `count` have come.
    static int waitForFiles(QProcess& primary, int count) {
        // Sums over several "received" lines, since a hand-over may arrive in parts. Names are
        // split at spaces, so neither they nor the folder's path may contain one. Whole lines are
        // counted, so the result can exceed `count`; after ten seconds it may be less.
        int files = 0;
        QElapsedTimer t;
        t.start();
        while (files < count && t.elapsed() < 10000) {
            while (primary.canReadLine()) {
                const QString line = QString::fromUtf8(primary.readLine()).trimmed();
                if (line.startsWith("received"))
                    files += line.section(" | ", 1).split(' ', Qt::SkipEmptyParts).size();
            }
            primary.waitForReadyRead(50);
        }
        return files;
    }
    // Connects `s` to the primary and writes `bytes` on it.
    void send(QLocalSocket& s, const QByteArray& bytes) {
        s.connectToServer(socketPath());
        QVERIFY(s.waitForConnected(2000));
        s.write(bytes);
        QVERIFY(s.waitForBytesWritten(2000));
    }
    // `count` connections that send nothing.
    std::vector<std::unique_ptr<QLocalSocket>> openIdleConnections(int count) {
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < count; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(socketPath());
            // The result is left unchecked and the socket kept either way: callers open more
            // connections than the primary has files for. The connections last as long as the
            // returned vector holds them.
            idle.back()->waitForConnected(100);
        }
        return idle;
    }
    // A later start hands "--autostart" over to `primary`.
    void handsOver(QProcess& primary) {
        // Expects the primary's output up to this line to be of no further use, since
        // waitForLine() drops it.
        const Outcome second = secondStart({"--autostart"});
        QCOMPARE(second.status, 0);
        QCOMPARE(second.out, QByteArray("handed over"));
        QVERIFY(waitForLine(primary, "received --autostart |"));
    }
    // A start that hands over `args`: its exit status and what it printed.
    struct Outcome {
        int status;
        QByteArray out, err;
    };
    // The working directory is the test folder, because the probe puts its current folder in front
    // of file names. This blocks without running the event loop, so the primary must be another
    // process; one living in this process could not answer.
    Outcome secondStart(const QStringList& args, int ms = 15000) {
        QProcess p;
        p.setWorkingDirectory(folder());
        p.start(kProbe, QStringList{folder()} + args);
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
            return {-1, p.readAllStandardOutput(), p.readAllStandardError()};
        }
        // An exit code means something only after a normal exit. A crash gives -1, as a timeout
        // does, so neither can pass for a status of 0 or 1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput().trimmed(), p.readAllStandardError()};
    }
    // Ends the primary through the channel itself: a further start hands over "--quit", and the
    // primary leaves its loop on receiving it. This also proves that it still serves, which is why
    // tests of misuse end with it. The primary prints a "received" line for it, so checks that
    // nothing was received come before.
    void quit(QProcess& primary) {
        QProcess q;
        q.start(kProbe, {folder(), "--quit"});
        QVERIFY(q.waitForFinished(5000));
        QVERIFY(primary.waitForFinished(5000));
        QCOMPARE(primary.exitCode(), 0);
    }

private slots:
    void messagesRoundTrip_data() {
        QTest::addColumn<InstanceCommands>("commands");
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("no command") << InstanceCommands{} << QByteArray();
        QTest::newRow("a mapping")
            << InstanceCommands{QStringLiteral("Caf\u00e9 \"2\""), {}, false} << QByteArray();
        QTest::newRow("an empty name") << InstanceCommands{QString(), {}, false} << QByteArray();
        QTest::newRow("simulation off, status") << InstanceCommands{{}, false, true} << QByteArray();
        QTest::newRow("a Wayland token")
            << InstanceCommands{} << QByteArray("kwin-4_a5f3c8e2-66cd-4b5e-9a3e-0d3b1a1f7c2e");
        QTest::newRow("an X11 startup id, all commands")
            << InstanceCommands{QStringLiteral("Racing"), true, true}
            << QByteArray("openbox-1234-host-garvish-0_TIME48217");
    }
    void messagesRoundTrip() {
        QFETCH(InstanceCommands, commands);
        QFETCH(QByteArray, token);
        // The second file name holds the byte 0xe9 alone, which is not valid UTF-8; a codec that
        // took names through QString would change it.
        InstanceMessage m{
            {"--autostart"}, {"/tmp/a b.garvish", "/tmp/caf\xe9.garvish"}, commands, token};
        // The first ten bytes are the header and the rest is the payload, here and in the tests
        // below. The announced length must be exactly that rest.
        const QByteArray bytes = instance_wire::encode(m);
        QString why;
        const auto length = instance_wire::payloadLength(bytes.left(10), &why);
        QVERIFY(length);
        QCOMPARE(qsizetype(*length), bytes.size() - 10);
        QCOMPARE(instance_wire::decodePayload(bytes.mid(10), &why), m);
        // Cut anywhere in the commands, the payload does not parse.
        for (qsizetype cut = 1; cut <= 5; ++cut)
            QVERIFY(!instance_wire::decodePayload(bytes.mid(10).chopped(cut), &why));
    }

    // A message split into parts for its many files: the commands come with the last.
    void commandsTravelWithTheLastPart() {
        QList<QByteArray> files;
        // Five files more than one message may hold, which makes a second part necessary but not a
        // third.
        for (int i = 0; i < instance_wire::kMaxEntries + 5; ++i) files << QByteArray::number(i);
        const InstanceCommands commands{QStringLiteral("Racing"), true, true};
        const QList<QByteArray> parts =
            instance_wire::encodeInParts({{"-x"}, files, commands, "token-7"});
        QCOMPARE(parts.size(), 2);
        QString why;
        const auto first = instance_wire::decodePayload(parts[0].mid(10), &why);
        const auto last = instance_wire::decodePayload(parts[1].mid(10), &why);
        QCOMPARE(first->commands, InstanceCommands{});
        QVERIFY(first->activationToken.isEmpty());
        QCOMPARE(last->commands, commands);
        QCOMPARE(last->activationToken, QByteArray("token-7"));
    }

    void repliesRoundTripWithinTheLimit() {
        const QByteArray bytes = instance_wire::encodeReply({1, QStringLiteral("no mapping \u00e9")});
        const auto length = instance_wire::replyLength(bytes.left(instance_wire::kReplyHeaderSize));
        QVERIFY(length);
        QCOMPARE(bytes.at(0), '\x01');
        QCOMPARE(QString::fromUtf8(bytes.mid(instance_wire::kReplyHeaderSize)),
                 QStringLiteral("no mapping \u00e9"));
        QCOMPARE(qsizetype(*length), bytes.size() - instance_wire::kReplyHeaderSize);
        // The size is given because the literal starts with a zero byte and would otherwise be
        // taken as empty. It is a status of 0 followed by a length of 0x7fffffff, far over the
        // limit.
        QVERIFY(!instance_wire::replyLength(QByteArray("\x00\x7f\xff\xff\xff", 5)));
    }

    void malformedHeadersAndPayloadsAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = instance_wire::encode({{"-x"}, {"/f"}, {}, {}});
        QTest::newRow("other magic") << header("XXXX", 1, 4) + good.mid(10);
        QTest::newRow("version 1") << header("GRVS", 1, good.size() - 10) + good.mid(10);
        QTest::newRow("oversized") << header("GRVS", 2, 64 * 1024 + 1);
        // An empty list is written as a four-byte count of zero, so three bytes end inside the
        // first count.
        QTest::newRow("truncated payload") << header("GRVS", 2, 3) + QByteArray("\0\0\0", 3);
        // The header counts the additional byte, so the length is consistent and it is the payload
        // decoder that must object to what is left after the last field.
        QTest::newRow("trailing bytes")
            << header("GRVS", 2, good.size() - 10 + 1) + good.mid(10) + QByteArray(1, '\0');
        // The count claims 0x7fffffff entries in a payload of eight bytes; it must be refused from
        // the size at hand.
        QTest::newRow("huge count")
            << header("GRVS", 2, 8) + QByteArray("\x7f\xff\xff\xff\0\0\0\0", 8);
        // Two empty lists, then flags: an unknown bit; a token announced and empty; a token
        // over its limit.
        const QByteArray lists("\0\0\0\0\0\0\0\0", 8);
        // Gives the payload a correct header, so that a refusal can only come from the payload's
        // content.
        const auto message = [](const QByteArray& payload) {
            return header("GRVS", instance_wire::kVersion, payload.size()) + payload;
        };
        QTest::newRow("unknown flag") << message(lists + '\x20');
        QTest::newRow("empty token") << message(lists + '\x10' + QByteArray("\0\0\0\0", 4));
        QByteArray longToken;
        QDataStream tokenOut(&longToken, QIODevice::WriteOnly);
        // QDataStream writes a byte array as a four-byte length and then the bytes, which is the
        // form a token has after the flags.
        tokenOut << QByteArray(instance_wire::kMaxActivationToken + 1, 'a');
        QTest::newRow("token over the limit") << message(lists + '\x10' + longToken);
    }
    void malformedHeadersAndPayloadsAreRefused() {
        QFETCH(QByteArray, bytes);
        QString why;
        const auto length = instance_wire::payloadLength(bytes.left(10), &why);
        // Some rows fail at the header and others only at the payload. Either step may refuse, but
        // one of them has to, and it must leave a reason in `why`.
        if (length) QVERIFY(!instance_wire::decodePayload(bytes.mid(10, *length), &why));
        QVERIFY(!why.isEmpty());
    }

    void aSecondStartHandsOverAndExitsZero() {
        QProcess primary;
        startPrimary(primary);
        QProcess second;
        second.setWorkingDirectory(folder());
        // A relative name with a space in it: it must arrive as one file, with the second start's
        // own folder in front.
        second.start(kProbe, {folder(), "--autostart", "my mapping.garvish"});
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("handed over"));
        QVERIFY(waitForLine(primary, "received --autostart | " + folder() + "/my mapping.garvish"));
        // Reachable by this user only.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(socketPath()).constData(), &st), 0);
        // The mask covers the permission bits of the group and of others.
        QCOMPARE(st.st_mode & 077, 0u);
        quit(primary);
    }

    void twoStartedTogetherLeaveExactlyOne() {
        QProcess a, b;
        a.start(kProbe, {folder()});
        b.start(kProbe, {folder()});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        QElapsedTimer t;
        // The wait below runs the event loop, through which QProcess learns that a child has
        // ended; without it state() would stay at Running.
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
        // Announces far more than it sends. The primary can refuse it from the header, without
        // waiting for the rest.
        QTest::newRow("oversized") << header("GRVS", 2, 0x7fffffff) + QByteArray(100, 'x');
        QTest::newRow("bad payload") << header("GRVS", 2, 4) + QByteArray("\xff\xff\xff\xff", 4);
        // Too short to be judged as a header, so the primary can only give up waiting for more.
        QTest::newRow("half a header") << QByteArray("GRV");
    }
    void garbageOnTheSocketChangesNothing() {
        QFETCH(QByteArray, bytes);
        QProcess primary;
        startPrimary(primary);
        QLocalSocket s;
        send(s, bytes);
        // The primary drops the sender (at once, or after its read timeout) and says so.
        QVERIFY(s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(5000));
        // Collected over several reads, since the log line may come in pieces.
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
        // bind() creates the file, and closing the descriptor does not remove it. As listen() is
        // not called, a connection to it is refused.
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

    void aStoppedPrimaryIsNeverReplaced() {
        QProcess primary;
        startPrimary(primary);
        // A stopped process keeps its files and locks, and the kernel still queues connections to
        // its listening socket. A later start can therefore connect, but gets no reply.
        QCOMPARE(::kill(primary.processId(), SIGSTOP), 0);
        // Nobody answers, yet a garvish lives: the second start says so and does not take
        // over, however long the first one has been running.
        QElapsedTimer t;
        t.start();
        const Outcome second = secondStart({"--autostart"});
        ::kill(primary.processId(), SIGCONT);
        // The first process was continued before these checks, because a failing one returns from
        // the test at once and would leave it stopped.
        QCOMPARE(second.status, 1);
        QVERIFY2(second.err.contains("did not answer"), second.err.constData());
        QVERIFY(!second.out.contains("primary"));
        QVERIFY(t.elapsed() < 10000);
        // The first one goes on serving.
        const Outcome third = secondStart({"--autostart"});
        QCOMPARE(third.status, 0);
        QCOMPARE(third.out, QByteArray("handed over"));
        quit(primary);
    }

    void manyFilesAreHandedOverInParts() {
        QProcess primary;
        startPrimary(primary);
        QStringList files;
        // Each name has 44 characters, so the 1100 names alone take 48,400 bytes, before the
        // folder's path is added to each.
        for (int i = 0; i < 1100; ++i)
            files << QStringLiteral("a-rather-long-mapping-file-name-%1.garvish").arg(i, 4, 10, QChar('0'));
        const Outcome second = secondStart(files);
        QCOMPARE(second.status, 0);
        QCOMPARE(second.out, QByteArray("handed over"));
        QCOMPARE(waitForFiles(primary, 1100), 1100);
        quit(primary);
    }

    // Messages of ours that the primary cannot take are answered with a refusal.
    void overTheLimitIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QList<QByteArray> files;
        // encode() puts everything in one message, unlike encodeInParts(), so one file over the
        // limit yields a message the primary must turn down.
        for (int i = 0; i < instance_wire::kMaxEntries + 1; ++i) files << QByteArray::number(i);
        QTest::newRow("too many files") << instance_wire::encode({{}, files, {}, {}});
        // Only the header is sent: the refusal has to come from the announced length, with no
        // payload following.
        QTest::newRow("too long")
            << header("GRVS", instance_wire::kVersion, instance_wire::kMaxPayload + 1);
        QTest::newRow("other version") << header("GRVS", 9, 0);
    }
    void overTheLimitIsRefused() {
        QFETCH(QByteArray, bytes);
        QProcess primary;
        startPrimary(primary);
        QLocalSocket s;
        send(s, bytes);
        QVERIFY(QTest::qWaitFor([&] { return s.bytesAvailable() > 0 || !s.isOpen(); }, 5000));
        // A reply starts with its status byte. Unlike the garbage above, these messages carry the
        // right magic, and the sender is told.
        QCOMPARE(s.read(1), QByteArray(1, instance_wire::kRefused));
        QVERIFY(!primary.readAllStandardOutput().contains("received"));
        quit(primary);
    }

    void idleConnectionsDoNotLockOutASecondStart() {
        QProcess primary;
        startPrimaryWithFileLimit(primary, 1024);
        // More connections than the 1024 files the primary may have open. They stay open during
        // the hand-over and are closed only afterwards.
        auto idle = openIdleConnections(1100);
        handsOver(primary);
        idle.clear();
        quit(primary);
    }

    void theServerListensAgainAfterAcceptingFailed() {
        QProcess primary;
        // Fewer files than connections it serves at once: accepting runs out of them.
        startPrimaryWithFileLimit(primary, 24);
        auto idle = openIdleConnections(40);
        // Gives the primary time to run out of files before the connections close. Closing them
        // lets it free descriptors, and the hand-over then shows that it accepts again.
        QTest::qWait(300);
        idle.clear();
        handsOver(primary);
        quit(primary);
    }

    void aRemovedSocketFileIsMadeAgain() {
        QProcess primary;
        startPrimary(primary);
        // Cleaners of the runtime folder remove files they do not know.
        QVERIFY(QFile::remove(socketPath()));
        // Later starts find the primary by this path, so the hand-over has to wait until the file
        // is back.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()), 5000);
        handsOver(primary);
        quit(primary);
    }

    void aPrimaryAtRestNeverWakes() {
        QProcess primary;
        startPrimary(primary);
        // Every thread's context switches: a timer or a poll would switch at least once a
        // second.
        const auto switches = [&primary] {
            quint64 total = 0;
            const QString tasks = QStringLiteral("/proc/%1/task").arg(primary.processId());
            for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile status(tasks + '/' + task + "/status");
                // A thread may end between the listing and the opening; its file is then gone and
                // is skipped.
                if (!status.open(QIODevice::ReadOnly)) continue;
                for (const QByteArray& line : status.readAll().split('\n'))
                    if (line.contains("ctxt_switches:"))
                        total += line.split(':').value(1).trimmed().toULongLong();
            }
            return total;
        };
        // Start-up's own work (delivering held messages) is over within a moment.
        QTest::qWait(500);
        // Nothing may contact the primary between the two readings, since a connection would wake
        // it.
        const quint64 before = switches();
        QTest::qWait(3000);
        QCOMPARE(switches(), before);
        quit(primary);
    }

    void messagesAreHeldUntilDeliveryStarts() {
        SingleInstance primary(folder());
        QCOMPARE(primary.start({}), SingleInstance::Role::Primary);
        QSignalSpy received(&primary, &SingleInstance::messageReceived);
        QProcess second;
        second.start(kProbe, {folder(), "--first"});
        // The primary lives in this process and answers from its event loop, so the wait must run
        // that loop. QProcess::waitForFinished() would block it, and the second start would get no
        // answer.
        QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 8000));
        QCOMPARE(second.exitCode(), 0);
        // The second start has already ended with success, so its message was accepted, yet no
        // signal has been emitted.
        QCOMPARE(received.size(), 0);
        primary.startDelivering();
        // wait() notices only signals emitted while it runs. The test thus also requires that held
        // messages are handed on from the event loop, not from within startDelivering().
        QVERIFY(received.wait(2000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].value<InstanceMessage>().arguments, QStringList{"--first"});
    }

    // The primary that ends takes its files with it, and the next start is the primary.
    void anEndedPrimaryLeavesNoFile() {
        {
            SingleInstance primary(folder());
            QCOMPARE(primary.start({}), SingleInstance::Role::Primary);
            QVERIFY(QFile::exists(primary.lockPath()));
        }
        // QDir::System makes the listing include sockets, which it would otherwise leave out. The
        // folder is the shared one, so nothing from earlier tests may remain in it either.
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{});
        QProcess next;
        startPrimary(next);
        quit(next);
    }

    // A name in Latin-1 is no UTF-8: its bytes arrive as the command line had them.
    void fileNamesArriveAsTheirBytes() {
        QProcess primary;
        startPrimary(primary);
        // The shell's printf turns octal 351 into the byte 0xe9, the one the last check looks for.
        QProcess third;
        third.setWorkingDirectory(folder());
        // QProcess passes arguments through QFile::encodeName; start it through sh instead.
        third.start("sh", {"-c", "exec \"$0\" \"$1\" \"$(printf 'caf\\351.garvish')\"", kProbe,
                           folder()});
        QVERIFY(third.waitForFinished(15000));
        QCOMPARE(third.exitCode(), 0);
        QByteArray line;
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (primary.canReadLine()) {
                    const QByteArray l = primary.readLine();
                    if (l.contains(".garvish")) line = l;
                }
                primary.waitForReadyRead(20);
                return !line.isEmpty();
            },
            5000));
        // Two spaces follow "received" because the list of arguments between them is empty.
        QCOMPARE(line.trimmed(), "received  | " + QFile::encodeName(folder()) + "/caf\xe9.garvish");
        quit(primary);
    }

    void aKilledPrimaryIsReplaced() {
        QProcess first;
        startPrimary(first);
        // SIGKILL leaves the process no chance to clean up, so the next start has to cope with
        // what remains. Waiting for the end first makes sure that it does not meet a living
        // primary.
        first.kill();
        first.waitForFinished();
        QProcess second;
        startPrimary(second);
        quit(second);
    }
};

}  // namespace garvish

// Creates a QCoreApplication, so the sockets and processes have an event loop, while no display is
// needed.
QTEST_GUILESS_MAIN(garvish::SingleInstanceTest)
#include "single_instance_test.moc"
