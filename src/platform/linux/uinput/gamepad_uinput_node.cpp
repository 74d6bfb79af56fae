/*
 * Creates the game pad's uinput node and carries the kernel's force-feedback requests over it with
 * read and ioctl. An event from readEvent announces an upload or erase and its id; the matching
 * begin call fetches the details, the caller sets retval, and the end call hands the answer back.
 * The ioctls share one helper that logs a failure, so callers need only act on the result.
 */
#include "platform/linux/uinput/gamepad_uinput_node.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/log.h"

namespace garvish {

namespace {

// A signal that interrupts the ioctl leads to another try; any other error is logged once per call
// and answered with false.
bool call(int fd, unsigned long what, void* argument, const char* name) {
    for (;;) {
        if (::ioctl(fd, what, argument) == 0) return true;
        if (errno != EINTR) break;
    }
    logf(LogLevel::Warning, "The virtual game pad's %s failed: %s", name, std::strerror(errno));
    return false;
}

// The kernel's side of request `requestId` (an upload or an erase) into `request`.
template <class Request>
bool begin(int fd, unsigned long what, std::uint32_t requestId, Request& request,
           const char* name) {
    // The kernel looks the request up by its id and fills in the rest, so the id is the only field
    // that must be set beforehand.
    std::memset(&request, 0, sizeof request);
    request.request_id = requestId;
    return call(fd, what, &request, name);
}

// The answer to a request, from a copy: the ioctl takes a writable structure.
template <class Request>
void end(int fd, unsigned long what, const Request& request, const char* name) {
    Request answer = request;
    call(fd, what, &answer, name);
}

}  // namespace

Result<std::unique_ptr<LinuxGamepadUinputNode>> LinuxGamepadUinputNode::create(
    const UinputDeviceDescription& description, const char* node) {
    auto device = UinputDevice::create(description, node);
    if (!device) return device.error();
    // The constructor is private, which puts it out of reach of make_unique.
    return std::unique_ptr<LinuxGamepadUinputNode>(new LinuxGamepadUinputNode(std::move(*device)));
}

bool LinuxGamepadUinputNode::readEvent(input_event& event) {
    for (;;) {
        // The device was opened with O_NONBLOCK, so an empty queue ends the loop at once; on a
        // blocking descriptor a caller that reads until false would hang here.
        const ssize_t n = ::read(fd(), &event, sizeof event);
        if (n == static_cast<ssize_t>(sizeof event)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;  // EAGAIN: all read
    }
}

bool LinuxGamepadUinputNode::beginUpload(std::uint32_t requestId, uinput_ff_upload& upload) {
    return begin(fd(), UI_BEGIN_FF_UPLOAD, requestId, upload, "force-feedback upload");
}

void LinuxGamepadUinputNode::endUpload(const uinput_ff_upload& upload) {
    end(fd(), UI_END_FF_UPLOAD, upload, "force-feedback upload answer");
}

bool LinuxGamepadUinputNode::beginErase(std::uint32_t requestId, uinput_ff_erase& erase) {
    return begin(fd(), UI_BEGIN_FF_ERASE, requestId, erase, "force-feedback erase");
}

void LinuxGamepadUinputNode::endErase(const uinput_ff_erase& erase) {
    end(fd(), UI_END_FF_ERASE, erase, "force-feedback erase answer");
}

}  // namespace garvish
