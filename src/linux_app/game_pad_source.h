#pragma once

#include <memory>

#include "foundation/run_loop.h"
#include "platform/hid_device_source.h"
#include "platform/linux/pads/evdev_device_source.h"

namespace garvish {

// Every game pad the system knows: its hidraw nodes, and the joystick event nodes of the
// pads that have none the mapper can read.
struct GamePadSources {
    std::shared_ptr<HIDDeviceSource> all;
    std::shared_ptr<EvdevDeviceSource> eventNodes;  // part of `all`
};
GamePadSources makeGamePadSources(RunLoop& loop);

}  // namespace garvish
