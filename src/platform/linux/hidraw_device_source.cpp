/*
 * Finds hidraw devices through udev and passes their arrival, input reports and removal to one
 * listener on the run loop. attach() gives a node an id and announces it; startReports() then
 * watches its descriptor, and readReports() delivers what arrives until release(), a read error or
 * the removal closes it. A node that cannot be opened is announced too, with the error and what
 * sysfs tells. The session token lives from open() to close() and lets posted work notice that its
 * session is over.
 */
#include "platform/linux/hidraw_device_source.h"

#include <libudev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/log.h"
#include "platform/linux/hidraw_node.h"

namespace garvish {

HidrawDeviceSource::HidrawDeviceSource(RunLoop& loop) : loop_(loop) {}

HidrawDeviceSource::~HidrawDeviceSource() { close(); }

// Opening again ends the previous session first. A failed open leaves nothing allocated and no
// listener set.
Result<void> HidrawDeviceSource::open(HIDDeviceSourceListener& listener) {
    close();
    udev_ = udev_new();
    if (!udev_) return posixError(errno ? errno : ENOMEM, "Cannot create the udev context");
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_) {
        // errno is saved first, as the calls inside close() may overwrite it.
        const int err = errno ? errno : EPERM;
        close();
        return posixError(err, "Cannot monitor udev");
    }
    // The filter is set before receiving starts, so that events of other subsystems are not
    // queued. libudev returns a negative errno here, hence the -rc below.
    if (int rc = udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
        rc < 0 || (rc = udev_monitor_enable_receiving(monitor_)) < 0) {
        close();
        return posixError(-rc, "Cannot receive udev events");
    }
    listener_ = &listener;
    session_ = std::make_shared<int>(0);
    // Monitoring starts before the scan, so a node plugged in between the two is seen twice rather
    // than missed; attach() drops the second sighting.
    monitorWatch_ = loop_.watchFd(udev_monitor_get_fd(monitor_), [this] { readMonitor(); });

    // The nodes present now are announced from the loop, after the caller has finished
    // starting.
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    std::vector<std::string> paths;
    if (enumerate) {
        udev_enumerate_add_match_subsystem(enumerate, "hidraw");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry* entry;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
            paths.emplace_back(udev_list_entry_get_name(entry));
        }
        udev_enumerate_unref(enumerate);
    }
    std::weak_ptr<int> session = session_;
    for (auto& path : paths) {
        // The weak token is tested before any member is touched, because close() or the destructor
        // may have run since the post. The device is looked up anew, so a node that has gone
        // meanwhile is skipped.
        loop_.post([this, session, path] {
            if (session.expired()) return;
            if (udev_device* device = udev_device_new_from_syspath(udev_, path.c_str())) {
                attach(device);
                udev_device_unref(device);
            }
        });
    }
    return success();
}

// Also cleans up after a half-finished open(), so each handle is tested. The watch goes before the
// monitor, which owns the watched descriptor. The listener hears of no detach for the nodes
// dropped here.
void HidrawDeviceSource::close() {
    for (auto& [id, node] : nodes_) closeNode(node);
    nodes_.clear();
    if (monitorWatch_) loop_.unwatch(monitorWatch_);
    monitorWatch_ = 0;
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_) udev_unref(udev_);
    udev_ = nullptr;
    session_.reset();
    listener_ = nullptr;
}

void HidrawDeviceSource::closeNode(Node& node) {
    // The watch ends before the descriptor closes, since the system may give the same number to
    // another file at once.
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
        announced.properties.location = devnode;
        announced.openError = opened.error();
    }
    // Stored before the announcement, so that a listener calling startReports() from within the
    // callback finds the id.
    nodes_.emplace(announced.id, std::move(node));
    listener_->hidDeviceAttached(announced);
}

void HidrawDeviceSource::detach(const std::string& devnode) {
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it->second.devnode != devnode) continue;
        // Copied because erase() destroys the entry that holds it.
        const std::uint64_t id = it->first;
        closeNode(it->second);
        nodes_.erase(it);
        if (listener_) listener_->hidDeviceDetached(id);
        return;
    }
}

void HidrawDeviceSource::readMonitor() {
    if (!monitor_) return;
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (!device) return;
    const char* action = udev_device_get_action(device);
    const char* devnode = udev_device_get_devnode(device);
    if (action && devnode) {
        if (std::strcmp(action, "add") == 0) {
            attach(device);
        } else if (std::strcmp(action, "remove") == 0) {
            detach(devnode);
        }
    }
    // The action and devnode strings belong to the device, so it is released last.
    udev_device_unref(device);
}

void HidrawDeviceSource::startReports(std::uint64_t id) {
    auto found = nodes_.find(id);
    // Nothing happens for a node that could not be opened, was released or is being watched
    // already.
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
        // Looked up again for each report, since the listener may have called release() or close()
        // while handling the last one.
        auto found = nodes_.find(id);
        if (found == nodes_.end() || found->second.fd < 0 || !listener_) return;
        const ssize_t n = ::read(found->second.fd, buffer_.data(), buffer_.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // The device went away (ENODEV, EIO): stop reading; udev reports the removal.
            logf(LogLevel::Warning, "Cannot read %s: %s", found->second.devnode.c_str(),
                 std::strerror(errno));
            // The entry stays, with fd -1, so that detach() can still find its id.
            closeNode(found->second);
            return;
        }
        if (n == 0) return;
        listener_->hidInputReport(
            id, std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(n)));
    }
}

}  // namespace garvish
