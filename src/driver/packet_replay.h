#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace garvish {

// One completed read of a packet capture, at `seconds` from the start.
struct CaptureRead {
    double seconds = 0.0;
    std::vector<std::uint8_t> bytes;
};

// Reads a capture: one read per line, hexadecimal bytes separated by blanks or a lone "-"
// for an empty read, optionally preceded by "@SECONDS " (otherwise the first read is at 0
// and each later one 0.1 s after the one before); "#" starts a comment; blank lines are
// skipped. Answers the reads, or a message naming the first bad line.
struct CaptureParse {
    std::vector<CaptureRead> reads;
    std::optional<std::string> error;
};
CaptureParse parseCapture(std::istream& in);

// What the published pad makes of its reports, in the input codes' names: the replay
// itself knows only the pad's HID reports.
class ReplayEvdevNames {
public:
    virtual ~ReplayEvdevNames() = default;
    // Every key and axis the pad offers: "CODE ... ABSCODE:MIN:MAX ...".
    virtual std::string capabilities() const = 0;
    // The values one report writes, as (code name, value) in writing order.
    virtual std::vector<std::pair<std::string, int>> values(
        const std::vector<std::uint8_t>& report) = 0;
};
// Makes the names for the pad with this report descriptor; none when it cannot.
using ReplayEvdevFactory =
    std::function<std::unique_ptr<ReplayEvdevNames>(const std::vector<std::uint8_t>& descriptor)>;

struct ReplayOptions {
    bool states = false;  // also print notifications and game pad states
    bool invertLeftX = false, invertLeftY = false, invertRightX = false, invertRightY = false;
    // Replays as this pad ("VID:PID[:BCD]", see parsePadIdentity), with the "= " lines of
    // the model below.
    std::string device;
    ReplayEvdevFactory evdev;
};

// Parses "LX,LY,RX,RY" (any subset, in any order) into the options; false for an unknown
// name.
bool parseInversion(const std::string& list, ReplayOptions* options);

// Runs the reads through the driver's read completion, as the driver would, with a
// recording game pad; the trace goes to `out`. With `states`, after each read one line per
// notification ("= notify NAME") and per reported game pad state
// ("= gamepad buttons=0xHHHH p0=X,Y p1=X,Y p2=X,Y"), in the order they happened.
// With a device, the controller is that model and the output also holds:
//   = device VID:PID[:BCD]                 once, first
//   = caps CODE ... ABSCODE:MIN:MAX ...     once: what the published pad offers
//   = startup HEX ...                      each start-up packet, in sending order
//   = ack N HEX ...                        each packet sent in answer to read N
//   = evdev N CODE=VALUE ...               once per read N (from 1; every read counts),
//                                          the values written to the pad for it
// False (and nothing replayed) when the device is not "VID:PID[:BCD]".
bool replayCapture(const std::vector<CaptureRead>& reads, const ReplayOptions& options,
                   std::FILE* out);

}  // namespace garvish
