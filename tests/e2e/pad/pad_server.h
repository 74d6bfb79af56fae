// The device end of one USB/IP connection: answers the host's requests for the emulated pad,
// holds interrupt IN requests until the scenario has a read for them, and reports every
// event through a line-oriented log.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "usbip_wire.h"
#include "wired_pad_model.h"

namespace garvish::e2e {

class PadServer {
public:
    using LogLine = std::function<void(const std::string&)>;

    PadServer(int socketFd, LogLine log, WiredPadModel model = {});
    ~PadServer();
    PadServer(const PadServer&) = delete;
    PadServer& operator=(const PadServer&) = delete;

    int fd() const { return fd_; }
    bool connected() const { return fd_ >= 0; }

    // Reads and answers one request; false once the host has gone.
    bool handleOneRequest();

    // Queues a read for the pad's interrupt IN endpoint; it completes the oldest held IN
    // request, now or as soon as one arrives.
    void queueRead(std::vector<uint8_t> bytes) { reads_.push_back(std::move(bytes)); }
    std::size_t queuedReads() const { return reads_.size(); }
    bool canSendRead() const;
    // Completes one held IN request with the oldest queued read.
    void sendQueuedRead();

    void disconnect();

private:
    struct HeldRequest {
        uint32_t seqnum;
        int32_t length;
    };

    void answerSubmit(const UsbipRequest& request, const std::vector<uint8_t>& payload);
    void answerControl(const UsbipRequest& request, const std::vector<uint8_t>& payload);
    void answerUnlink(const UsbipRequest& request);
    bool sendAll(const std::vector<uint8_t>& bytes);

    int fd_;
    LogLine log_;
    WiredPadModel model_;
    // IN requests held per endpoint address, oldest first.
    std::map<uint8_t, std::deque<HeldRequest>> held_;
    std::deque<std::vector<uint8_t>> reads_;
};

std::string hexBytes(const uint8_t* data, std::size_t size);

}  // namespace garvish::e2e
