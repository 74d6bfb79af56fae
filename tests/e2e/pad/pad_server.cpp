/*
 * Serves one USB/IP connection a request at a time: the 48-byte header is read and decoded, then
 * its payload, and the command picks the answer. Control and OUT submits are answered at once,
 * while IN submits on other endpoints wait in held_ by endpoint address. A queued read goes out
 * only when the caller runs sendQueuedRead, which pairs the oldest read with the oldest request
 * held on the interrupt IN endpoint. An unlink takes a request out of held_ before that happens. A
 * negative fd_ marks a closed connection throughout.
 */
#include "pad_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

namespace garvish::e2e {
namespace {

// A stream socket may deliver a header in pieces, say 20 bytes and then 28, so this blocks until
// all have arrived. End of stream and errors other than EINTR both return false.
bool readExactly(int fd, uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

std::string hexBytes(const uint8_t* data, std::size_t size) {
    std::string text;
    // Room for a space, two digits and the terminating NUL.
    char byte[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02x" : "%02x", data[i]);
        text += byte;
    }
    return text;
}

// The server takes over the descriptor: disconnect, which the destructor also runs, closes it.
PadServer::PadServer(int socketFd, LogLine log, WiredPadModel model)
    : fd_(socketFd), log_(std::move(log)), model_(model) {}

PadServer::~PadServer() { disconnect(); }

// Safe to repeat, since fd_ becomes -1 after the first call. Held requests go because their
// seqnums mean nothing on another connection; queued reads stay.
void PadServer::disconnect() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    fd_ = -1;
    held_.clear();
}

bool PadServer::sendAll(const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a departed host into an error return instead of a SIGPIPE
        // that would end the process.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool PadServer::handleOneRequest() {
    if (fd_ < 0) return false;
    std::array<uint8_t, kUsbipHeaderSize> header;
    if (!readExactly(fd_, header.data(), header.size())) {
        log_("host-closed");
        disconnect();
        return false;
    }
    UsbipRequest request = decodeRequestHeader(header);
    // The payload must be consumed even where the answer ignores it, or the next header would be
    // read from the middle of it.
    std::vector<uint8_t> payload(request.payloadSize());
    if (!payload.empty() && !readExactly(fd_, payload.data(), payload.size())) {
        log_("host-closed");
        disconnect();
        return false;
    }
    switch (request.command) {
        case UsbipCommand::cmdSubmit:
            answerSubmit(request, payload);
            break;
        case UsbipCommand::cmdUnlink:
            answerUnlink(request);
            break;
        default:
            log_("bad-command " + std::to_string(static_cast<uint32_t>(request.command)));
            disconnect();
            return false;
    }
    return fd_ >= 0;
}

void PadServer::answerSubmit(const UsbipRequest& request, const std::vector<uint8_t>& payload) {
    if (request.endpoint == 0) {
        answerControl(request, payload);
        return;
    }
    // Adds USB's direction bit to the bare endpoint number: endpoint 1 IN becomes 0x81, endpoint 1
    // OUT stays 0x01.
    const uint8_t address =
        static_cast<uint8_t>(request.endpoint | (request.direction == kDirectionIn ? 0x80 : 0x00));
    if (request.direction == kDirectionIn) {
        // Held until a read is queued (endpoint 0x81) or for ever (the other pipes).
        held_[address].push_back({request.seqnum, request.transferLength});
        if (address == WiredPadModel::kInEndpoint) log_("in-request");
        return;
    }
    // Uses the same rule as payloadSize, where a negative length counts as no data, so dataSize is
    // also the offset of the first isochronous descriptor.
    const std::size_t dataSize =
        request.transferLength > 0 ? std::size_t(request.transferLength) : 0;
    log_("out ep=" + std::to_string(request.endpoint) + " len=" + std::to_string(dataSize) + " " +
         hexBytes(payload.data(), dataSize));
    std::vector<IsoPacketResult> iso;
    for (int32_t i = 0; i < request.isoPacketCount(); ++i) {
        // With 228 data bytes, descriptor 0 starts at 228 and descriptor 1 at 244.
        const uint8_t* d = payload.data() + dataSize + std::size_t(i) * kIsoDescriptorSize;
        auto big = [](const uint8_t* p) {
            return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        };
        // Echoes offset and length, and repeats the length as the actual length: each packet is
        // reported as fully taken, with status 0.
        iso.push_back({big(d), big(d + 4), big(d + 4), 0});
    }
    sendAll(encodeRetSubmit(request.seqnum, 0, {}, uint32_t(dataSize), iso));
}

void PadServer::answerControl(const UsbipRequest& request, const std::vector<uint8_t>& payload) {
    const SetupPacket& s = request.setup;
    ControlReply reply = model_.handleControl(s, payload);
    char line[96];
    std::snprintf(line, sizeof line, "control %02x %02x %04x %04x %04x %s", s.requestType,
                  s.request, s.value, s.index, s.length, reply.stall ? "stall" : "ok");
    log_(line);
    if (reply.stall) {
        sendAll(encodeRetSubmit(request.seqnum, kStatusStall, {}, 0));
    } else if (request.direction == kDirectionIn) {
        sendAll(encodeRetSubmit(request.seqnum, 0, reply.data, uint32_t(reply.data.size())));
    } else {
        sendAll(encodeRetSubmit(request.seqnum, 0, {}, uint32_t(payload.size())));
    }
}

// Two seqnums are involved: unlinkSeqnum names the submit to cancel, while the reply carries the
// unlink's own. A cancelled submit gets no reply of its own.
void PadServer::answerUnlink(const UsbipRequest& request) {
    int32_t status = 0;  // already answered: nothing left to unlink
    for (auto& [address, queue] : held_) {
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (it->seqnum == request.unlinkSeqnum) {
                queue.erase(it);
                status = kStatusUnlinked;
                // The erase invalidates the iterator, so this queue's loop must stop here.
                break;
            }
        }
    }
    log_(std::string("unlink ") + (status ? "held" : "late"));
    sendAll(encodeRetUnlink(request.seqnum, status));
}

bool PadServer::canSendRead() const {
    // Looks up with find because operator[] would insert an empty queue and cannot be used in a
    // const method.
    auto it = held_.find(WiredPadModel::kInEndpoint);
    return fd_ >= 0 && !reads_.empty() && it != held_.end() && !it->second.empty();
}

void PadServer::sendQueuedRead() {
    if (!canSendRead()) return;
    auto& queue = held_[WiredPadModel::kInEndpoint];
    HeldRequest held = queue.front();
    queue.pop_front();
    std::vector<uint8_t> bytes = std::move(reads_.front());
    reads_.pop_front();
    // Never more than the host asked for: the kernel drops the connection otherwise.
    if (held.length >= 0 && bytes.size() > std::size_t(held.length)) bytes.resize(held.length);
    log_("in len=" + std::to_string(bytes.size()) + " " + hexBytes(bytes.data(), bytes.size()));
    sendAll(encodeRetSubmit(held.seqnum, 0, bytes, uint32_t(bytes.size())));
}

}  // namespace garvish::e2e
