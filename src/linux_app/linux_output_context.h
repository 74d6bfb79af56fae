#pragma once

#include <memory>

#include "foundation/clock.h"
#include "mapping/output_context.h"

namespace garvish {

// The outputs' context of a Linux desktop session: events posted through /dev/uinput, the
// pointer and screens of the X11 display, the double-click time of the desktop's XSETTINGS.
// When /dev/uinput cannot be used, events are dropped, one clear line saying why and how to
// fix it is logged.
std::shared_ptr<OutputContext> makeLinuxOutputContext(const Clock& clock = SteadyClock::shared());

}  // namespace garvish
