#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "input/hid_device.h"

namespace garvish {

// What the kernel tells about one hidraw node.
struct HidrawNodeInfo {
    HIDDeviceProperties properties;
    std::vector<std::uint8_t> reportDescriptor;
};

struct HidrawOpenResult {
    int fd = -1;  // owned by the caller; -1 on error
    HidrawNodeInfo info;
    std::optional<Error> error;
};

// Opens a hidraw node read-only and non-blocking and reads its name (HIDIOCGRAWNAME), its
// bus and ids (HIDIOCGRAWINFO) and its report descriptor (HIDIOCGRDESC).
HidrawOpenResult openHidrawNode(const std::string& devnode);

// The same facts read from sysfs, which needs no access to the node: the HID device's
// uevent (HID_NAME, HID_ID) and its report_descriptor. `hidSysPath` is the HID device's
// folder, e.g. /sys/bus/hid/devices/0003:045E:028E.0001. None when they cannot be read.
std::optional<HidrawNodeInfo> readHidSysfs(const std::string& hidSysPath);

}  // namespace garvish
