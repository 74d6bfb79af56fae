#include "qt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/log.h"

namespace garvish {

namespace {
constexpr int kConnectTimeoutMs = 1000;
// Between two tries to reach a running instance that is still starting.
constexpr int kRetryMs = 100;
// A sender that stops half-way is dropped after this long.
constexpr int kReadTimeoutMs = 2000;
// Listening again after it failed (out of files): the first retry, doubled up to the last.
constexpr int kFirstListenRetryMs = 250;
constexpr int kLastListenRetryMs = 16000;
const QString kCannotTell = QStringLiteral("cannot make sure that no other garvish runs");

void logIgnored(const QString& why) {
    logWarning(
        QStringLiteral("Ignored a message on the instance socket: %1").arg(why).toStdString());
}

void drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

void answer(QLocalSocket* socket, char reply) {
    socket->putChar(reply);
    socket->flush();
    socket->disconnectFromServer();
}

// The process that holds the lock, as it wrote itself into the lock file.
QString lockHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    const long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
    return pid > 0 ? QStringLiteral("garvish (process %1)").arg(pid) : QStringLiteral("garvish");
}
}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), listenRetryMs_(kFirstListenRetryMs) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    // Nothing is polled: the socket file going away (removed by someone, or by Qt when it
    // closes the server after a failed accept), a served connection freeing its file and a
    // failed listen's retry are the only moments to look again.
    connect(&socketFileWatch_, &QFileSystemWatcher::fileChanged, this,
            &SingleInstance::listenAgainIfClosed);
    listenRetry_.setSingleShot(true);
    connect(&listenRetry_, &QTimer::timeout, this, &SingleInstance::listenAgainIfClosed);
}

SingleInstance::~SingleInstance() {
    // The connections go with the server; they no longer count.
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) socket->disconnect(this);
    // The primary leaves no file behind. It removes the lock file while it still holds the
    // lock; a start that opened the file just before locks a file nobody else finds, sees
    // that, and opens the path anew (takeLock).
    if (holdsLock_) ::unlink(QFile::encodeName(lockPath()).constData());
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::defaultFolder() {
    // Qt answers $XDG_RUNTIME_DIR when it is ours and mode 0700, else a private fallback.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const { return QDir(folder_).filePath("garvish.socket"); }
QString SingleInstance::lockPath() const { return QDir(folder_).filePath("garvish.lock"); }

int SingleInstance::openLockFile() const {
    // Held open (and locked, by the primary) for the life of the process; not inherited.
    return ::open(QFile::encodeName(lockPath()).constData(),
                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
}

bool SingleInstance::takeLock() {
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) return false;
        // The lock counts only on the file that the path names now: a primary that ended
        // removes its file, and a lock on that removed file would make a second primary.
        struct stat held {}, named {};
        if (::fstat(lockFd_, &held) == 0 &&
            ::lstat(QFile::encodeName(lockPath()).constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            holdsLock_ = true;
            // Who holds it, for the message of a later start that cannot reach us.
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(lockFd_, 0) == 0)
                (void)!::pwrite(lockFd_, pid.constData(), pid.size(), 0);
            return true;
        }
        const int fd = openLockFile();
        if (fd < 0) return false;
        ::close(lockFd_);
        lockFd_ = fd;
    }
    errno = EWOULDBLOCK;
    return false;
}

bool SingleInstance::listen() {
    // We hold the lock: whatever socket file is there was left by a dead process.
    QLocalServer::removeServer(socketPath());
    if (!server_.listen(socketPath())) return false;
    // The watch follows the file, not its name: the new file is watched anew.
    if (!socketFileWatch_.files().isEmpty()) socketFileWatch_.removePaths(socketFileWatch_.files());
    socketFileWatch_.addPath(socketPath());
    return true;
}

SingleInstance::Role SingleInstance::start(const InstanceMessage& message) {
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        error_ = QStringLiteral("%1: no runtime folder for the instance socket").arg(kCannotTell);
        return Role::Failed;
    }
    lockFd_ = openLockFile();
    if (lockFd_ < 0) {
        error_ = QStringLiteral("%1: cannot open %2: %3")
                     .arg(kCannotTell, lockPath(), QString::fromLocal8Bit(std::strerror(errno)));
        return Role::Failed;
    }
    const QList<QByteArray> parts = instance_wire::encodeInParts(message);
    qsizetype sent = 0;
    const QDeadlineTimer deadline(kHandOverTimeoutMs);
    for (;;) {
        if (takeLock()) {
            if (sent > 0) {
                // The running one took part of the message and ended before the rest.
                error_ = QStringLiteral("the running garvish ended during the hand-over");
                return Role::Failed;
            }
            if (!listen()) {
                error_ = QStringLiteral("%1: %2").arg(kCannotTell, server_.errorString());
                return Role::Failed;
            }
            return Role::Primary;
        }
        if (errno != EWOULDBLOCK) {
            error_ = QStringLiteral("%1: cannot lock %2: %3")
                         .arg(kCannotTell, lockPath(), QString::fromLocal8Bit(std::strerror(errno)));
            return Role::Failed;
        }
        // A running instance holds the lock: it takes the message, or nobody does.
        while (sent < parts.size()) {
            const bool last = sent == parts.size() - 1;
            const Answer a = handOver(parts[sent], int(deadline.remainingTime()),
                                      last && message.commands.any());
            if (a == Answer::Refused) {
                error_ = QStringLiteral("the running %1 refused the message").arg(lockHolder(lockFd_));
                return Role::Failed;
            }
            if (a == Answer::None) break;
            ++sent;
        }
        if (sent == parts.size()) return Role::HandedOver;
        if (deadline.hasExpired()) {
            error_ = QStringLiteral("a %1 is running but did not answer within %2 s (it may be "
                                    "busy or stopped); nothing was handed over")
                         .arg(lockHolder(lockFd_))
                         .arg(kHandOverTimeoutMs / 1000);
            if (sent > 0)
                error_ = QStringLiteral("a %1 took %2 of %3 parts of the message and then did "
                                        "not answer within %4 s")
                             .arg(lockHolder(lockFd_))
                             .arg(sent)
                             .arg(parts.size())
                             .arg(kHandOverTimeoutMs / 1000);
            return Role::Failed;
        }
        QThread::msleep(kRetryMs);
    }
}

SingleInstance::Answer SingleInstance::handOver(const QByteArray& bytes, int timeoutMs,
                                                bool awaitReply) {
    if (timeoutMs <= 0) return Answer::None;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(qMin(kConnectTimeoutMs, timeoutMs))) return Answer::None;
    socket.write(bytes);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return Answer::None;
    const auto readAtLeast = [&](qint64 count) {
        while (socket.bytesAvailable() < count)
            if (!socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
        return true;
    };
    // The running instance answers once it has taken the message.
    if (!readAtLeast(1)) return Answer::None;
    char taken = 0;
    if (!socket.getChar(&taken)) return Answer::None;
    if (taken == instance_wire::kRefused) return Answer::Refused;
    if (taken != instance_wire::kTaken) return Answer::None;
    if (!awaitReply) return Answer::Taken;
    // Then, for commands, once it has run them.
    if (!readAtLeast(instance_wire::kReplyHeaderSize)) return Answer::None;
    const QByteArray header = socket.read(instance_wire::kReplyHeaderSize);
    const auto length = instance_wire::replyLength(header);
    if (!length) return Answer::Refused;
    if (!readAtLeast(*length)) return Answer::None;
    reply_ = InstanceReply{static_cast<quint8>(header[0]), QString::fromUtf8(socket.read(*length))};
    return Answer::Taken;
}

void SingleInstance::startDelivering() {
    if (delivering_) return;
    delivering_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QList<Taken> held = std::exchange(held_, {});
            for (const Taken& taken : held) deliver(taken);
        },
        Qt::QueuedConnection);
}

void SingleInstance::take(Taken taken) {
    if (delivering_ && held_.isEmpty())
        deliver(taken);
    else
        held_ << std::move(taken);
}

void SingleInstance::deliver(const Taken& taken) {
    const bool awaitsReply = taken.message.commands.any();
    // A sender that gave up waiting gets nothing; its commands still run.
    replyTo_ = taken.replyTo;
    emit messageReceived(taken.message);
    if (awaitsReply) answerCommands({});
}

void SingleInstance::answerCommands(const InstanceReply& reply) {
    QLocalSocket* socket = std::exchange(replyTo_, nullptr);
    if (!socket) return;
    socket->write(instance_wire::encodeReply(reply));
    socket->flush();
    socket->disconnectFromServer();
}

void SingleInstance::listenAgainIfClosed() {
    if (!holdsLock_) return;
    // Listening on a file that is gone reaches nobody.
    if (server_.isListening() && QFileInfo::exists(socketPath())) return;
    server_.close();
    if (listen()) {
        listenRetryMs_ = kFirstListenRetryMs;
        logWarning("The instance socket stopped accepting connections; it listens again.");
        return;
    }
    if (!listenRetry_.isActive()) {
        listenRetry_.start(listenRetryMs_);
        listenRetryMs_ = std::min(listenRetryMs_ * 2, kLastListenRetryMs);
    }
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // A sender writes its message as soon as it is connected: at the limit the oldest
        // connection, the one most likely idle, makes room for the new one.
        if (served_.size() >= kMaxConnections) {
            // Said once per crowd, not once per connection.
            if (!crowded_)
                logIgnored(QStringLiteral("more than %1 connections at once: the oldest are "
                                          "closed")
                               .arg(kMaxConnections));
            crowded_ = true;
            drop(served_.takeFirst());
        } else if (served_.isEmpty()) {
            crowded_ = false;
        }
        served_ << socket;
        // Out of the count as soon as it is on its way out.
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { served_.removeOne(socket); });
        // A connection that is gone frees its file: enough to listen again after accepting
        // ran out of them.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            served_.removeOne(socket);
            listenAgainIfClosed();
        });
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [this, socket] {
        logIgnored(QStringLiteral("incomplete after %1 ms").arg(kReadTimeoutMs));
        served_.removeOne(socket);
        drop(socket);
    });
    timeout->start(kReadTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, timeout] {
        if (socket->bytesAvailable() < instance_wire::kHeaderSize) return;
        const QByteArray header = socket->peek(instance_wire::kHeaderSize);
        QString why;
        const auto length = instance_wire::payloadLength(header, &why);
        if (!length) {
            timeout->stop();
            logIgnored(why);
            // A message of ours that we cannot take is answered, so that its sender can say
            // so; anything else is dropped unanswered.
            if (header.startsWith(QByteArray(instance_wire::kMagic, 4)))
                answer(socket, instance_wire::kRefused);
            else
                drop(socket);
            served_.removeOne(socket);
            return;
        }
        if (socket->bytesAvailable() < instance_wire::kHeaderSize + qint64(*length)) return;
        timeout->stop();
        socket->skip(instance_wire::kHeaderSize);
        const auto message = instance_wire::decodePayload(socket->read(*length), &why);
        if (!message) {
            logIgnored(why);
            answer(socket, instance_wire::kRefused);
            return;
        }
        if (message->commands.any()) {
            // Taken now, answered once its commands have run.
            socket->putChar(instance_wire::kTaken);
            socket->flush();
            take({*message, socket});
            return;
        }
        answer(socket, instance_wire::kTaken);
        take({*message, nullptr});
    });
}

}  // namespace garvish
