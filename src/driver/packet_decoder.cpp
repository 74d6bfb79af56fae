// From a completed read to the connection state, the trace and the virtual game pad.
// The packet's command (its first byte) decides what it is, and the pad's model which
// extra inputs its reports carry; a packet too short for its layout changes nothing, and no
// byte beyond the read is ever looked at.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "driver/pad_extras.h"
#include "driver/system_packet.h"
#include "driver/xbox_one_controller.h"
#include "driver/zuzoroz_oderez.h"

namespace garvish {

namespace {

// Every packet starts with a four-byte header: command, flags, sequence, payload length.
constexpr std::uint64_t kHeaderLength = 4;
constexpr std::uint8_t kInputCommand = 0x20;
constexpr std::uint8_t kAnnounceCommand = 0x02;
// The Elite 2 (firmware 5.11 on) reports its paddles in a packet of this command.
constexpr std::uint8_t kPaddlePacketCommand = 0x0C;
// The common input report: the header, buttons, triggers and sticks.
constexpr std::uint64_t kInputReportLength = 18;
constexpr std::uint64_t kEliteReportLength = 33;
constexpr std::uint64_t kSystemPacketLength = 6;
constexpr std::uint64_t kStartedPacketLength = 8;
// A trigger's range; a pad that reports more is held at the top.
constexpr int kTriggerMaximum = 1023;

constexpr float kStickLimit = 32767.0f;
constexpr int kLeftStickDeadzone = 7849;
constexpr int kRightStickDeadzone = 8689;
constexpr double kTriggerHalfRange = 511.5;
// Two empty reads closer than this, but not too close, mean the controller is coming back.
constexpr double kConnectingAfter = 0.5;
constexpr double kConnectingBefore = 2.0;
// Below this, "%f" of a single-precision value is written without printf.
constexpr double kFastFixedLimit = 1e9;

void put(const char* text, std::FILE* trace) {
    if (trace) std::fputs(text, trace);
}

void writeDump(std::FILE* trace, const std::uint8_t* bytes, std::uint64_t n) {
    if (!trace) return;
    static constexpr char kHex[] = "0123456789abcdef";
    // "%02x " per byte, built in one go: this runs for every report.
    char line[3 * kLargestRead];
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        line[at++] = kHex[bytes[i] >> 4];
        line[at++] = kHex[bytes[i] & 0x0F];
        line[at++] = ' ';
        if (at == sizeof line) {
            std::fwrite(line, 1, at, trace);
            at = 0;
        }
    }
    if (at > 0) std::fwrite(line, 1, at, trace);
}

void postConnected(XboxOneController& c) {
    c.notifications().post(kDeviceConnectedNotification, &c);
    c.m_Connected = true;
}

void runDisconnectTiming(XboxOneController& c) {
    const auto now = c.clock().now();
    if (c.m_TimingDate) {
        const double elapsed = secondsBetween(*c.m_TimingDate, now);
        if (elapsed < kConnectingBefore && elapsed > kConnectingAfter) {
            c.notifications().post(kConnectingNotification, &c);
        } else {
            c.notifications().post(kDeviceRemovedNotification, &c);
            c.m_Connected = false;
        }
    }
    c.m_TimingDate = now;
}

// printf's %d and %x for the trace lines without printf's cost; the text of one report
// fits the buffer many times over.
class TraceText {
public:
    TraceText& text(const char* s) {
        const std::size_t n = std::strlen(s);
        if (n <= room()) {
            std::memcpy(buffer_ + size_, s, n);
            size_ += n;
        }
        return *this;
    }
    TraceText& number(int value) {
        char digits[12];
        std::size_t n = 0;
        unsigned magnitude =
            value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (value < 0) digits[n++] = '-';
        return reversed(digits, n);
    }
    TraceText& hex(unsigned value) {
        static constexpr char kHex[] = "0123456789abcdef";
        char digits[8];
        std::size_t n = 0;
        do {
            digits[n++] = kHex[value & 0x0F];
            value >>= 4;
        } while (value > 0);
        return reversed(digits, n);
    }
    // printf's "%f" (six decimals, rounded as printf rounds); the stick values fit a fast
    // exact path, anything else goes through snprintf.
    TraceText& fixed(double value) {
        const double magnitude = std::fabs(value);
        if (!(magnitude < kFastFixedLimit)) {
            const int n = std::snprintf(buffer_ + size_, room() + 1, "%f", value);
            if (n > 0) size_ += std::min(static_cast<std::size_t>(n), room());
            return *this;
        }
        // A float widened to double has 24 significant bits and 10^6 needs 14 more, so the
        // product is exact and nearbyint rounds its ties to even like printf does.
        const auto millionths = static_cast<std::uint64_t>(std::nearbyint(magnitude * 1e6));
        if (std::signbit(value)) text("-");
        number(static_cast<int>(millionths / 1000000)).text(".");
        char digits[6];
        std::uint64_t rest = millionths % 1000000;
        for (int i = 5; i >= 0; --i, rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
        if (room() >= sizeof digits) {
            std::memcpy(buffer_ + size_, digits, sizeof digits);
            size_ += sizeof digits;
        }
        return *this;
    }
    // "%02x " per byte.
    TraceText& dump(const std::uint8_t* bytes, std::uint64_t n) {
        static constexpr char kHex[] = "0123456789abcdef";
        for (std::uint64_t i = 0; i < n && room() >= 3; ++i) {
            buffer_[size_++] = kHex[bytes[i] >> 4];
            buffer_[size_++] = kHex[bytes[i] & 0x0F];
            buffer_[size_++] = ' ';
        }
        return *this;
    }
    // One call, so that a line-buffered stream writes the block with one write.
    void writeTo(std::FILE* out) const { std::fwrite(buffer_, 1, size_, out); }

private:
    std::size_t room() const { return sizeof buffer_ - 1 - size_; }
    TraceText& reversed(const char* digits, std::size_t n) {
        if (n > room()) return *this;
        for (std::size_t i = 0; i < n; ++i) buffer_[size_ + i] = digits[n - 1 - i];
        size_ += n;
        return *this;
    }

    char buffer_[1024];
    std::size_t size_ = 0;
};

// The front end sends the game pad's last state once, when the report is decoded.
class PacketScope {
public:
    explicit PacketScope(ZuzorozOderez* frontEnd) : frontEnd_(frontEnd) {
        if (frontEnd_) frontEnd_->beginPacket();
    }
    ~PacketScope() {
        if (frontEnd_) frontEnd_->endPacket();
    }
    PacketScope(const PacketScope&) = delete;
    PacketScope& operator=(const PacketScope&) = delete;

private:
    ZuzorozOderez* frontEnd_;
};

void decodeIntoPad(XboxOneController& c, const std::uint8_t* bytes);
void decodeModelInputs(XboxOneController& c, const std::uint8_t* bytes, std::uint64_t n);
void decodePaddlePacket(XboxOneController& c, const std::uint8_t* bytes, std::uint64_t n);
void traceReport(TraceText& t, const std::uint8_t* bytes);

// The report goes out first: the packet's scope ends with the one report to the published
// device, and only then come the notification, the trace and whatever they set off.
void writeInputReport(XboxOneController& c, const char* word, const std::uint8_t* bytes,
                      std::uint64_t n) {
    {
        PacketScope packet(c.frontEnd());
        decodeIntoPad(c, bytes);
        decodeModelInputs(c, bytes, n);
    }
    postConnected(c);
    if (c.packetTrace()) traceInputReport(c.trace(), word, bytes, n);
}

// A packet the decoder knows but that is too short for its layout: traced, nothing else.
void writeShortPacket(std::FILE* trace, const char* what, const std::uint8_t* bytes,
                      std::uint64_t n) {
    if (!trace) return;
    std::fprintf(trace, "SHORT %s - length: %llu\n", what, static_cast<unsigned long long>(n));
    writeDump(trace, bytes, n);
    put("\n", trace);
}

bool bit(std::uint8_t byte, int index) { return (byte >> index) & 1; }

// A button of the input report: where its bit is, the pad's button it drives and the
// panel's picture that shows it held.
struct DigitalInput {
    std::uint8_t byte;
    std::uint8_t bit;
    std::uint8_t button;
    ControllerPicture ZuzorozOderez::*picture;
};

using Z = ZuzorozOderez;
const DigitalInput kDigitalInputs[] = {
    {4, 4, 0, &Z::aButton},
    {4, 5, 1, &Z::bButton},
    {4, 6, 2, &Z::xButton},
    {4, 7, 3, &Z::yButton},
    {4, 2, 8, &Z::guideButton},
    {4, 3, 9, &Z::menuButton},
    // The sync bit goes to index 31, past every pad's buttons (14 is the guide button, which
    // comes in the system packet, 15 and on the extra buttons); it has no picture.
    {4, 0, 31, nullptr},
    {5, 4, 12, &Z::leftTriggerButton},
    {5, 5, 13, &Z::rightTriggerButton},
    {5, 6, 10, &Z::leftStickButton},
    {5, 7, 11, &Z::rightStickButton},
    {5, 0, 4, &Z::dupButton},
    {5, 1, 5, &Z::ddownButton},
    {5, 2, 6, &Z::dleftButton},
    {5, 3, 7, &Z::drightButton},
};

// The pad's buttons the common report drives: the fourteen below the guide button.
constexpr std::uint32_t kReportButtons = 0x3FFFu;

void setPointer(ZuzorozOderez* f, int pointer, double x, double y) {
    if (f && f->m_VHID) f->m_VHID->setPointerPosition(pointer, VHIDPoint{x, y});
}

void setPicture(ZuzorozOderez* f, ControllerPicture ZuzorozOderez::*picture, bool hidden) {
    if (f) (f->*picture).hidden = hidden;
}

std::int16_t readInt16(const std::uint8_t* bytes) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

}  // namespace

DeadzoneResult applyRadialDeadzone(int x, int y, int deadZone) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float d = static_cast<float>(deadZone);
    const float m = std::sqrt(fx * fx + fy * fy);
    if (m <= d) return {};
    const float s = (std::min(m, kStickLimit) - d) / (kStickLimit - d) / m;
    return {fx * s, fy * s};
}

void handlePacket(XboxOneController& c, const std::uint8_t* bytes, std::uint64_t n) {
    // No stream, no trace: every line below is left out.
    std::FILE* trace = c.packetTrace() ? c.trace() : nullptr;
    if (!bytes) n = 0;
    const int command = n >= kHeaderLength ? bytes[0] : -1;
    if (command == kInputCommand) {
        if (n < kInputReportLength) {
            writeShortPacket(trace, "INPUT", bytes, n);
            return;
        }
        writeInputReport(c, n == kEliteReportLength ? "INPUT ELITE " : "INPUT ", bytes, n);
        return;
    }
    if (command == kVirtualKeyCommand || n == kSystemPacketLength) {
        if (command == kVirtualKeyCommand && n < kSystemPacketLength) {
            writeShortPacket(trace, "SYSTEM", bytes, n);
            return;
        }
        // The guide button's report (and the acknowledgement) before the trace; a 6-byte
        // packet of another command is traced alike and changes nothing.
        decodeSystemPacket(c, bytes, n);
        put("SYSTEM ", trace);
        writeDump(trace, bytes, n);
        put("\n", trace);
        return;
    }
    if (command == kPaddlePacketCommand && c.pad().paddles == PaddleLayout::Elite2Split) {
        decodePaddlePacket(c, bytes, n);
        return;
    }
    if (n == kStartedPacketLength) postConnected(c);
    // A pad announces itself (again) when it has not been started.
    const bool announcement = command == kAnnounceCommand;

    if (trace)
        std::fprintf(trace, "\nUNKNOWN - length: %llu\n", static_cast<unsigned long long>(n));
    if (n == 0) {
        runDisconnectTiming(c);
        put("\n", trace);
    } else if (announcement && !c.m_Connected) {
        put("UNKNOWN\n", trace);
        writeDump(trace, bytes, n);
        c.resendStartupSequence();
    } else if (n == 64 && c.m_Connected) {
        runDisconnectTiming(c);
        writeDump(trace, bytes, n);
        put("\n", trace);
    } else {
        postConnected(c);
        writeDump(trace, bytes, n);
        put("\n", trace);
    }
}

void decodeInputReport(XboxOneController& c, const std::uint8_t* bytes) {
    {
        PacketScope packet(c.frontEnd());
        decodeIntoPad(c, bytes);
    }
    if (!c.packetTrace()) return;
    TraceText t;
    traceReport(t, bytes);
    t.writeTo(c.trace());
}

void traceInputReport(std::FILE* trace, const char* word, const std::uint8_t* bytes,
                      std::uint64_t n) {
    // The whole trace of the report is one block, one write on a line-buffered stream.
    TraceText t;
    t.text(word).dump(bytes, n).text("\n");
    traceReport(t, bytes);
    t.text("\n");
    t.writeTo(trace);
}

namespace {

// The report into the game pad's state and the panel's pictures, in the decoding order.
void decodeIntoPad(XboxOneController& c, const std::uint8_t* bytes) {
    ZuzorozOderez* f = c.frontEnd();

    // One pass over the report's button bits, one update of the pad: the report is in
    // the pad's hands a few calls after the wake-up that brought it.
    std::uint32_t pressed = 0;
    for (const DigitalInput& d : kDigitalInputs) {
        const bool on = bit(bytes[d.byte], d.bit);
        pressed |= std::uint32_t{on} << d.button;
        if (f && d.picture) (f->*d.picture).hidden = !on;
    }
    if (f && f->m_VHID) f->m_VHID->setButtonsPressed(kReportButtons, pressed);

    // Triggers: 0..1023 onto -1..+1; the picture shows once the trigger is past 255.
    const int left = std::min(bytes[6] + 256 * bytes[7], kTriggerMaximum);
    setPicture(f, &Z::leftScopeButton, bytes[7] == 0);
    const int right = std::min(bytes[8] + 256 * bytes[9], kTriggerMaximum);
    setPicture(f, &Z::rightScopeButton, bytes[9] == 0);
    const float triggerX = static_cast<float>(left / kTriggerHalfRange - 1.0);
    const float triggerY = static_cast<float>(right / kTriggerHalfRange - 1.0);
    setPointer(f, 2, static_cast<double>(triggerX), -static_cast<double>(triggerY));

    const DeadzoneResult l =
        applyRadialDeadzone(readInt16(bytes + 10), readInt16(bytes + 12), kLeftStickDeadzone);
    setPicture(f, &Z::leftStick, l.x == 0.0f && l.y == 0.0f);
    if (f) {
        setPointer(f, 1, static_cast<double>(static_cast<float>(f->leftX) * l.x),
                   static_cast<double>(static_cast<float>(f->leftY) * l.y));
    }

    const DeadzoneResult r =
        applyRadialDeadzone(readInt16(bytes + 14), readInt16(bytes + 16), kRightStickDeadzone);
    setPicture(f, &Z::rightStick, r.x == 0.0f && r.y == 0.0f);
    if (f) {
        setPointer(f, 0, static_cast<double>(static_cast<float>(f->rightX) * r.x),
                   static_cast<double>(static_cast<float>(f->rightY) * r.y));
    }
}

// The four paddles from their byte: which bit is which paddle differs between the Elite
// and the Elite 2. A pad in a custom profile keeps its paddles to itself (`muted`).
struct PaddleBits {
    std::uint8_t upperRight, lowerRight, upperLeft, lowerLeft;
};
constexpr PaddleBits kElitePaddleBits = {1, 3, 0, 2};
constexpr PaddleBits kElite2PaddleBits = {0, 1, 2, 3};

void setPaddles(ZuzorozOderez* f, std::uint8_t byte, bool muted, const PaddleBits& bits) {
    if (!f || !f->m_VHID) return;
    if (muted) byte = 0;
    const auto bitOf = [byte](std::uint8_t b) { return ((byte >> b) & 1) != 0; };
    const std::uint32_t pressed = std::uint32_t{bitOf(bits.upperRight)} << kPaddleUpperRightIndex |
                                  std::uint32_t{bitOf(bits.lowerRight)} << kPaddleLowerRightIndex |
                                  std::uint32_t{bitOf(bits.upperLeft)} << kPaddleUpperLeftIndex |
                                  std::uint32_t{bitOf(bits.lowerLeft)} << kPaddleLowerLeftIndex;
    const std::uint32_t which = (1u << kPaddleUpperRightIndex) | (1u << kPaddleLowerRightIndex) |
                                (1u << kPaddleUpperLeftIndex) | (1u << kPaddleLowerLeftIndex);
    f->m_VHID->setButtonsPressed(which, pressed);
}

// What this model adds to the common report, each input read only when the read holds its
// byte (otherwise it keeps its state).
void decodeModelInputs(XboxOneController& c, const std::uint8_t* bytes, std::uint64_t n) {
    ZuzorozOderez* f = c.frontEnd();
    if (!f || !f->m_VHID) return;
    const PadIdentity& pad = c.pad();
    if (pad.has(kPadShareButton)) {
        // Share sits a fixed distance before the report's end, past the common bytes.
        const std::uint64_t fromEnd = pad.has(kPadShareFarFromEnd) ? 26 : 18;
        if (n >= fromEnd + kInputReportLength)
            f->m_VHID->setButtonPressed(kShareButtonIndex, (bytes[n - fromEnd] & 1) != 0);
    }
    switch (pad.paddles) {
        case PaddleLayout::Elite:
            // A custom mapping shows as bytes 18-19 differing from the buttons in 4-5.
            if (n >= 33)
                setPaddles(f, bytes[32], bytes[4] != bytes[18] || bytes[5] != bytes[19],
                           kElitePaddleBits);
            break;
        case PaddleLayout::Elite2Firmware4:
            if (n >= 20) setPaddles(f, bytes[18], bytes[19] != 0, kElite2PaddleBits);
            break;
        case PaddleLayout::Elite2Firmware5:
            if (n >= 24) setPaddles(f, bytes[22], bytes[23] != 0, kElite2PaddleBits);
            break;
        case PaddleLayout::Elite2Split:
        case PaddleLayout::None:
            break;
    }
    if (pad.has(kPadProfileButton) && n >= 35)
        f->m_VHID->setExtraValue(kProfileAxisIndex, bytes[34]);
}

// The Elite 2's paddle packet (firmware 5.11 on): byte 18 the paddles, byte 19 the profile.
void decodePaddlePacket(XboxOneController& c, const std::uint8_t* bytes, std::uint64_t n) {
    std::FILE* trace = c.packetTrace() ? c.trace() : nullptr;
    if (n < 20) {
        writeShortPacket(trace, "PADDLES", bytes, n);
        return;
    }
    {
        PacketScope packet(c.frontEnd());
        setPaddles(c.frontEnd(), bytes[18], bytes[19] != 0, kElite2PaddleBits);
    }
    put("PADDLES ", trace);
    writeDump(trace, bytes, n);
    put("\n", trace);
}

// The report's trace lines, from its bytes alone.
void traceReport(TraceText& t, const std::uint8_t* bytes) {
    const std::uint8_t b4 = bytes[4];
    const std::uint8_t b5 = bytes[5];
    // "\t_BTN (%x) X=%d, Y=%d, B=%d, A=%d\n"
    t.text("\t_BTN (").hex(b4 >> 4).text(") X=").number(bit(b4, 6)).text(", Y=").number(bit(b4, 7));
    t.text(", B=").number(bit(b4, 5)).text(", A=").number(bit(b4, 4)).text("\n");
    // "\t_MENU (%x) SELECT=%d, START=%d, SYNC=%d\n"
    t.text("\t_MENU (").hex(b4 & 0x0F).text(") SELECT=").number(bit(b4, 3));
    t.text(", START=").number(bit(b4, 2)).text(", SYNC=").number(bit(b4, 0)).text("\n");
    // "\t_TRIG (%x) LB=%d, RB=%d\n"
    t.text("\t_TRIG (").hex(b5 >> 4).text(") LB=").number(bit(b5, 4)).text(", RB=");
    t.number(bit(b5, 5)).text("\n");
    // "\t_JOY (%x) LS=%d, RS=%d\n"
    t.text("\t_JOY (").hex(b5 >> 4).text(") LS=").number(bit(b5, 6)).text(", RS=");
    t.number(bit(b5, 7)).text("\n");
    // "\t_DPAD (%x) UP=%d, DOWN=%d, LEFT=%d, RIGHT=%d\n"
    t.text("\t_DPAD (").hex(b5 & 0x0F).text(") UP=").number(bit(b5, 0)).text(", DOWN=");
    t.number(bit(b5, 1)).text(", LEFT=").number(bit(b5, 2)).text(", RIGHT=").number(bit(b5, 3));
    t.text("\n");
    // "\t_LT state=%d, raw=%d\n" and "\t_RT state=%d, raw=%d\n"
    t.text("\t_LT state=").number(bytes[7]).text(", raw=").number(bytes[6] + 256 * bytes[7]);
    t.text("\n\t_RT state=").number(bytes[9]).text(", raw=").number(bytes[8] + 256 * bytes[9]);
    t.text("\n");
    // "\t_LS normalized X:%f, Y:%f\n", the left stick past its dead zone
    const DeadzoneResult left =
        applyRadialDeadzone(readInt16(bytes + 10), readInt16(bytes + 12), kLeftStickDeadzone);
    t.text("\t_LS normalized X:").fixed(static_cast<double>(left.x)).text(", Y:");
    t.fixed(static_cast<double>(left.y)).text("\n");
    // "\t_RS x=%hd, y=%hd, x_dev=%hd, y_dev=%hd\n" with single bytes as plain numbers
    t.text("\t_RS x=").number(bytes[14]).text(", y=").number(bytes[16]).text(", x_dev=");
    t.number(bytes[15]).text(", y_dev=").number(bytes[17]).text("\n");
}

}  // namespace

}  // namespace garvish
