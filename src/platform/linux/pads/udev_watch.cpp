/*
 * Follows udev devices through a netlink monitor read on the run loop, and lists those already
 * present by enumerating sysfs. Opening builds the context, the monitor, its filters and the
 * loop's watch in that order, since each step needs the one before. Live events go straight to the
 * stored handler, while scanned paths can be turned back into devices in posted tasks.
 */
#include "platform/linux/pads/udev_watch.h"

#include <libudev.h>

#include <cerrno>

namespace garvish {

Result<std::unique_ptr<UdevWatch>> UdevWatch::open(RunLoop& loop,
                                                   const std::vector<std::string>& subsystems,
                                                   DeviceHandler onEvent) {
    // Held by the unique_ptr from here on, so an early return below runs the destructor, which
    // releases just what has been set.
    std::unique_ptr<UdevWatch> watch(new UdevWatch(loop, std::move(onEvent)));
    watch->udev_ = udev_new();
    if (!watch->udev_) return posixError(errno ? errno : ENOMEM, "Cannot create the udev context");
    watch->monitor_ = udev_monitor_new_from_netlink(watch->udev_, "udev");
    if (!watch->monitor_) return posixError(errno ? errno : EPERM, "Cannot monitor udev");
    int rc = 0;
    // With an empty list no filter is set, and devices of every subsystem come through.
    for (const std::string& subsystem : subsystems) {
        rc = udev_monitor_filter_add_match_subsystem_devtype(watch->monitor_, subsystem.c_str(),
                                                             nullptr);
        if (rc < 0) break;
    }
    if (rc >= 0) rc = udev_monitor_enable_receiving(watch->monitor_);
    // libudev answers a negative errno value, hence the sign change.
    if (rc < 0) return posixError(-rc, "Cannot receive udev events");
    // The raw pointer stays good when the unique_ptr is moved to the caller, because the object
    // itself does not move.
    UdevWatch* self = watch.get();
    watch->watch_ =
        loop.watchFd(udev_monitor_get_fd(watch->monitor_), [self] { self->readMonitor(); });
    return watch;
}

UdevWatch::~UdevWatch() {
    // The loop must let go of the descriptor before the monitor that owns it is released.
    if (watch_) loop_.unwatch(watch_);
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

void UdevWatch::readMonitor() {
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (!device) return;
    // The device is released right after the call, so a handler that keeps it must take its own
    // reference.
    onEvent_(device);
    udev_device_unref(device);
}

std::vector<std::string> UdevWatch::scan(const char* subsystem, const char* property,
                                         const char* value) const {
    std::vector<std::string> paths;
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    if (!enumerate) return paths;
    udev_enumerate_add_match_subsystem(enumerate, subsystem);
    if (property) udev_enumerate_add_match_property(enumerate, property, value);
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        paths.emplace_back(udev_list_entry_get_name(entry));
    }
    udev_enumerate_unref(enumerate);
    return paths;
}

void UdevWatch::announceLater(const std::vector<std::string>& paths, DeviceHandler handler) {
    auto shared = std::make_shared<DeviceHandler>(std::move(handler));
    // Expires with the watch, so a task that runs later finds out before it touches `this`.
    std::weak_ptr<int> alive = alive_;
    for (const std::string& path : paths) {
        loop_.post([this, alive, shared, path] {
            if (alive.expired()) return;
            // A device unplugged between the scan and this task gives null and is skipped.
            if (udev_device* device = udev_device_new_from_syspath(udev_, path.c_str())) {
                (*shared)(device);
                udev_device_unref(device);
            }
        });
    }
}

}  // namespace garvish
