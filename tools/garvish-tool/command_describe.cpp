// garvish-tool describe: the input tree (or the elements) of a HID device or descriptor.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"
#include "device_source.h"
#include "input/gx_device.h"
#include "input/input_tree_text.h"

namespace {

struct Options {
    garvish::tool::DeviceSource device;
    bool elements = false;
};

// Options and the source may come in either order, since the source is the first argument without
// a leading --. A second such argument falls through to the error, so two sources are refused
// rather than the last one winning.
std::optional<Options> parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool bad = false;
        if (arg == "--elements") {
            options.elements = true;
        } else if (garvish::tool::takeIdentityOption(args, i, options.device, "describe", bad)) {
            // takeIdentityOption has already printed what was wrong with the number, so nothing
            // more is said here.
            if (bad) return std::nullopt;
        } else if (!arg.starts_with("--") && options.device.source.empty()) {
            options.device.source = arg;
        } else {
            std::fprintf(stderr, "garvish-tool describe: unexpected argument '%s'\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (options.device.source.empty()) {
        std::fprintf(stderr, "garvish-tool describe: which device or descriptor file?\n");
        return std::nullopt;
    }
    return options;
}

// Answers 2 for a bad command line and 1 when the source cannot be turned into a device. The text
// is built whole before it is printed, so a failure leaves stdout empty.
int run(const std::vector<std::string>& args) {
    auto options = parseOptions(args);
    if (!options) return 2;
    auto built = garvish::tool::deviceFromSource(options->device, "describe");
    if (!built) {
        std::fprintf(stderr, "garvish-tool describe: %s\n",
                     built.error().localizedDescription.c_str());
        return 1;
    }
    // The elements come straight from the HID device, while the input tree needs a GXDevice built
    // on top of it.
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
