/*
 * Turns a path and the identity options into a HID device. takeIdentityOption fills a DeviceSource
 * while a command walks its arguments, and deviceFromSource then picks one of three readers by
 * what the path is: event node, other character device, or file. Each reader yields properties and
 * a report descriptor. The options are applied after that, so they override what the source said,
 * and the name is escaped last, which covers a name from either place.
 */
#include "device_source.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "foundation/atomic_file.h"
#include "foundation/control_characters.h"
#include "input/hex_text.h"
#include "platform/linux/pads/evdev_node.h"
#include "platform/linux/pads/hidraw_node.h"

namespace garvish::tool {

namespace {
constexpr std::size_t kMaxDescriptorFile = 1 << 20;
constexpr unsigned kInputMajor = 13;  // the kernel's input nodes, /dev/input/event*

// Keeps the domain and code and puts the path in front of the description, for hex text errors
// that come from bytes alone and cannot name the file.
Error withSource(const std::string& source, const Error& error) {
    return Error::errorWithDomainCodeDescription(error.domain, error.code,
                                                 source + ": " + error.localizedDescription);
}
}  // namespace

// The whole text must be a number: "12" gives 12 and "0x1f" gives 31, while "12abc", empty text
// and values that overflow a long fail. out is written even on failure, so use it only after a
// true answer.
bool parseNumber(const std::string& text, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && end && *end == '\0' && errno == 0;
}

bool takeIdentityOption(const std::vector<std::string>& args, std::size_t& i, DeviceSource& into,
                        const char* command, bool& bad) {
    const std::string& arg = args[i];
    // An option in last place has no value and is not taken; the callers then report it as an
    // unexpected argument.
    if (i + 1 >= args.size()) return false;
    if (arg == "--vendor" || arg == "--product") {
        long number = 0;
        // i moves before parsing, so the message below finds the rejected value in args[i] while
        // arg still names the option.
        if (!parseNumber(args[++i], number)) {
            std::fprintf(stderr, "garvish-tool %s: %s needs a number, not '%s'\n", command,
                         arg.c_str(), args[i].c_str());
            bad = true;
            return true;
        }
        (arg == "--vendor" ? into.vendor : into.product) = number;
        return true;
    }
    if (arg == "--name") {
        into.name = args[++i];
        return true;
    }
    return false;
}

Result<HIDDeviceRef> deviceFromSource(const DeviceSource& source, const char* command) {
    HIDDeviceProperties properties;
    // These defaults last only for a descriptor file; both node branches replace the whole struct.
    properties.product = "Unknown";
    properties.location = source.source;
    std::vector<std::uint8_t> descriptor;

    struct stat info {};
    // A path that cannot be examined counts as no node and goes on to readWholeFile, whose error
    // is then the one returned.
    const bool node = ::stat(source.source.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
    if (node && major(info.st_rdev) == kInputMajor) {
        // An event node reads as the mapper reads it: as the game pad its capabilities make.
        auto opened = EvdevNode::open(source.source);
        if (!opened) return opened.error();
        const EvdevReportEncoder encoder((*opened)->info().capabilities);
        // Capabilities that do not fit are printed and the device is still built from the rest.
        for (const std::string& problem : encoder.problems())
            std::fprintf(stderr, "garvish-tool %s: %s: %s\n", command, source.source.c_str(),
                         problem.c_str());
        properties = (*opened)->info().properties;
        descriptor = encoder.descriptor();
    } else if (node) {
        // Only the information gathered at opening is used, so the descriptor handle is closed as
        // soon as the open succeeds.
        auto opened = openHidrawNode(source.source);
        if (!opened) return opened.error();
        ::close(opened->fd);
        properties = opened->info.properties;
        descriptor = std::move(opened->info.reportDescriptor);
    } else {
        auto file = readWholeFile(source.source, kMaxDescriptorFile);
        if (!file) return file.error();
        if (looksLikeHexText(*file)) {
            auto parsed = parseHexText(*file);
            if (!parsed) return withSource(source.source, parsed.error());
            descriptor = std::move(*parsed);
        } else {
            descriptor.assign(file->begin(), file->end());
        }
        // A bare report descriptor holds no vendor or product id, so both are 0 unless the options
        // below give them.
        properties.vendorId = 0;
        properties.productId = 0;
    }
    if (source.vendor) properties.vendorId = static_cast<std::int32_t>(*source.vendor);
    if (source.product) properties.productId = static_cast<std::int32_t>(*source.product);
    if (source.name) properties.product = *source.name;
    // The name comes from the device (or the command line) and is printed to a terminal.
    if (properties.product) properties.product = escapeControlCharacters(*properties.product);
    return makeHIDDevice(properties, descriptor);
}

}  // namespace garvish::tool
