/*
 * Publishes a virtual game pad through the kernel's uhid interface. Creation opens the node, sends
 * the descriptor and identity, and only then builds the object, whose constructor starts watching
 * for kernel events. States go out from updateHIDState, while incoming events are drained on the
 * loop and report requests answered with an error. The destructor takes the pad away again.
 */
#include "platform/linux/uhid_brindle_device.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/log.h"
#include "platform/virtual_gamepad.h"

namespace garvish {

namespace {

// The first `size` bytes of an event: the kernel clears the rest of its copy itself.
bool writeEvent(int fd, const uhid_event& event, std::size_t size = sizeof(uhid_event)) {
    // An interrupted write is repeated. A short write sets no errno, so EIO is put there for the
    // callers that report it.
    for (;;) {
        const ssize_t n = write(fd, &event, size);
        if (n == static_cast<ssize_t>(size)) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n >= 0) errno = EIO;
        return false;
    }
}

}  // namespace

UhidBrindleDevice::UhidBrindleDevice(RunLoop& loop, int fd) : loop_(loop), fd_(fd) {
    watch_ = loop_.watchFd(fd_, [this] { readEvents(); });
}

Result<std::unique_ptr<UhidBrindleDevice>> UhidBrindleDevice::create(
    RunLoop& loop, const std::vector<std::uint8_t>& descriptor, const std::string& productString,
    const char* path) {
    // This bound protects the copy into the fixed rd_data array below and makes the size fit the
    // 16-bit rd_size.
    if (descriptor.empty() || descriptor.size() > HID_MAX_DESCRIPTOR_SIZE)
        return posixError(EINVAL, "HID report descriptor of unusable size");
    const int fd = open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return posixError(errno, std::string("cannot open ") + path);
    auto event = std::make_unique<uhid_event>();
    std::memset(event.get(), 0, sizeof *event);
    event->type = UHID_CREATE2;
    auto& create = event->u.create2;
    // A name too long for the field is cut, and the terminating zero is kept.
    std::snprintf(reinterpret_cast<char*>(create.name), sizeof create.name, "%s",
                  productString.c_str());
    std::snprintf(reinterpret_cast<char*>(create.phys), sizeof create.phys, "garvish");
    create.rd_size = static_cast<__u16>(descriptor.size());
    create.bus = kVirtualGamepadBus;
    create.vendor = kVirtualGamepadVendorId;
    create.product = kVirtualGamepadProductId;
    create.version = kVirtualGamepadVersion;
    create.country = 0;
    std::memcpy(create.rd_data, descriptor.data(), descriptor.size());
    if (!writeEvent(fd, *event)) {
        // close() may change errno, so the cause is saved first.
        const int err = errno;
        close(fd);
        return posixError(err, "cannot create the virtual game pad");
    }
    return std::unique_ptr<UhidBrindleDevice>(new UhidBrindleDevice(loop, fd));
}

UhidBrindleDevice::~UhidBrindleDevice() {
    // No read may be started by the loop once the descriptor is closed, so the watch goes first.
    loop_.unwatch(watch_);
    uhid_event event;
    std::memset(&event, 0, sizeof event);
    event.type = UHID_DESTROY;
    writeEvent(fd_, event);
    close(fd_);
}

void UhidBrindleDevice::updateHIDState(const std::vector<std::uint8_t>& report) {
    // The size is the header plus the report's bytes, so a 20-byte report writes kHeaderSize + 20.
    const std::size_t size = input_.fill(report);
    if (!writeEvent(fd_, input_.event(), size) && !reportedWriteError_) {
        // Once is enough: the next report would fail the same way.
        reportedWriteError_ = true;
        logf(LogLevel::Error, "cannot send the game pad state to /dev/uhid: %s",
             std::strerror(errno));
    }
}

void UhidBrindleDevice::readEvents() {
    // Reads until the non-blocking descriptor has nothing left, so one wake-up handles all queued
    // events.
    for (;;) {
        uhid_event event;
        const ssize_t n = read(fd_, &event, sizeof event);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // EAGAIN: all read
        uhid_event reply;
        std::memset(&reply, 0, sizeof reply);
        if (event.type == UHID_GET_REPORT) {
            reply.type = UHID_GET_REPORT_REPLY;
            // The kernel matches an answer to its request by this id, so it must be copied from
            // the event.
            reply.u.get_report_reply.id = event.u.get_report.id;
            // A non-zero err refuses the request at once; without a reply the requester would wait
            // until the kernel's timeout.
            reply.u.get_report_reply.err = EIO;
            writeEvent(fd_, reply);
        } else if (event.type == UHID_SET_REPORT) {
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = event.u.set_report.id;
            reply.u.set_report_reply.err = EIO;
            writeEvent(fd_, reply);
        }
    }
}

BrindleDeviceFactory UhidBrindleDevice::factory(RunLoop& loop) {
    // The loop is captured by reference and must outlive both the factory and the devices it
    // makes.
    return [&loop](const std::vector<std::uint8_t>& descriptor,
                   const std::string& productString) -> std::unique_ptr<BrindleDevice> {
        auto device = create(loop, descriptor, productString);
        if (device) return std::move(*device);
        const Error& error = device.error();
        // Missing rights and a missing node get their own advice, because the user can mend them;
        // other errors print their description. In each of these cases the caller gets null.
        if (error.code == EACCES || error.code == EPERM) {
            std::fputs(
                "garvish: no permission to open /dev/uhid; install "
                "resources/udev/70-garvish.rules (see README) and log in again\n",
                stderr);
        } else if (error.code == ENOENT) {
            std::fputs(
                "garvish: /dev/uhid is missing; load the uhid kernel module "
                "(modprobe uhid)\n",
                stderr);
        } else {
            std::fprintf(stderr, "garvish: %s\n", error.localizedDescription.c_str());
        }
        return nullptr;
    };
}

}  // namespace garvish
