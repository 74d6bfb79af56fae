#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/run_loop.h"
#include "platform/hid_device_source.h"
#include "platform/linux/pads/udev_watch.h"

namespace garvish {

// The system's hidraw nodes: found with libudev, followed through its monitor, and read on
// the run loop. A node that cannot be opened is still announced, with the reason, so that
// its owner can say how to get access.
class HidrawDeviceSource final : public HIDDeviceSource {
public:
    explicit HidrawDeviceSource(RunLoop& loop);
    ~HidrawDeviceSource() override;

    Result<void> open(HIDDeviceSourceListener& listener) override;
    void close() override;
    void startReports(std::uint64_t id) override;
    void release(std::uint64_t id) override;

private:
    struct Node {
        std::string devnode;
        int fd = -1;
        RunLoop::WatchId watch = 0;
    };

    void attach(udev_device* device);
    void detach(const std::string& devnode);
    void deviceEvent(udev_device* device);
    void readReports(std::uint64_t id);
    void closeNode(Node& node);

    RunLoop& loop_;
    HIDDeviceSourceListener* listener_ = nullptr;
    std::unique_ptr<UdevWatch> udev_;
    std::map<std::uint64_t, Node> nodes_;
    std::uint64_t nextId_ = 1;
    std::array<std::uint8_t, 16384> buffer_{};  // the largest report hidraw delivers
};

}  // namespace garvish
