#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hid_device_source.h"

namespace garvish {

// Several HID device sources seen as one, e.g. hidraw nodes and event nodes. Each source's
// device ids are mapped to ids unique across all of them.
class CombinedHIDDeviceSource final : public HIDDeviceSource {
public:
    explicit CombinedHIDDeviceSource(std::vector<std::shared_ptr<HIDDeviceSource>> sources);
    ~CombinedHIDDeviceSource() override;

    // Opens every source; fails, with every source closed again, when one fails.
    Result<void> open(HIDDeviceSourceListener& listener) override;
    void close() override;
    void startReports(std::uint64_t id) override;
    void release(std::uint64_t id) override;

private:
    class Forwarder;
    std::vector<std::shared_ptr<HIDDeviceSource>> sources_;
    std::vector<std::unique_ptr<Forwarder>> forwarders_;
};

}  // namespace garvish
