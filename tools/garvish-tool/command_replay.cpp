// garvish-tool replay: runs a packet capture through the driver's decoding path.
#include <cstdio>
#include <fstream>

#include "command_table.h"
#include "driver/packet_replay.h"
#include "replay_evdev_names.h"

namespace {

// Answers 2 for a bad command line, including a malformed --device, and 1 when the capture cannot
// be opened or parsed. --help ends the loop at once, so arguments after it are not looked at.
int replay(const std::vector<std::string>& args) {
    garvish::ReplayOptions options;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--states") {
            options.states = true;
        } else if (arg == "--invert" && i + 1 < args.size()) {
            // The branch needs a following argument; --invert in last place falls through and is
            // reported as an unknown option.
            if (!garvish::parseInversion(args[++i], &options)) {
                std::fprintf(stderr,
                             "garvish-tool replay: --invert takes names from LX,LY,RX,RY\n");
                return 2;
            }
        } else if (arg == "--device") {
            // Advances to the value and tests for the end in one step, so --device in last place
            // gets its own message.
            if (++i == args.size()) {
                std::fprintf(stderr, "garvish-tool replay: --device takes VID:PID[:BCD]\n");
                return 2;
            }
            options.device = args[i];
            // Set together with the device, so a replay without --device has no evdev names to
            // work with.
            options.evdev = garvish::replayEvdevNames();
        } else if (arg == "--help" || arg == "-h") {
            std::printf(
                "usage: garvish-tool replay [--states] [--invert LX,LY,RX,RY] [--device "
                "VID:PID[:BCD]] FILE\n"
                "FILE: one read per line, hexadecimal bytes or '-' for an empty read,\n"
                "optionally after '@SECONDS '; '#' starts a comment.\n"
                "--device: replay as that pad (hexadecimal ids, BCD its bcdDevice) and add\n"
                "the '= ' lines: device, caps, startup, ack N and evdev N per read.\n");
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "garvish-tool replay: unknown option '%s'\n", arg.c_str());
            return 2;
        } else if (file.empty()) {
            // A lone "-" also lands here and is opened as a file of that name, not as standard
            // input.
            file = arg;
        } else {
            std::fprintf(stderr, "garvish-tool replay: only one FILE, please\n");
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr,
                     "usage: garvish-tool replay [--states] [--invert LX,LY,RX,RY] [--device "
                     "VID:PID[:BCD]] FILE\n");
        return 2;
    }
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "garvish-tool replay: cannot read '%s'\n", file.c_str());
        return 1;
    }
    // The whole capture is parsed before any of it is replayed, so a malformed line late in the
    // file prints an error and no partial replay.
    const garvish::CaptureParse parse = garvish::parseCapture(in);
    if (parse.error) {
        std::fprintf(stderr, "garvish-tool replay: %s: %s\n", file.c_str(), parse.error->c_str());
        return 1;
    }
    // The device text was stored unchecked above. A false answer is reported as a bad --device,
    // after the capture has already been read.
    if (!garvish::replayCapture(parse.reads, options, stdout)) {
        std::fprintf(stderr, "garvish-tool replay: --device '%s' is not VID:PID[:BCD]\n",
                     options.device.c_str());
        return 2;
    }
    return 0;
}

garvish::tool::CommandRegistration reg{
    {"replay",
     "replay [--states] [--invert LX,LY,RX,RY] [--device VID:PID[:BCD]] FILE  run a packet capture "
     "through the driver",
     replay}};

}  // namespace
