#pragma once

#include <string>
#include <string_view>

namespace garvish {

// The "remove" message of the freedesktop startup-notification protocol for `startupId`, as
// its text: `remove: ID="..."`, the id quoted with its quotes and backslashes escaped.
std::string startupRemoveMessage(std::string_view startupId);

// Tells the X11 desktop that the launch with `startupId` is complete, so that the launcher
// stops showing it as starting. A later start of a single-instance program hands its id to
// the running one, which ends the launch by showing its window. False when there is no X
// display to tell.
bool completeX11StartupNotification(std::string_view startupId);

}  // namespace garvish
