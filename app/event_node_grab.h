#pragma once

#include <memory>

#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"
#include "platform/linux/evdev_device_source.h"

namespace garvish {

// The settings key: the pads whose event nodes garvish holds while it simulates events, as
// "VENDOR:PRODUCT" in decimal, the start of their device UID. Off for every pad by default;
// pads read through hidraw cannot be held.
inline constexpr const char* kGrabbedControllersDefaultsKey = "grabbed controllers";

// Holds the chosen pads' event nodes from "Garvish.EventSimulationStarted" to
// "Garvish.EventSimulationStopped", so that a game gets the keys and not also the pad.
class EventNodeGrab {
public:
    // `defaults` must outlive the grab.
    EventNodeGrab(std::shared_ptr<EvdevDeviceSource> source, const UserDefaults& defaults,
                  NotificationCenter& center);
    ~EventNodeGrab();

private:
    std::shared_ptr<EvdevDeviceSource> source_;
    Observation started_, stopped_;
};

}  // namespace garvish
