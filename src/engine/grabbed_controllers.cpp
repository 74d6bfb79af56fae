/*
 * Stores which controller models are grabbed as a list of "vendor:product" texts in the settings.
 */
#include "grabbed_controllers.h"

#include <string>

namespace garvish {

namespace {

std::string entryFor(std::int32_t vendorId, std::int32_t productId) {
    // Both numbers are written in decimal: vendor 0x045e and product 0x02d1 give "1118:721".
    return std::to_string(vendorId) + ":" + std::to_string(productId);
}

}  // namespace

bool isGrabbedController(const UserDefaults& defaults, std::int32_t vendorId,
                         std::int32_t productId) {
    const auto chosen = defaults.objectForKey(kGrabbedControllersDefaultsKey);
    if (!chosen || !chosen->is_array()) return false;
    const std::string key = entryFor(vendorId, productId);
    for (const auto& entry : *chosen)
        if (entry.is_string() && entry.get<std::string>() == key) return true;
    return false;
}

Result<void> setGrabbedController(UserDefaults& defaults, std::int32_t vendorId,
                                  std::int32_t productId, bool grabbed) {
    const std::string key = entryFor(vendorId, productId);
    // The list is rebuilt without the key, which is then appended at most once, so grabbing twice
    // leaves one entry. A stored value that is not an array is replaced.
    nlohmann::json list = nlohmann::json::array();
    // Entries garvish does not understand stay: they may be a newer version's.
    if (auto chosen = defaults.objectForKey(kGrabbedControllersDefaultsKey);
        chosen && chosen->is_array())
        for (const auto& entry : *chosen)
            if (!(entry.is_string() && entry.get<std::string>() == key)) list.push_back(entry);
    if (grabbed) list.push_back(key);
    return defaults.setObjectForKey(kGrabbedControllersDefaultsKey, std::move(list));
}

bool canGrabController(const HIDDeviceProperties& pad) {
    // Searching backwards from position 0 can match only at the start: "/dev/input/event5" passes,
    // "/dev/hidraw0" does not.
    return pad.location.rfind("/dev/input/event", 0) == 0;
}

}  // namespace garvish
