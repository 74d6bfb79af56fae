#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/error.h"
#include "hid/hid_report_cutter.h"
#include "input/hid_device.h"
#include "input/hid_value.h"
#include "platform/hid_device_source.h"

namespace garvish {

// One device matching dictionary: property key to the integer the device must have, e.g.
// {"DeviceUsagePage": 1, "DeviceUsage": 5}. A device matches a dictionary when it has every
// key with that value; it matches the criteria when it matches any of their dictionaries.
using HIDMatchingDictionary = std::map<std::string, std::int64_t>;
using HIDMatchingCriteria = std::vector<HIDMatchingDictionary>;

class GXHIDManager;

// The client of a GXHIDManager; every call arrives on the run loop.
class GXHIDManagerDelegate {
public:
    virtual ~GXHIDManagerDelegate() = default;
    virtual void HIDManagerDidStart(GXHIDManager& manager) = 0;
    virtual void HIDManagerDidStop(GXHIDManager& manager) = 0;
    virtual void HIDManagerDeviceAdded(GXHIDManager& manager, const HIDDeviceRef& device) = 0;
    virtual void HIDManagerDeviceRemoved(GXHIDManager& manager, const HIDDeviceRef& device) = 0;
    virtual void HIDManagerValueChanged(GXHIDManager& manager, const HIDValue& value) = 0;
    virtual void HIDManagerDidError(GXHIDManager& manager, const Error& error) = 0;
};

// Finds the HID devices that match the criteria and hands them, and the values of their
// input elements, to the delegate while running.
class GXHIDManager final : private HIDDeviceSourceListener {
public:
    // initWithCriteria:delegate: over the system's HID devices as `source` sees them. Does
    // not start.
    GXHIDManager(std::shared_ptr<HIDDeviceSource> source,
                 std::optional<HIDMatchingCriteria> criteria,
                 std::weak_ptr<GXHIDManagerDelegate> delegate);
    ~GXHIDManager() override;

    GXHIDManager(const GXHIDManager&) = delete;
    GXHIDManager& operator=(const GXHIDManager&) = delete;

    void start();
    void stop();
    bool running() const { return running_; }
    void setRunning(bool running);

    const HIDMatchingCriteria& criteria() const { return criteria_; }
    void setCriteria(std::optional<HIDMatchingCriteria> criteria);

    std::shared_ptr<GXHIDManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXHIDManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Whether `device` matches any dictionary of `criteria`.
    static bool deviceMatchesCriteria(const HIDDevice& device, const HIDMatchingCriteria& criteria);

private:
    struct OpenDevice {
        HIDDeviceRef device;
        HIDReportCutter cutter;
    };

    void hidDeviceAttached(const HIDSourceDevice& device) override;
    void hidDeviceDetached(std::uint64_t id) override;
    void hidInputReport(std::uint64_t id, std::span<const std::uint8_t> report) override;

    std::shared_ptr<HIDDeviceSource> source_;
    HIDMatchingCriteria criteria_;
    std::weak_ptr<GXHIDManagerDelegate> delegate_;
    bool running_ = false;
    std::uint64_t session_ = 0;  // raised by every start and stop
    std::unordered_map<std::uint64_t, OpenDevice> devices_;
    std::vector<HIDElementChange> changes_;  // reused for every report
};

}  // namespace garvish
