#pragma once

#include <memory>

#include "driver/pad_fleet.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "platform/linux/usb/usb_libusb.h"

namespace garvish {

// The trace is read as it comes, also through a pipe: standard output goes out a line at a
// time. Called at the start, before anything is written there.
void traceLineByLine();

// The controller driver on the real system: libusb and usbfs for the pads, /dev/uinput
// for their virtual game pads, the trace on standard output unless that is the
// journal.
class DriverHost {
public:
    // None when USB cannot be used at all (the reason is on standard error).
    // `services` connect the front end to the windows, when there are any. `traceRequested`
    // (--trace) writes the packet trace even when standard output is the journal.
    static std::unique_ptr<DriverHost> create(RunLoop& loop, UserDefaults& defaults,
                                              NotificationCenter& notifications,
                                              ControllerPanelServices services = {},
                                              bool traceRequested = false);
    ~DriverHost();

    // Runs the driver's start-up: opens every pad that is here and starts reading.
    void start();
    // The front end the windows show: the first pad's.
    ZuzorozOderez& frontEnd() { return pads_->first(); }
    std::weak_ptr<ZuzorozOderez> frontEndPointer() { return pads_->firstPointer(); }
    PadFleet& pads() { return *pads_; }

private:
    DriverHost() = default;

    // Destroyed in reverse: the pads' drivers (and virtual pads) first, the bus last.
    std::unique_ptr<LibusbBus> bus_;
    std::unique_ptr<PadFleet> pads_;
};

}  // namespace garvish
