/*
 * Turns messages and replies into bytes and back, so that the reading side can check them step by
 * step. A sender calls encodeInParts, which plans the parts and leaves the bytes of each to
 * encode. A receiver gives the fixed-size header to payloadLength, waits for the bytes it
 * announces, and passes the payload alone to decodePayload. The payload's layout is known in three
 * places, encode, decodePayload and the size count in encodeInParts, which must change together.
 */
#include "qt/instance_message.h"

#include <QDataStream>
#include <QIODevice>

namespace garvish::instance_wire {

namespace {
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// What a string or byte array adds to a payload: its 32-bit length and its contents.
qsizetype streamedSize(const QString& s) { return 4 + 2 * s.size(); }
// QDataStream writes strings as UTF-16, hence the factor 2 above: "abc" takes 10 bytes as a string
// and 7 as a byte array.
qsizetype streamedSize(const QByteArray& b) { return 4 + b.size(); }

// The flags' bits.
constexpr quint8 kNamesMapping = 1, kSwitchesSimulation = 2, kSimulationOn = 4, kAsksStatus = 8,
                 kCarriesActivationToken = 16, kAllFlags = 31;
}  // namespace

QByteArray encodeReply(const InstanceReply& reply) {
    // The limit applies to the UTF-8 bytes, not the characters, since replyLength refuses a larger
    // count.
    const QByteArray text = reply.text.toUtf8().left(kMaxPayload);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << static_cast<quint8>(reply.status) << static_cast<quint32>(text.size());
    bytes.append(text);
    return bytes;
}

// Needs the whole header, of which the first byte is the status and is skipped here: 00 00 00 00
// 05 gives 5.
std::optional<quint32> replyLength(const QByteArray& header) {
    if (header.size() < kReplyHeaderSize) return std::nullopt;
    QDataStream in(header.mid(1, 4));
    in.setByteOrder(QDataStream::BigEndian);
    quint32 length = 0;
    in >> length;
    if (length > kMaxPayload) return std::nullopt;
    return length;
}

// Checks no limits itself; keeping to them is the work of encodeInParts.
QByteArray encode(const InstanceMessage& message) {
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << message.arguments << message.files;
        const InstanceCommands& c = message.commands;
        // The simulation takes two bits because it has three states: not mentioned 0, switch off
        // 2, switch on 6. A named mapping, simulation off and a status request make 1 + 2 + 8 =
        // 11.
        const quint8 flags = (c.mapping ? kNamesMapping : 0) |
                             (c.simulate ? kSwitchesSimulation : 0) |
                             (c.simulate.value_or(false) ? kSimulationOn : 0) |
                             (c.status ? kAsksStatus : 0) |
                             (message.activationToken.isEmpty() ? 0 : kCarriesActivationToken);
        out << flags;
        // The optional fields follow in this fixed order, and decodePayload knows from the flags
        // alone which are there.
        if (c.mapping) out << *c.mapping;
        if (!message.activationToken.isEmpty()) out << message.activationToken;
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData(kMagic, 4);
    out << kVersion << static_cast<quint32>(payload.size());
    bytes.append(payload);
    return bytes;
}

QList<QByteArray> encodeInParts(const InstanceMessage& message) {
    QList<QByteArray> parts;
    InstanceMessage part{message.arguments, {}, {}, {}};
    // The two list counts and the flags, and room for the commands and the token in every
    // part: the last one carries them.
    const qsizetype empty =
        9 + (message.commands.mapping ? streamedSize(*message.commands.mapping) : 0) +
        (message.activationToken.isEmpty() ? 0 : streamedSize(message.activationToken));
    qsizetype size = empty;
    for (const QString& a : message.arguments) size += streamedSize(a);
    for (const QByteArray& file : message.files) {
        const qsizetype more = streamedSize(file);
        // A part without files takes the next file whatever its size, so no part is cut off before
        // it holds one. With nothing but files of 30000 bytes, two make 9 + 2 * 30004 = 60017 and
        // fit in 65536; a third would make 90021 and starts a new part.
        if (!part.files.isEmpty() &&
            (part.files.size() == kMaxEntries || size + more > qsizetype(kMaxPayload))) {
            parts << encode(part);
            // Later parts carry no arguments, so the count falls back to the bare size.
            part = InstanceMessage{};
            size = empty;
        }
        part.files << file;
        size += more;
    }
    part.commands = message.commands;
    part.activationToken = message.activationToken;
    // Sent even when there are no files, so the result holds at least one part.
    parts << encode(part);
    return parts;
}

// The magic is checked first, then the version, then the length, because the length means
// something only in a known version. `why` must not be null; it is set only on failure.
std::optional<quint32> payloadLength(const QByteArray& header, QString* why) {
    if (header.size() < kHeaderSize || !header.startsWith(QByteArray(kMagic, 4))) {
        *why = QStringLiteral("not a garvish message");
        return std::nullopt;
    }
    QDataStream in(header.mid(4, 6));
    in.setByteOrder(QDataStream::BigEndian);
    quint16 version = 0;
    quint32 length = 0;
    in >> version >> length;
    if (version != kVersion) {
        *why = QStringLiteral("unknown version %1").arg(version);
        return std::nullopt;
    }
    if (length > kMaxPayload) {
        *why = QStringLiteral("payload of %1 bytes is over the limit of %2")
                   .arg(length)
                   .arg(kMaxPayload);
        return std::nullopt;
    }
    return length;
}

namespace {
template <class Entry>
bool readList(QDataStream& in, QList<Entry>* list) {
    quint32 count = 0;
    in >> count;
    // The count is checked before any entry is read, so a damaged one cannot start a long loop. On
    // failure the list may be partly filled; decodePayload then drops the whole message.
    if (in.status() != QDataStream::Ok || count > quint32(kMaxEntries)) return false;
    for (quint32 i = 0; i < count; ++i) {
        Entry s;
        in >> s;
        if (in.status() != QDataStream::Ok) return false;
        list->append(s);
    }
    return true;
}
}  // namespace

std::optional<InstanceMessage> decodePayload(const QByteArray& payload, QString* why) {
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    InstanceMessage message;
    quint8 flags = 0;
    const auto parsed = [&] {
        if (!readList(in, &message.arguments) || !readList(in, &message.files)) return false;
        in >> flags;
        // A bit outside kAllFlags may announce a field that this reader does not know, so the
        // payload is refused rather than misread.
        if (in.status() != QDataStream::Ok || (flags & ~kAllFlags) != 0) return false;
        InstanceCommands& c = message.commands;
        if (flags & kNamesMapping) {
            QString name;
            in >> name;
            if (in.status() != QDataStream::Ok) return false;
            // An empty name still counts as a named mapping, unlike an absent one.
            c.mapping = name;
        }
        if (flags & kSwitchesSimulation) c.simulate = (flags & kSimulationOn) != 0;
        c.status = (flags & kAsksStatus) != 0;
        if (flags & kCarriesActivationToken) {
            in >> message.activationToken;
            // encode sets the flag only for a token with contents, so an empty one here marks a
            // malformed payload.
            if (in.status() != QDataStream::Ok || message.activationToken.isEmpty() ||
                message.activationToken.size() > kMaxActivationToken)
                return false;
        }
        // Bytes left over mean that the two sides disagree on the layout.
        return in.atEnd();
    };
    if (!parsed()) {
        *why = QStringLiteral("payload does not parse");
        return std::nullopt;
    }
    return message;
}

}  // namespace garvish::instance_wire
