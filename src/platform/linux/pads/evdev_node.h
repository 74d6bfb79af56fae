#pragma once

#include <linux/input.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/result.h"
#include "platform/hid_device_properties.h"
#include "platform/linux/pads/evdev_report_encoder.h"

struct libevdev;

namespace garvish {

// What an event node is: its name and ids, and its controls with their state now.
struct EvdevNodeInfo {
    HIDDeviceProperties properties;
    EvdevCapabilities capabilities;
};

// One open event node, read through libevdev, which keeps the node's state and reads it
// again when the kernel drops events (SYN_DROPPED).
class EvdevNode {
public:
    // Opens the node read-only and non-blocking and reads its capabilities and state.
    static Result<std::unique_ptr<EvdevNode>> open(const std::string& devnode);
    ~EvdevNode();
    EvdevNode(const EvdevNode&) = delete;
    EvdevNode& operator=(const EvdevNode&) = delete;

    int fd() const { return fd_; }
    const EvdevNodeInfo& info() const { return info_; }

    // libevdev_next_event: 0 for an event, 1 for an event of a resynchronisation after
    // SYN_DROPPED, -EAGAIN when nothing is pending, another negative errno on failure.
    int next(unsigned flags, input_event& event);

    // Takes the node for this process alone (EVIOCGRAB), or gives it back.
    Result<void> grab(bool exclusive);

private:
    EvdevNode(int fd, libevdev* device) : fd_(fd), device_(device) {}
    int fd_ = -1;
    libevdev* device_ = nullptr;
    EvdevNodeInfo info_;
};

// libevdev's read flags and statuses, which evdev_node.cpp checks against its header.
inline constexpr unsigned kEvdevReadNormal = 2;  // LIBEVDEV_READ_FLAG_NORMAL
inline constexpr unsigned kEvdevReadSync = 1;    // LIBEVDEV_READ_FLAG_SYNC
inline constexpr int kEvdevEvent = 0;            // LIBEVDEV_READ_STATUS_SUCCESS
inline constexpr int kEvdevResyncEvent = 1;      // LIBEVDEV_READ_STATUS_SYNC

// What draining a node came to.
struct EvdevDrain {
    int error = 0;         // the errno that ended reading; 0 when the node is only empty
    unsigned resyncs = 0;  // SYN_DROPPED seen, each followed by a fresh read of the state
};

// Reads every pending event of `node` (anything with next() as EvdevNode has it) into
// `encoder`, handing the report to `deliver` at each SYN_REPORT that changed it and after
// each resynchronisation. Stops when the node is empty or fails, or when `deliver` answers
// false (its listener has closed the node).
template <typename Node, typename Deliver>
EvdevDrain drainEvdevEvents(Node& node, EvdevReportEncoder& encoder, Deliver&& deliver) {
    EvdevDrain drain;
    // Answers false when reading must stop.
    auto take = [&](const input_event& event) {
        if (event.type == EV_SYN && event.code == SYN_REPORT) {
            if (encoder.changed()) return deliver(encoder.takeReport());
        } else if (event.type != EV_SYN) {
            encoder.apply(event.type, event.code, event.value);
        }
        return true;
    };
    for (;;) {
        input_event event{};
        int rc = node.next(kEvdevReadNormal, event);
        if (rc == kEvdevEvent) {
            if (!take(event)) return drain;
            continue;
        }
        if (rc == kEvdevResyncEvent) {
            // Events were lost: libevdev hands out the difference to the state it reads now,
            // ending with a SYN_REPORT; half a frame from before the loss goes with it.
            ++drain.resyncs;
            for (;;) {
                rc = node.next(kEvdevReadSync, event);
                if (rc != kEvdevResyncEvent) break;
                if (!take(event)) return drain;
            }
            if (encoder.changed() && !deliver(encoder.takeReport())) return drain;
            if (rc == -EAGAIN) continue;
        }
        if (rc == -EINTR) continue;
        if (rc == -EAGAIN) return drain;
        drain.error = rc < 0 ? -rc : EIO;
        return drain;
    }
}

}  // namespace garvish
