#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "qt/instance_message.h"

namespace garvish {

// One application per user session. The first start listens on a local socket in the
// user's runtime folder (reachable by this user only); a later start finds it, hands over
// its command line and is told to exit. A lock file makes "connect, else listen" one step,
// so two starts at once leave exactly one listener; a socket left by a dead process is
// replaced.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, HandedOver, Failed };

    // `folder` holds the socket and its lock: the runtime folder by default
    // ($XDG_RUNTIME_DIR, or Qt's private fallback).
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();
    QString socketPath() const;

    // Becomes the primary instance, or hands `message` to the running one. On Failed,
    // errorString() says why.
    Role start(const InstanceMessage& message);
    QString errorString() const { return error_; }

signals:
    // A later start's message, on the primary instance.
    void messageReceived(const garvish::InstanceMessage& message);

private:
    bool handOver(const InstanceMessage& message);
    void acceptConnections();

    QString folder_;
    QString error_;
    QLocalServer server_;
};

}  // namespace garvish
