#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "foundation/run_loop.h"
#include "platform/hid_device_source.h"

namespace garvish {

// A HID device source for tests: devices are attached, detached and send reports when the
// test says so. Like the real one it announces the devices already attached from the run
// loop after open(), and delivers reports only for devices whose reports were started.
class FakeHIDDeviceSource final : public HIDDeviceSource {
public:
    explicit FakeHIDDeviceSource(RunLoop& loop);
    ~FakeHIDDeviceSource() override;

    // HIDDeviceSource
    Result<void> open(HIDDeviceSourceListener& listener) override;
    void close() override;
    void startReports(std::uint64_t id) override;
    void release(std::uint64_t id) override;

    // Makes the next open() fail with `error`.
    void failNextOpen(Error error) { openFailure_ = std::move(error); }

    // Plugs in a device; announced at once while open. Answers its id.
    std::uint64_t attach(HIDDeviceProperties properties, std::vector<std::uint8_t> descriptor,
                         std::optional<Error> openError = std::nullopt);
    // Unplugs a device; announced at once while open.
    void detach(std::uint64_t id);
    // The device sends an input report; delivered at once when its reports were started.
    // Answers whether it was delivered.
    bool sendReport(std::uint64_t id, std::vector<std::uint8_t> report);

    bool isOpen() const { return listener_ != nullptr; }
    bool isReading(std::uint64_t id) const { return reading_.count(id) > 0; }
    int openCount() const { return openCount_; }

private:
    RunLoop& loop_;
    HIDDeviceSourceListener* listener_ = nullptr;
    std::shared_ptr<int> session_;  // expires on close, cancelling pending announcements
    std::optional<Error> openFailure_;
    std::map<std::uint64_t, HIDSourceDevice> attached_;
    std::set<std::uint64_t> reading_;
    std::uint64_t nextId_ = 1;
    int openCount_ = 0;
};

}  // namespace garvish
