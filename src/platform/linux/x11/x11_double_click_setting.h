#pragma once

#include <optional>
#include <string>

#include "platform/double_click_setting.h"

namespace garvish {

// The desktop's double-click time as its XSETTINGS manager publishes it ("Net/DoubleClickTime",
// milliseconds). Nothing without a display, a settings manager or the setting.
class X11DoubleClickSetting final : public DoubleClickSetting {
public:
    explicit X11DoubleClickSetting(std::optional<std::string> displayName = std::nullopt)
        : displayName_(std::move(displayName)) {}
    std::optional<double> doubleClickSeconds() override;

private:
    std::optional<std::string> displayName_;
};

}  // namespace garvish
