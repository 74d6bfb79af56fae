#pragma once

// A published game pad that only records what it was given, for tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/virtual_gamepad.h"

namespace garvish {

struct RecordedGamepad {
    std::vector<std::uint8_t> descriptor;
    std::string productString;
    std::vector<std::uint8_t> initialState;  // of the last device published
    std::vector<std::vector<std::uint8_t>> reports;
    bool created = false;
    // How many devices were published, and whether one is published now.
    int creations = 0;
    bool live = false;
};

class RecordingBrindleDevice final : public BrindleDevice {
public:
    explicit RecordingBrindleDevice(std::shared_ptr<RecordedGamepad> record)
        : record_(std::move(record)) {
        ++record_->creations;
        record_->live = true;
    }
    ~RecordingBrindleDevice() override { record_->live = false; }
    RecordingBrindleDevice(const RecordingBrindleDevice&) = delete;
    RecordingBrindleDevice& operator=(const RecordingBrindleDevice&) = delete;
    void updateHIDState(const std::vector<std::uint8_t>& report) override {
        record_->reports.push_back(report);
    }

    // A factory whose devices write into `record`; `refuse` makes creation fail.
    static BrindleDeviceFactory factory(std::shared_ptr<RecordedGamepad> record,
                                        bool refuse = false) {
        return
            [record, refuse](
                const std::vector<std::uint8_t>& descriptor, const std::string& productString,
                const std::vector<std::uint8_t>& initialState) -> std::unique_ptr<BrindleDevice> {
                if (refuse) return nullptr;
                record->descriptor = descriptor;
                record->productString = productString;
                record->initialState = initialState;
                record->created = true;
                return std::make_unique<RecordingBrindleDevice>(record);
            };
    }

private:
    std::shared_ptr<RecordedGamepad> record_;
};

}  // namespace garvish
