#pragma once

#include <memory>

#include "driver/xbox_one_controller.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "platform/linux/usb/usb_libusb.h"

namespace garvish {

// The trace is read as it comes, also through a pipe: standard output goes out a line at a
// time. Called at the start, before anything is written there.
void traceLineByLine();

// The controller driver on the real system: libusb and usbfs for the controller,
// /dev/uinput for the virtual game pad, the trace on standard output unless that is the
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

    // Runs the driver's start-up: opens the controller if it is here and starts reading.
    void start();
    ZuzorozOderez& frontEnd() { return *frontEnd_; }
    std::weak_ptr<ZuzorozOderez> frontEndPointer() { return frontEnd_; }

private:
    DriverHost() = default;

    // Destroyed in reverse: the front end (and the virtual pad) first, the bus last.
    std::unique_ptr<LibusbBus> bus_;
    std::unique_ptr<XboxOneController> controller_;
    std::shared_ptr<ZuzorozOderez> frontEnd_;
};

}  // namespace garvish
