#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "input/hid_device.h"

namespace garvish::tool {

// Where a device comes from: a hidraw node, an event node (/dev/input/event*) or a report
// descriptor file (binary or hexadecimal text), with the identity the command line gives.
struct DeviceSource {
    std::string source;
    std::optional<long> vendor, product;
    std::optional<std::string> name;
};

// Reads a number as the options take it: decimal, or hexadecimal with 0x.
bool parseNumber(const std::string& text, long& out);

// Takes --vendor N, --product N and --name TEXT at `args[i]` into `into`, moving `i` past
// its value; false when `args[i]` is none of them. A bad number is said as `command`'s
// error and sets `bad`.
bool takeIdentityOption(const std::vector<std::string>& args, std::size_t& i, DeviceSource& into,
                        const char* command, bool& bad);

// The device as the mapper would see it; `command` prefixes the problems printed on the way
// (an event node's capabilities that do not fit).
Result<HIDDeviceRef> deviceFromSource(const DeviceSource& source, const char* command);

}  // namespace garvish::tool
