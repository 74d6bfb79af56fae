/*
 * Opens an event node through libevdev, records its name, ids, buttons and axes once, and after
 * that hands events and grabs straight to the library. The recorded values are those at opening;
 * later events do not update them.
 */
#include "platform/linux/pads/evdev_node.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

namespace garvish {

// The header repeats these values without including libevdev's own header, so a mismatch has to
// stop the build here.
static_assert(kEvdevReadNormal == LIBEVDEV_READ_FLAG_NORMAL);
static_assert(kEvdevReadSync == LIBEVDEV_READ_FLAG_SYNC);
static_assert(kEvdevEvent == LIBEVDEV_READ_STATUS_SUCCESS);
static_assert(kEvdevResyncEvent == LIBEVDEV_READ_STATUS_SYNC);

Result<std::unique_ptr<EvdevNode>> EvdevNode::open(const std::string& devnode) {
    const int fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return posixError(errno, "Cannot open " + devnode);
    libevdev* device = nullptr;
    // libevdev returns a negated errno, hence `-rc` below. No EvdevNode owns the descriptor yet,
    // so this path closes it by hand.
    if (const int rc = libevdev_new_from_fd(fd, &device); rc < 0) {
        ::close(fd);
        return posixError(-rc, "Cannot read the capabilities of " + devnode);
    }
    std::unique_ptr<EvdevNode> node(new EvdevNode(fd, device));
    EvdevNodeInfo& info = node->info_;
    info.properties.location = devnode;
    if (const char* name = libevdev_get_name(device); name && *name)
        info.properties.product = std::string(name);
    info.properties.vendorId = libevdev_get_id_vendor(device) & 0xFFFF;
    info.properties.productId = libevdev_get_id_product(device) & 0xFFFF;
    // Starting at BTN_MISC skips the keyboard keys below it. The ascending order matters: the
    // encoder numbers buttons in the order of this list.
    for (unsigned code = BTN_MISC; code < KEY_CNT; ++code) {
        if (!libevdev_has_event_code(device, EV_KEY, code)) continue;
        info.capabilities.buttons.push_back(static_cast<std::uint16_t>(code));
        if (libevdev_get_event_value(device, EV_KEY, code))
            info.capabilities.buttonsDown.push_back(static_cast<std::uint16_t>(code));
    }
    for (unsigned code = 0; code < ABS_MT_SLOT; ++code) {
        if (!libevdev_has_event_code(device, EV_ABS, code)) continue;
        const input_absinfo* abs = libevdev_get_abs_info(device, code);
        if (!abs) continue;
        info.capabilities.axes.push_back(
            EvdevAxis{static_cast<std::uint16_t>(code), abs->minimum, abs->maximum, abs->value});
    }
    return node;
}

EvdevNode::~EvdevNode() {
    // libevdev_free() leaves the descriptor open, so it is closed separately, once the library has
    // finished with it.
    if (device_) libevdev_free(device_);
    if (fd_ >= 0) ::close(fd_);
}

int EvdevNode::next(unsigned flags, input_event& event) {
    return libevdev_next_event(device_, flags, &event);
}

Result<void> EvdevNode::grab(bool exclusive) {
    if (const int rc = libevdev_grab(device_, exclusive ? LIBEVDEV_GRAB : LIBEVDEV_UNGRAB); rc < 0)
        return posixError(-rc, exclusive ? "Cannot grab " + info_.properties.location
                                         : "Cannot release " + info_.properties.location);
    return success();
}

}  // namespace garvish
