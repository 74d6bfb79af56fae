#pragma once

#include <memory>

#include "driver/packet_replay.h"

namespace garvish {

// The replay's evdev lines from the evdev encoder that the published pad uses, so that the
// replay shows the codes and values the system's clients would get.
ReplayEvdevFactory replayEvdevNames();

}  // namespace garvish
