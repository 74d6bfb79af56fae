/*
 * Turns a text capture of controller reads into timed byte blocks and runs them through the real
 * controller and front end, on a bus without devices and a clock set by hand. Parsing stops at the
 * first bad line, so a replay gets a whole capture or none. During each read, callbacks collect
 * state lines, notifications, written values and sent packets in buffers local to the replay.
 * Those buffers are emptied before the read and printed after it. The recorder and the packet sink
 * refer to them, so they must outlive the front end.
 */
#include "driver/packet_replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "driver/xbox_one_controller.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/format.h"
#include "foundation/log.h"

namespace garvish {

namespace {

// Counted from the read before, timed or not: an untimed line after "@5" is at 5.1 s.
constexpr double kDefaultReadInterval = 0.1;
// Times are turned into the clock's 64-bit nanoseconds, which end after 292 years; a
// capture's times stay far below that, so that the conversion never overflows.
constexpr double kLatestReadSeconds = 1e9;

// A bus without devices: the replay feeds reads by hand.
class EmptyUsbBus final : public UsbBus {
public:
    std::unique_ptr<UsbService> firstMatchingService(const UsbDeviceMatch&) override {
        return nullptr;
    }
    // The callback is dropped at once, so it can't fire, yet the caller still gets a handle that
    // isn't null.
    std::unique_ptr<UsbNotification> addArrivalNotification(UsbDeviceMatch, Callback) override {
        return std::make_unique<UsbNotification>();
    }
    std::unique_ptr<UsbNotification> addRemovalNotification(UsbDeviceMatch, Callback) override {
        return std::make_unique<UsbNotification>();
    }
};

// Gives -1 for anything but a hexadecimal digit; parseLine tests for the negative value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// There are three outcomes: a returned message is an error; no message with `*read` filled is a
// read; no message with `*read` untouched is a blank or comment line.
std::optional<std::string> parseLine(const std::string& text, double previous, bool first,
                                     std::optional<CaptureRead>* read) {
    // Without a "#", find gives npos and substr keeps the whole line. A "#" inside a word cuts it
    // too: "0a#ff" leaves "0a".
    std::istringstream words(text.substr(0, text.find('#')));
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) tokens.push_back(w);
    if (tokens.empty()) return std::nullopt;

    CaptureRead result;
    result.seconds = first ? 0.0 : previous + kDefaultReadInterval;
    std::size_t at = 0;
    if (tokens[0][0] == '@') {
        const std::string number = tokens[0].substr(1);
        char* end = nullptr;
        const double seconds = std::strtod(number.c_str(), &end);
        // The test of `*end` refuses trailing text such as "1.5x". A lone "@" needs its own test,
        // because strtod stops at the terminator there too.
        if (number.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0) {
            return "bad time '" + tokens[0] + "'";
        }
        // Equal times pass, so several reads may share one instant.
        if (!first && seconds < previous) return "time goes backwards";
        result.seconds = seconds;
        at = 1;
    }
    // Tested for given and default times alike: an untimed line after "@1e9" would be at 1e9 + 0.1
    // s and is refused.
    if (result.seconds > kLatestReadSeconds) {
        return formatString("time %g is later than %g seconds", result.seconds, kLatestReadSeconds);
    }
    if (at == tokens.size()) return std::string("no bytes (write - for an empty read)");
    if (tokens[at] == "-") {
        if (at + 1 != tokens.size()) return std::string("'-' must stand alone");
        *read = std::move(result);
        return std::nullopt;
    }
    for (; at < tokens.size(); ++at) {
        const std::string& t = tokens[at];
        const int hi = hexValue(t[0]);
        // A single digit is a byte by itself, and `lo` is set to 0 just to pass the test below:
        // "a" gives 10, while "1f" gives 1 * 16 + 15 = 31.
        const int lo = t.size() == 2 ? hexValue(t[1]) : 0;
        if (t.size() > 2 || hi < 0 || lo < 0) return "bad byte '" + t + "'";
        result.bytes.push_back(static_cast<std::uint8_t>(t.size() == 2 ? hi * 16 + lo : hi));
        // Exactly kLargestRead bytes still pass. replayCapture copies them into a buffer of that
        // size without a further check.
        if (result.bytes.size() > kLargestRead) {
            return formatString("more than %u bytes in one read", kLargestRead);
        }
    }
    *read = std::move(result);
    return std::nullopt;
}

// The values written to the pad during one read, each code with its last value, in the
// order the codes were first written.
class WrittenValues {
public:
    // A code already present keeps its place and takes the new value: A=1, B=2, then A=3 reads "
    // A=3 B=2".
    void add(const std::vector<std::pair<std::string, int>>& values) {
        for (const auto& written : values) {
            auto it = std::find_if(values_.begin(), values_.end(),
                                   [&](const auto& v) { return v.first == written.first; });
            if (it == values_.end())
                values_.push_back(written);
            else
                it->second = written.second;
        }
    }
    // Each entry brings its own leading blank, so the text follows a label directly and an empty
    // set adds nothing.
    std::string text() const {
        std::string line;
        for (const auto& [code, value] : values_)
            line += formatString(" %s=%d", code.c_str(), value);
        return line;
    }
    void clear() { values_.clear(); }

private:
    std::vector<std::pair<std::string, int>> values_;
};

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) text += formatString(" %02x", b);
    return text;
}

// Records, in order, what the driver announced and what the game pad reported.
class ReplayRecorder final : public BrindleDevice {
public:
    ReplayRecorder(std::vector<std::string>& lines, std::unique_ptr<ReplayEvdevNames> evdev,
                   WrittenValues& written)
        : lines_(lines), evdev_(std::move(evdev)), written_(written) {}
    // Values are noted even while `device` is null, but a state line needs it. The state is read
    // from the device, not decoded from `report`.
    void updateHIDState(const std::vector<std::uint8_t>& report) override {
        if (evdev_) written_.add(evdev_->values(report));
        if (!device) return;
        // Bit i stands for button i, so buttons 0 and 4 give 0x0011. Four digits are a minimum
        // width: bit 19 alone prints as 0x80000.
        unsigned mask = 0;
        for (int i = 0; i < device->buttonCount(); ++i) {
            if (device->buttonPressed(i)) mask |= 1u << i;
        }
        std::string line = formatString("= gamepad buttons=0x%04x", mask);
        for (int p = 0; p < device->pointerCount(); ++p) {
            const VHIDPoint point = device->pointerPosition(p);
            line += formatString(" p%d=%.4f,%.4f", p, point.x, point.y);
        }
        lines_.push_back(line);
    }
    // Borrowed from the front end, and set once the pad has been published.
    const VHIDDevice* device = nullptr;

private:
    std::vector<std::string>& lines_;
    std::unique_ptr<ReplayEvdevNames> evdev_;
    WrittenValues& written_;
};

}  // namespace

CaptureParse parseCapture(std::istream& in) {
    CaptureParse parse;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        // Blank and comment lines count too, so the number in a message matches the text.
        ++lineNumber;
        std::optional<CaptureRead> read;
        const double previous = parse.reads.empty() ? 0.0 : parse.reads.back().seconds;
        if (auto error = parseLine(text, previous, parse.reads.empty(), &read)) {
            parse.error = formatString("line %d: %s", lineNumber, error->c_str());
            // The reads before the bad line are dropped, so a result with an error holds no reads.
            parse.reads.clear();
            return parse;
        }
        if (read) parse.reads.push_back(std::move(*read));
    }
    return parse;
}

// Flags are set but not cleared, and those named before an unknown name stay set when this answers
// false. An empty list is accepted, a gap as in "LX,,RY" is not.
bool parseInversion(const std::string& list, ReplayOptions* options) {
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');) {
        if (name == "LX")
            options->invertLeftX = true;
        else if (name == "LY")
            options->invertLeftY = true;
        else if (name == "RX")
            options->invertRightX = true;
        else if (name == "RY")
            options->invertRightY = true;
        else
            return false;
    }
    return true;
}

bool replayCapture(const std::vector<CaptureRead>& reads, const ReplayOptions& options,
                   std::FILE* out) {
    std::optional<PadIdentity> device;
    // Parsed before anything is written, so a bad device leaves `out` untouched.
    if (!options.device.empty()) {
        device = parsePadIdentity(options.device);
        if (!device) return false;
    }
    // The driver's diagnostics to the system log are not part of a replay's output.
    ScopedLogSink quiet(std::make_shared<RecordingLogSink>());
    // These are declared before the controller that uses them, and so are destroyed after it.
    EmptyUsbBus bus;
    MemoryUserDefaults defaults;
    NotificationCenter notifications;
    ManualClock clock;
    const Clock::TimePoint start = clock.now();

    // The controller's start-up lines are not part of the capture's trace.
    std::FILE* discard = std::fopen("/dev/null", "w");
    if (!discard) discard = std::tmpfile();
    if (!discard) discard = stderr;
    XboxOneController controller({bus, defaults, notifications, clock, {discard, discard}},
                                 kDefaultVendorId, kDefaultProductId);
    controller.setStreams({out, stderr});
    if (device) controller.setPad(*device);
    std::vector<std::vector<std::uint8_t>> sent;
    // The bytes are copied, since the span is just a view of the packet.
    controller.setPacketSink([&sent](std::span<const std::uint8_t> packet) {
        sent.emplace_back(packet.begin(), packet.end());
    });

    std::vector<std::string> lines;
    ReplayRecorder* recorder = nullptr;
    WrittenValues written;
    std::string capabilities;
    // Without a device the factory is left empty, even if the options hold one, as no "= evdev"
    // lines are printed then.
    const ReplayEvdevFactory evdev = device ? options.evdev : ReplayEvdevFactory();
    auto frontEnd = ZuzorozOderez::create(
        controller, notifications, defaults,
        [&](const std::vector<std::uint8_t>& descriptor, const std::string&,
            const std::vector<std::uint8_t>&) {
            auto names = evdev ? evdev(descriptor) : nullptr;
            // Asked before `names` is moved into the recorder.
            if (names && capabilities.empty()) capabilities = names->capabilities();
            auto pad = std::make_unique<ReplayRecorder>(lines, std::move(names), written);
            recorder = pad.get();
            return pad;
        });
    // The capture comes from a started controller: its pad is published.
    frontEnd->publishGamepad();
    // Two colons mean that a version was given, and then it is printed as well: in "045e:02ea" the
    // first colon is also the last, so it is left out.
    if (device) {
        std::fprintf(
            out, "= device %s\n",
            describePadIdentity(*device, options.device.find(':') != options.device.rfind(':'))
                .c_str());
        std::fprintf(out, "= caps%s\n", capabilities.empty() ? "" : (" " + capabilities).c_str());
        controller.sendStartupSequence();
        for (const auto& packet : sent)
            std::fprintf(out, "= startup%s\n", hexBytes(packet).c_str());
    }
    sent.clear();
    // Attached this late, the recorder makes no state lines for reports from publishing or
    // start-up.
    if (recorder) recorder->device = frontEnd->m_VHID.get();
    frontEnd->leftX = options.invertLeftX ? -1 : 1;
    frontEnd->leftY = options.invertLeftY ? -1 : 1;
    frontEnd->rightX = options.invertRightX ? -1 : 1;
    frontEnd->rightY = options.invertRightY ? -1 : 1;
    // Notifications go into the same list as the pad states, which keeps the two in the order they
    // happened.
    Observation observation = notifications.addObserver(
        "", nullptr, [&](const Notification& n) { lines.push_back("= notify " + n.name); });

    // readCompleted is given just a status and a length, so the bytes have to lie in the
    // controller's own buffer.
    controller.m_ReadBuffer = std::make_unique<std::array<std::uint8_t, kLargestRead>>();
    controller.m_ReadLength = kLargestRead;
    int readNumber = 0;
    for (const CaptureRead& read : reads) {
        ++readNumber;
        // Set from `start` each time rather than advanced, so rounding doesn't add up. It comes
        // before readCompleted, so that the driver sees this read's time.
        clock.set(start + std::chrono::duration_cast<Clock::Duration>(
                              std::chrono::duration<double>(read.seconds)));
        lines.clear();
        written.clear();
        sent.clear();
        // An empty vector's data may be null, which memcpy must not be given even for zero bytes.
        if (!read.bytes.empty()) {
            std::memcpy(controller.m_ReadBuffer->data(), read.bytes.data(), read.bytes.size());
        }
        controller.readCompleted(success(), static_cast<std::uint32_t>(read.bytes.size()));
        if (options.states) {
            for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
        }
        // A read may have several ack lines or none, but it has one evdev line even when nothing
        // was written.
        if (device) {
            for (const auto& packet : sent)
                std::fprintf(out, "= ack %d%s\n", readNumber, hexBytes(packet).c_str());
            std::fprintf(out, "= evdev %d%s\n", readNumber, written.text().c_str());
        }
    }
    std::fflush(out);
    // The front end was made on the controller, so it goes first.
    frontEnd.reset();
    // stderr is the last fallback for `discard` and must stay open for the rest of the program.
    if (discard != stderr) std::fclose(discard);
    return true;
}

}  // namespace garvish
