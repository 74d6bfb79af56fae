#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace garvish {

// What a later start asks the running one to do and answer: put a mapping in effect by its
// name, switch event simulation, tell its state.
struct InstanceCommands {
    std::optional<QString> mapping;
    std::optional<bool> simulate;
    bool status = false;
    bool any() const { return mapping || simulate || status; }
    bool operator==(const InstanceCommands&) const = default;
};

// What a second start of the application hands to the running one: its options, the files
// it was asked to open (absolute paths, as bytes: a file name need not be text in any
// encoding, and the open call must get the very bytes the command line had) and its
// commands, which the running one answers; and the activation token its launcher gave it
// (Wayland's xdg-activation token or the X11 startup id), with which the running one may
// bring its window to the front.
struct InstanceMessage {
    QStringList arguments;
    QList<QByteArray> files;
    InstanceCommands commands;
    QByteArray activationToken;
    bool operator==(const InstanceMessage&) const = default;
};

// The running one's answer to a message with commands: a status (0: done) and a text for
// the later start to print.
struct InstanceReply {
    int status = 0;
    QString text;
    bool operator==(const InstanceReply&) const = default;
};

// The wire form: the magic "GRVS", a big-endian 16-bit version, a big-endian 32-bit payload
// length, then the payload (a QDataStream of the two lists, strings then byte arrays, then
// a byte of flags and, when it names one, the mapping's name, then the activation token
// when there is one).
namespace instance_wire {
inline constexpr char kMagic[4] = {'G', 'R', 'V', 'S'};
inline constexpr quint16 kVersion = 3;
inline constexpr int kHeaderSize = 10;
// Far more than any command line; a longer message is refused unread.
inline constexpr quint32 kMaxPayload = 64 * 1024;
// The most entries one list of a message may hold.
inline constexpr int kMaxEntries = 1024;
// The longest activation token taken; launchers' tokens are a few dozen bytes.
inline constexpr int kMaxActivationToken = 4096;

// The receiver's one-byte answer: the message was taken, or refused (over the limits, or
// not parsed); nothing at all for what is not a garvish message.
inline constexpr char kTaken = '\x01';
inline constexpr char kRefused = '\x02';

// After kTaken, a message with commands gets its reply: a status byte, a big-endian 32-bit
// length and the text in UTF-8, at most kMaxPayload bytes.
QByteArray encodeReply(const InstanceReply& reply);
inline constexpr int kReplyHeaderSize = 5;
// The reply's text length from its header, or nothing when it is over the limit.
std::optional<quint32> replyLength(const QByteArray& header);

QByteArray encode(const InstanceMessage& message);
// The message as one or more wire messages, each within the limits the receiver takes:
// the first carries the arguments, the files are spread over as many as they need, and the
// last carries the commands and the activation token, so that the files are opened before
// the commands run.
QList<QByteArray> encodeInParts(const InstanceMessage& message);

// What the header announces: the payload length, or nothing (with `why`) for a header
// that is not ours or announces too much.
std::optional<quint32> payloadLength(const QByteArray& header, QString* why);
// The message in a payload, or nothing (with `why`) when it does not parse.
std::optional<InstanceMessage> decodePayload(const QByteArray& payload, QString* why);
}  // namespace instance_wire

}  // namespace garvish
