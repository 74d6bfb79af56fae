#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "foundation/run_loop.h"
#include "platform/linux/uhid_input_event.h"
#include "platform/virtual_gamepad.h"

namespace garvish {

// The published game pad on /dev/uhid: UHID_CREATE2 with the descriptor and name, one
// UHID_INPUT2 per state (its header and the report's bytes only), UHID_DESTROY when it
// goes. The kernel's events (start, open, close, output) are read on the run loop and
// ignored; report requests are refused so that no kernel driver waits for an answer.
class UhidBrindleDevice final : public BrindleDevice {
public:
    static Result<std::unique_ptr<UhidBrindleDevice>> create(
        RunLoop& loop, const std::vector<std::uint8_t>& descriptor,
        const std::string& productString, const char* path = "/dev/uhid");
    ~UhidBrindleDevice() override;
    UhidBrindleDevice(const UhidBrindleDevice&) = delete;
    UhidBrindleDevice& operator=(const UhidBrindleDevice&) = delete;

    void updateHIDState(const std::vector<std::uint8_t>& report) override;

    // A factory that says in one line on standard error why the device could not be made
    // (and, for missing rights, how to get them).
    static BrindleDeviceFactory factory(RunLoop& loop);

private:
    UhidBrindleDevice(RunLoop& loop, int fd);
    void readEvents();

    RunLoop& loop_;
    int fd_;
    RunLoop::WatchId watch_ = 0;
    bool reportedWriteError_ = false;
    UhidInputEvent input_;
};

}  // namespace garvish
