// garvish-tool describe: the input tree (or the elements) of a HID device or descriptor.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"
#include "foundation/atomic_file.h"
#include "foundation/control_characters.h"
#include "input/gx_device.h"
#include "input/hex_text.h"
#include "input/hid_device.h"
#include "input/input_tree_text.h"
#include "platform/linux/pads/evdev_node.h"
#include "platform/linux/pads/hidraw_node.h"

namespace {

constexpr std::size_t kMaxDescriptorFile = 1 << 20;
constexpr unsigned kInputMajor = 13;  // the kernel's input nodes, /dev/input/event*

struct Options {
    std::string source;
    std::optional<long> vendor, product;
    std::optional<std::string> name;
    bool elements = false;
};

bool parseNumber(const std::string& text, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text.c_str(), &end, 0);  // decimal, or hexadecimal with 0x
    return !text.empty() && end && *end == '\0' && errno == 0;
}

std::optional<Options> parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        long number = 0;
        if (arg == "--elements") {
            options.elements = true;
        } else if ((arg == "--vendor" || arg == "--product") && hasValue) {
            if (!parseNumber(args[++i], number)) {
                std::fprintf(stderr, "garvish-tool describe: %s needs a number, not '%s'\n",
                             arg.c_str(), args[i].c_str());
                return std::nullopt;
            }
            (arg == "--vendor" ? options.vendor : options.product) = number;
        } else if (arg == "--name" && hasValue) {
            options.name = args[++i];
        } else if (!arg.starts_with("--") && options.source.empty()) {
            options.source = arg;
        } else {
            std::fprintf(stderr, "garvish-tool describe: unexpected argument '%s'\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (options.source.empty()) {
        std::fprintf(stderr, "garvish-tool describe: which device or descriptor file?\n");
        return std::nullopt;
    }
    return options;
}

int run(const std::vector<std::string>& args) {
    auto options = parseOptions(args);
    if (!options) return 2;

    garvish::HIDDeviceProperties properties;
    properties.product = "Unknown";
    properties.location = options->source;
    std::vector<std::uint8_t> descriptor;

    struct stat info {};
    if (::stat(options->source.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
        major(info.st_rdev) == kInputMajor) {
        // An event node reads as the mapper reads it: as the game pad its capabilities make.
        auto opened = garvish::EvdevNode::open(options->source);
        if (!opened) {
            std::fprintf(stderr, "garvish-tool describe: %s\n",
                         opened.error().localizedDescription.c_str());
            return 1;
        }
        const garvish::EvdevReportEncoder encoder((*opened)->info().capabilities);
        for (const std::string& problem : encoder.problems())
            std::fprintf(stderr, "garvish-tool describe: %s: %s\n", options->source.c_str(),
                         problem.c_str());
        properties = (*opened)->info().properties;
        descriptor = encoder.descriptor();
    } else if (::stat(options->source.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) {
        auto opened = garvish::openHidrawNode(options->source);
        if (!opened) {
            std::fprintf(stderr, "garvish-tool describe: %s\n",
                         opened.error().localizedDescription.c_str());
            return 1;
        }
        ::close(opened->fd);
        properties = opened->info.properties;
        descriptor = std::move(opened->info.reportDescriptor);
    } else {
        auto file = garvish::readWholeFile(options->source, kMaxDescriptorFile);
        if (!file) {
            std::fprintf(stderr, "garvish-tool describe: %s\n",
                         file.error().localizedDescription.c_str());
            return 1;
        }
        if (garvish::looksLikeHexText(*file)) {
            auto parsed = garvish::parseHexText(*file);
            if (!parsed) {
                std::fprintf(stderr, "garvish-tool describe: %s: %s\n", options->source.c_str(),
                             parsed.error().localizedDescription.c_str());
                return 1;
            }
            descriptor = std::move(*parsed);
        } else {
            descriptor.assign(file->begin(), file->end());
        }
        properties.vendorId = 0;
        properties.productId = 0;
    }
    if (options->vendor) properties.vendorId = static_cast<std::int32_t>(*options->vendor);
    if (options->product) properties.productId = static_cast<std::int32_t>(*options->product);
    if (options->name) properties.product = *options->name;
    // The name comes from the device (or the command line) and is printed to a terminal.
    if (properties.product)
        properties.product = garvish::escapeControlCharacters(*properties.product);

    auto built = garvish::makeHIDDevice(properties, descriptor);
    if (!built) {
        std::fprintf(stderr, "garvish-tool describe: %s\n",
                     built.error().localizedDescription.c_str());
        return 1;
    }
    const std::string text = options->elements
                                 ? garvish::describeElements(**built)
                                 : garvish::describeInputTree(*garvish::GXDevice::create(*built));
    std::fputs(text.c_str(), stdout);
    return 0;
}

garvish::tool::CommandRegistration registration{
    {"describe",
     "describe SOURCE [--vendor N] [--product N] [--name TEXT] [--elements]  input tree of a "
     "hidraw node, an event node (/dev/input/event*) or a descriptor file (binary or "
     "hexadecimal text)",
     run}};

}  // namespace
