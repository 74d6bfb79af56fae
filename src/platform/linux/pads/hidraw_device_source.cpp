/*
 * Finds hidraw nodes through udev, announces each to the listener under an id, and passes on its
 * input reports. Work arrives on the run loop in two ways: udev events add and remove entries of
 * `nodes_`, and a readable descriptor leads to readReports(). No reports are read until
 * startReports() is called for the id. Ids go on counting across close() and open(), so an old id
 * does not come to mean another device.
 */
#include "platform/linux/pads/hidraw_device_source.h"

#include <libudev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/log.h"
#include "platform/linux/pads/hidraw_node.h"

namespace garvish {

HidrawDeviceSource::HidrawDeviceSource(RunLoop& loop) : loop_(loop) {}

HidrawDeviceSource::~HidrawDeviceSource() { close(); }

Result<void> HidrawDeviceSource::open(HIDDeviceSourceListener& listener) {
    close();
    auto watch =
        UdevWatch::open(loop_, {"hidraw"}, [this](udev_device* device) { deviceEvent(device); });
    if (!watch) return watch.error();
    udev_ = std::move(*watch);
    listener_ = &listener;
    // The watch is opened before the scan, so that a node appearing between the two is not missed.
    // attach() drops a node that comes from both.
    udev_->announceLater(udev_->scan("hidraw"), [this](udev_device* device) { attach(device); });
    return success();
}

// The listener gets no detach calls for the nodes dropped here.
void HidrawDeviceSource::close() {
    for (auto& [id, node] : nodes_) closeNode(node);
    nodes_.clear();
    udev_.reset();
    listener_ = nullptr;
}

void HidrawDeviceSource::closeNode(Node& node) {
    // The watch ends before the descriptor is closed, because the system may give the same number
    // to another file. Resetting both fields makes a second call harmless.
    if (node.watch) loop_.unwatch(node.watch);
    node.watch = 0;
    if (node.fd >= 0) ::close(node.fd);
    node.fd = -1;
}

void HidrawDeviceSource::attach(udev_device* device) {
    const char* devnode = udev_device_get_devnode(device);
    if (!devnode || !listener_) return;
    for (const auto& [id, node] : nodes_) {
        if (node.devnode == devnode) return;  // already announced
    }
    HIDSourceDevice announced;
    announced.id = nextId_++;
    Node node{devnode, -1, 0};
    auto opened = openHidrawNode(devnode);
    if (opened) {
        node.fd = opened->fd;
        announced.properties = std::move(opened->info.properties);
        announced.reportDescriptor = std::move(opened->info.reportDescriptor);
    } else {
        // Without access, sysfs still tells what the device is.
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
        const char* hidPath = hid ? udev_device_get_syspath(hid) : nullptr;
        if (auto info = hidPath ? readHidSysfs(hidPath) : std::nullopt) {
            announced.properties = std::move(info->properties);
            announced.reportDescriptor = std::move(info->reportDescriptor);
        }
        // readHidSysfs() does not fill in the location, so it is set here, also when sysfs gave
        // nothing.
        announced.properties.location = devnode;
        announced.openError = opened.error();
    }
    // The entry is stored first, so that the listener can already use the id inside its callback.
    nodes_.emplace(announced.id, std::move(node));
    listener_->hidDeviceAttached(announced);
}

void HidrawDeviceSource::detach(const std::string& devnode) {
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it->second.devnode != devnode) continue;
        // The id is copied because erasing the entry invalidates `it`, and the listener is told
        // only after that.
        const std::uint64_t id = it->first;
        closeNode(it->second);
        nodes_.erase(it);
        if (listener_) listener_->hidDeviceDetached(id);
        return;
    }
}

void HidrawDeviceSource::deviceEvent(udev_device* device) {
    const char* action = udev_device_get_action(device);
    const char* devnode = udev_device_get_devnode(device);
    if (action && devnode) {
        if (std::strcmp(action, "add") == 0) {
            attach(device);
        } else if (std::strcmp(action, "remove") == 0) {
            detach(devnode);
        }
    }
}

void HidrawDeviceSource::startReports(std::uint64_t id) {
    auto found = nodes_.find(id);
    // A node that failed to open, was released or is already being watched is left alone; a
    // released node is not reopened.
    if (found == nodes_.end() || found->second.fd < 0 || found->second.watch) return;
    found->second.watch = loop_.watchFd(found->second.fd, [this, id] { readReports(id); });
}

void HidrawDeviceSource::release(std::uint64_t id) {
    auto found = nodes_.find(id);
    if (found != nodes_.end()) closeNode(found->second);  // kept, so its removal is known
}

void HidrawDeviceSource::readReports(std::uint64_t id) {
    // Each read gives one whole report; read until the node has nothing more.
    for (;;) {
        // The lookup is repeated for each report because the listener may release the node or
        // close the source during the callback.
        auto found = nodes_.find(id);
        if (found == nodes_.end() || found->second.fd < 0 || !listener_) return;
        const ssize_t n = ::read(found->second.fd, buffer_.data(), buffer_.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // The device went away (ENODEV, EIO): stop reading; udev reports the removal.
            logf(LogLevel::Warning, "Cannot read %s: %s", found->second.devnode.c_str(),
                 std::strerror(errno));
            closeNode(found->second);
            return;
        }
        if (n == 0) return;
        listener_->hidInputReport(
            id, std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(n)));
    }
}

}  // namespace garvish
