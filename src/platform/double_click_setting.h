#pragma once

#include <optional>

namespace garvish {

// The desktop's double-click interval: the longest time, in seconds, between the release of
// one click and the press of the next for the two to count as a double click. Nothing when
// the desktop does not say.
class DoubleClickSetting {
public:
    virtual ~DoubleClickSetting() = default;
    virtual std::optional<double> doubleClickSeconds() = 0;
};

}  // namespace garvish
