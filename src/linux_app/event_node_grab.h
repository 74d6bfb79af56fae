#pragma once

#include <memory>

#include "engine/grabbed_controllers.h"
#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"
#include "platform/linux/pads/evdev_device_source.h"

namespace garvish {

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
