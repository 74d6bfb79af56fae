/*
 * Serves a virtual game pad through uinput: it reads the events the kernel sends to the device and
 * answers force-feedback requests. An upload or erase is an exchange of two calls tied by the
 * kernel's request id: begin fetches the details into the caller's struct, and end hands that
 * struct back with the caller's result in it.
 */
#include "platform/linux/gamepad_uinput_node.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/log.h"

namespace garvish {

namespace {

// Repeats the ioctl while signals interrupt it; any other failure is logged under `name`.
bool request(int fd, unsigned long what, void* argument, const char* name) {
    for (;;) {
        if (::ioctl(fd, what, argument) == 0) return true;
        if (errno != EINTR) break;
    }
    logf(LogLevel::Warning, "The virtual game pad's %s failed: %s", name, std::strerror(errno));
    return false;
}

}  // namespace

Result<std::unique_ptr<LinuxGamepadUinputNode>> LinuxGamepadUinputNode::create(
    const UinputDeviceDescription& description, const char* node) {
    auto device = UinputDevice::create(description, node);
    if (!device) return device.error();
    return std::unique_ptr<LinuxGamepadUinputNode>(new LinuxGamepadUinputNode(std::move(*device)));
}

bool LinuxGamepadUinputNode::readEvent(input_event& event) {
    for (;;) {
        const ssize_t n = ::read(fd(), &event, sizeof event);
        if (n == static_cast<ssize_t>(sizeof event)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;  // EAGAIN: all read
    }
}

bool LinuxGamepadUinputNode::beginUpload(std::uint32_t requestId, uinput_ff_upload& upload) {
    // The kernel finds the pending request by request_id, so the id must be in place before the
    // ioctl; the rest starts as zeros.
    std::memset(&upload, 0, sizeof upload);
    upload.request_id = requestId;
    return request(fd(), UI_BEGIN_FF_UPLOAD, &upload, "force-feedback upload");
}

void LinuxGamepadUinputNode::endUpload(const uinput_ff_upload& upload) {
    // The helper takes a writable pointer, so the caller's const struct is copied.
    uinput_ff_upload answer = upload;
    request(fd(), UI_END_FF_UPLOAD, &answer, "force-feedback upload answer");
}

bool LinuxGamepadUinputNode::beginErase(std::uint32_t requestId, uinput_ff_erase& erase) {
    std::memset(&erase, 0, sizeof erase);
    erase.request_id = requestId;
    return request(fd(), UI_BEGIN_FF_ERASE, &erase, "force-feedback erase");
}

void LinuxGamepadUinputNode::endErase(const uinput_ff_erase& erase) {
    uinput_ff_erase answer = erase;
    request(fd(), UI_END_FF_ERASE, &answer, "force-feedback erase answer");
}

}  // namespace garvish
