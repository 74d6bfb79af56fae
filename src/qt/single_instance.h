#pragma once

#include <QFileSystemWatcher>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "qt/instance_message.h"

namespace garvish {

// One application per user session. The first start locks a file in the user's runtime
// folder (reachable by this user only) and keeps the lock for as long as it lives, and
// listens on a local socket beside it; a later start finds the lock taken, hands its
// command line over the socket and is told to exit. A later start never becomes a second
// primary while the first one lives: when the running one does not take the message (it is
// stopped, or too busy to answer), the later start fails and says so. The lock dies with
// its process, so a socket left by a dead one is replaced.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, HandedOver, Failed };

    // How long a later start tries to reach the running one.
    static constexpr int kHandOverTimeoutMs = 5000;
    // Connections served at once, so that idle peers cannot use up the process's files.
    static constexpr int kMaxConnections = 32;

    // `folder` holds the socket and its lock: the runtime folder by default
    // ($XDG_RUNTIME_DIR, or Qt's private fallback).
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();
    QString socketPath() const;
    QString lockPath() const;

    // Becomes the primary instance, or hands `message` to the running one. On Failed,
    // errorString() says why. A message with commands is HandedOver once the running one has
    // answered them: reply() has its answer.
    Role start(const InstanceMessage& message);
    QString errorString() const { return error_; }
    const InstanceReply& reply() const { return reply_; }

    // On the primary, while a message with commands is being delivered: its answer, sent to
    // the later start. A message whose handler does not answer gets status 0 and no text.
    void answerCommands(const InstanceReply& reply);

    // Messages that arrive before this are taken and held; from now on they are delivered
    // (the held ones first, in order, from the event loop).
    void startDelivering();

signals:
    // A later start's message, on the primary instance.
    void messageReceived(const garvish::InstanceMessage& message);

private:
    enum class Answer { Taken, Refused, None };
    Answer handOver(const QByteArray& bytes, int timeoutMs, bool awaitReply);
    bool takeLock();
    int openLockFile() const;
    bool listen();
    void acceptConnections();
    void serve(class QLocalSocket* socket);
    struct Taken {
        InstanceMessage message;
        QPointer<class QLocalSocket> replyTo;  // for a message with commands
    };
    void take(Taken taken);
    void deliver(const Taken& taken);
    void listenAgainIfClosed();

    QString folder_;
    QString error_;
    QLocalServer server_;
    int lockFd_ = -1;
    bool holdsLock_ = false;  // the primary: its lock file goes with it
    // The connections being read, oldest first.
    QList<class QLocalSocket*> served_;
    bool crowded_ = false;
    bool delivering_ = false;
    QList<Taken> held_;
    QPointer<class QLocalSocket> replyTo_;  // the message being delivered awaits an answer
    InstanceReply reply_;
    // Qt closes a server for good when accepting fails (out of files): it is opened again
    // when its file goes, when a connection frees a file, and after a failed try.
    QFileSystemWatcher socketFileWatch_;
    QTimer listenRetry_;
    int listenRetryMs_;
};

}  // namespace garvish
