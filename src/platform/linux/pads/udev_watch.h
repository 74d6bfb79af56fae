#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "foundation/run_loop.h"

struct udev;
struct udev_device;
struct udev_monitor;

namespace garvish {

// A udev context and its monitor, read on the run loop: how a device source finds its
// nodes and follows them as they come and go.
class UdevWatch {
public:
    using DeviceHandler = std::function<void(udev_device* device)>;

    // Follows the devices of `subsystems`; `onEvent` gets each one the monitor receives (its
    // action says what happened), on the loop.
    static Result<std::unique_ptr<UdevWatch>> open(RunLoop& loop,
                                                   const std::vector<std::string>& subsystems,
                                                   DeviceHandler onEvent);
    ~UdevWatch();
    UdevWatch(const UdevWatch&) = delete;
    UdevWatch& operator=(const UdevWatch&) = delete;

    udev* context() const { return udev_; }

    // The sysfs paths of the devices of `subsystem` present now, those with `property` set
    // to `value` when a property is given.
    std::vector<std::string> scan(const char* subsystem, const char* property = nullptr,
                                  const char* value = nullptr) const;

    // Hands each device of `paths` to `handler` from the loop, one post each, so that a
    // source announces what is present after its caller has finished starting. Nothing is
    // handed on once the watch is gone.
    void announceLater(const std::vector<std::string>& paths, DeviceHandler handler);

private:
    UdevWatch(RunLoop& loop, DeviceHandler onEvent) : loop_(loop), onEvent_(std::move(onEvent)) {}
    void readMonitor();

    RunLoop& loop_;
    DeviceHandler onEvent_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    RunLoop::WatchId watch_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // cancels posted announcements
};

}  // namespace garvish
