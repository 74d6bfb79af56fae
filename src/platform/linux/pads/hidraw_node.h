#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "platform/hid_device_properties.h"

namespace garvish {

// What the kernel tells about one hidraw node.
struct HidrawNodeInfo {
    HIDDeviceProperties properties;
    std::vector<std::uint8_t> reportDescriptor;
};

struct HidrawNode {
    int fd = -1;  // owned by the caller
    HidrawNodeInfo info;
};

// Opens a hidraw node read-only and non-blocking and reads its name (HIDIOCGRAWNAME), its
// bus and ids (HIDIOCGRAWINFO) and its report descriptor (HIDIOCGRDESC).
Result<HidrawNode> openHidrawNode(const std::string& devnode);

// The same facts read from sysfs, which needs no access to the node: the HID device's
// uevent (HID_NAME, HID_ID) and its report_descriptor. `hidSysPath` is the HID device's
// folder, e.g. /sys/bus/hid/devices/0003:045E:028E.0001. None when they cannot be read.
std::optional<HidrawNodeInfo> readHidSysfs(const std::string& hidSysPath);

}  // namespace garvish
