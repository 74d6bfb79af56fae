#include "qt/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include "foundation/log.h"

namespace garvish {

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 3000;
// A sender that stops half-way is dropped after this long.
constexpr int kReadTimeoutMs = 2000;
const char kAck = '\x01';

void logIgnored(const QString& why) {
    logWarning(
        QStringLiteral("Ignored a message on the instance socket: %1").arg(why).toStdString());
}

void drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}
}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
    // Qt answers $XDG_RUNTIME_DIR when it is ours and mode 0700, else a private fallback.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const { return QDir(folder_).filePath("garvish.socket"); }

SingleInstance::Role SingleInstance::start(const InstanceMessage& message) {
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        error_ = QStringLiteral("no runtime folder for the instance socket");
        return Role::Failed;
    }
    QLockFile lock(QDir(folder_).filePath("garvish.socket.lock"));
    // A lock whose holder died is taken over by QLockFile itself.
    if (!lock.tryLock(5000)) {
        error_ = QStringLiteral("could not lock %1").arg(socketPath());
        return Role::Failed;
    }
    if (handOver(message)) return Role::HandedOver;
    // Nobody answers: whatever socket file is there is stale.
    QLocalServer::removeServer(socketPath());
    if (!server_.listen(socketPath())) {
        error_ = server_.errorString();
        return Role::Failed;
    }
    return Role::Primary;
}

bool SingleInstance::handOver(const InstanceMessage& message) {
    if (!QFileInfo::exists(socketPath())) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(instance_wire::encode(message));
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) return false;
    // The running instance answers once it has taken the message.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return false;
    char ack = 0;
    return socket.getChar(&ack) && ack == kAck;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] {
            logIgnored(QStringLiteral("incomplete after %1 ms").arg(kReadTimeoutMs));
            drop(socket);
        });
        timeout->start(kReadTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, timeout] {
            if (socket->bytesAvailable() < instance_wire::kHeaderSize) return;
            QString why;
            const auto length =
                instance_wire::payloadLength(socket->peek(instance_wire::kHeaderSize), &why);
            if (!length) {
                timeout->stop();
                logIgnored(why);
                drop(socket);
                return;
            }
            if (socket->bytesAvailable() < instance_wire::kHeaderSize + qint64(*length)) return;
            timeout->stop();
            socket->skip(instance_wire::kHeaderSize);
            const auto message = instance_wire::decodePayload(socket->read(*length), &why);
            if (!message) {
                logIgnored(why);
                drop(socket);
                return;
            }
            socket->putChar(kAck);
            socket->flush();
            socket->disconnectFromServer();
            emit messageReceived(*message);
        });
    }
}

}  // namespace garvish
