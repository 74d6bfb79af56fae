#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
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

struct ReplayOptions {
    bool states = false;  // also print notifications and game pad states
    bool invertLeftX = false, invertLeftY = false, invertRightX = false, invertRightY = false;
};

// Parses "LX,LY,RX,RY" (any subset, in any order) into the options; false for an unknown
// name.
bool parseInversion(const std::string& list, ReplayOptions* options);

// Runs the reads through the driver's read completion, as the driver would, with a
// recording game pad; the trace goes to `out`. With `states`, after each read one line per
// notification ("= notify NAME") and per reported game pad state
// ("= gamepad buttons=0xHHHH p0=X,Y p1=X,Y p2=X,Y"), in the order they happened.
void replayCapture(const std::vector<CaptureRead>& reads, const ReplayOptions& options,
                   std::FILE* out);

}  // namespace garvish
