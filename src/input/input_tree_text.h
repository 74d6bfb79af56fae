#pragma once

#include <string>

#include "input/gx_device.h"
#include "input/hid_device.h"

namespace garvish {

// The device's input tree, one node per line in tree order: the UID, a tab, the name.
std::string describeInputTree(const GXDevice& device);

// The device's elements, one per line: cookie, type, usage page, usage, logical minimum
// and maximum, physical minimum and maximum, report ID, bit offset and bit size, in
// decimal, separated by blanks.
std::string describeElements(const HIDDevice& device);

}  // namespace garvish
