#pragma once

#include <cstdint>

#include "foundation/user_defaults.h"
#include "platform/hid_device_properties.h"

namespace garvish {

// The settings key: the pads whose event nodes garvish holds while it simulates events, as
// "VENDOR:PRODUCT" in decimal, the start of their device UID. Off for every pad by default;
// pads read through hidraw cannot be held.
inline constexpr const char* kGrabbedControllersDefaultsKey = "grabbed controllers";

// Whether the pad is in the list; a missing or malformed list holds none.
bool isGrabbedController(const UserDefaults& defaults, std::int32_t vendorId,
                         std::int32_t productId);
// Adds the pad to the list or takes it out, keeping every other entry as it is.
Result<void> setGrabbedController(UserDefaults& defaults, std::int32_t vendorId,
                                  std::int32_t productId, bool grabbed);
// Whether the pad is read from an event node, the only kind that can be held.
bool canGrabController(const HIDDeviceProperties& pad);

}  // namespace garvish
