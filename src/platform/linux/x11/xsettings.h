#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace garvish {

// Reads one integer setting out of the contents of an XSETTINGS manager's
// _XSETTINGS_SETTINGS property (the desktop's settings such as "Net/DoubleClickTime", as
// gnome-settings-daemon, xfsettingsd and others publish them). Nothing when the setting is
// absent, not an integer, or the data is cut short or malformed.
std::optional<std::int32_t> xsettingsInteger(std::span<const std::uint8_t> data,
                                             std::string_view name);

}  // namespace garvish
