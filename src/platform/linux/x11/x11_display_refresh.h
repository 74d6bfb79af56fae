#pragma once

#include <optional>

namespace garvish {

// The refresh rate in Hz of the primary output of the X display named by $DISPLAY, read
// with RandR; nothing when no display is reachable or it does not say.
std::optional<double> primaryDisplayRefreshRate();

}  // namespace garvish
