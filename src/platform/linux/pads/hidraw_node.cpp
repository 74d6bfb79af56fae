/*
 * Gathers a HID device's name, ids and report descriptor, either by ioctl from its hidraw node or
 * from sysfs without opening the node. The first way also yields an open, non-blocking descriptor
 * for reading reports; the second yields information alone.
 */
#include "platform/linux/pads/hidraw_node.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace garvish {

Result<HidrawNode> openHidrawNode(const std::string& devnode) {
    HidrawNode result;
    result.info.properties.location = devnode;
    const int fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return posixError(errno, "Cannot open " + devnode);
    auto fail = [&](const char* what) {
        // The error is built before the descriptor is closed, since close() may overwrite errno.
        const Error error = posixError(errno, std::string(what) + " of " + devnode);
        ::close(fd);
        return error;
    };

    // The buffer starts zeroed and the ioctl is offered one byte less, so the name always ends in
    // a null.
    char name[256] = {};
    if (::ioctl(fd, HIDIOCGRAWNAME(sizeof(name) - 1), name) < 0)
        return fail("Cannot read the name");
    if (name[0] != '\0') result.info.properties.product = std::string(name);

    hidraw_devinfo info{};
    if (::ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return fail("Cannot read the identifiers");
    // hidraw declares the ids as signed 16-bit numbers; without the cast, 0x8000 would become
    // -32768.
    result.info.properties.vendorId = static_cast<std::uint16_t>(info.vendor);
    result.info.properties.productId = static_cast<std::uint16_t>(info.product);

    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) return fail("Cannot read the descriptor size");
    hidraw_report_descriptor descriptor{};
    // The kernel reads `size` to learn how much to copy, so it must be set before HIDIOCGRDESC and
    // kept within the array.
    descriptor.size = static_cast<std::uint32_t>(
        std::min<int>(std::max(size, 0), static_cast<int>(sizeof(descriptor.value))));
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0)
        return fail("Cannot read the report descriptor");
    result.info.reportDescriptor.assign(descriptor.value, descriptor.value + descriptor.size);
    // From here on the caller has to close the descriptor.
    result.fd = fd;
    return result;
}

std::optional<HidrawNodeInfo> readHidSysfs(const std::string& hidSysPath) {
    HidrawNodeInfo info;
    std::ifstream descriptor(hidSysPath + "/report_descriptor", std::ios::binary);
    // Only a missing descriptor file fails the call; without `uevent` the name and ids simply stay
    // unset.
    if (!descriptor) return std::nullopt;
    info.reportDescriptor.assign(std::istreambuf_iterator<char>(descriptor), {});

    std::ifstream uevent(hidSysPath + "/uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        // The prefix is 9 characters long, so an empty name leaves the product unset.
        if (line.rfind("HID_NAME=", 0) == 0 && line.size() > 9) {
            info.properties.product = line.substr(9);
        } else if (line.rfind("HID_ID=", 0) == 0) {
            // HID_ID=BUS:VENDOR:PRODUCT in hexadecimal, e.g. 0003:0000045E:000002D1.
            unsigned bus = 0, vendor = 0, product = 0;
            if (std::sscanf(line.c_str() + 7, "%x:%x:%x", &bus, &vendor, &product) == 3) {
                info.properties.vendorId = static_cast<std::int32_t>(vendor & 0xFFFF);
                info.properties.productId = static_cast<std::int32_t>(product & 0xFFFF);
            }
        }
    }
    return info;
}

}  // namespace garvish
