#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "driver/pad_models.h"
#include "driver/usb_device.h"
#include "foundation/clock.h"
#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"

namespace garvish {

class ZuzorozOderez;

// Notification names the driver posts (no object, no user information).
inline constexpr const char* kDeviceConnectedNotification = "deviceConnected";
inline constexpr const char* kConnectingNotification = "connecting";
inline constexpr const char* kDeviceRemovedNotification = "deviceRemoved";

inline constexpr std::uint16_t kDefaultVendorId = 0x045E;
inline constexpr std::uint16_t kDefaultProductId = 0x02D1;
inline constexpr std::uint32_t kLargestRead = 64;

// What the driver is given from outside.
struct DriverEnvironment {
    UsbBus& bus;
    UserDefaults& defaults;
    NotificationCenter& notifications;
    const Clock& clock;
    DriverStreams streams;
};

// Parses a stored identifier: hexadecimal digits with an optional "0x"; anything else, a
// missing value and a value that does not fit 16 bits count as 0.
std::uint16_t parseHexIdentifier(const std::string& text);

// Whether the pad plugged in at a location (see UsbDeviceIdentity) is already driven by
// another controller object, so that each pad has one driver of its own.
using PadTaken = std::function<bool(const std::string& location)>;

// One wired pad: finds it on the bus, follows its arrival and removal, keeps one read going
// on interface 0 and hands every completed read to handlePacket.
//
//   arrival ──> reconnect ──> front end start ──> read ──> readCompleted ──> handlePacket
//                                                  ^            │ n > 0
//                                                  └────────────┘
//   n = 0: reading stops until the next arrival.
//
// While it holds a pad, arrivals of other pads leave it alone and only its own pad's
// removal lets it go; then the next arrival may give it a pad again.
class XboxOneController : public USBDevice {
public:
    // Reads the identifiers to use from the user defaults ("vendorID", "productID"; 0 means
    // the defaults), registers for arrival and removal and opens the first pad here that
    // `taken` does not name.
    XboxOneController(DriverEnvironment environment, std::uint16_t vendorId,
                      std::uint16_t productId, PadTaken taken = {});
    ~XboxOneController() override;

    // Decoder state.
    bool m_Connected = false;
    std::optional<Clock::TimePoint> m_TimingDate;

    // The outstanding read's buffer, allocated by the first start.
    std::unique_ptr<std::array<std::uint8_t, kLargestRead>> m_ReadBuffer;
    std::uint32_t m_ReadLength = 0;

    // The front end that the decoder drives and that `reconnect` starts.
    void setFrontEnd(ZuzorozOderez* frontEnd) { frontEnd_ = frontEnd; }
    ZuzorozOderez* frontEnd() const { return frontEnd_; }

    std::uint16_t vendorId() const { return vendorId_; }
    std::uint16_t productId() const { return productId_; }
    // The model the driver talks to, which decides the start-up packets and the report's
    // extra inputs; set from the identifiers and, once the pad is found, its bcdDevice.
    const PadIdentity& pad() const { return pad_; }
    void setPad(PadIdentity pad) { pad_ = std::move(pad); }

    // Posts the read on interface 0, pipe reference 2, into m_ReadBuffer.
    bool postRead();
    void readCompleted(const UsbResult& result, std::uint32_t bytesRead);
    void sendStartupSequence();
    // Writes one packet to the controller (interface 0, pipe reference 1); the bytes are
    // copied, so they may go at once.
    void writePacket(std::span<const std::uint8_t> bytes);
    void resendStartupSequence();
    // Where the packets for the controller go instead of its output pipe (a replay records
    // them); none sends them to the pipe again.
    using PacketSink = std::function<void(std::span<const std::uint8_t>)>;
    void setPacketSink(PacketSink sink) { packetSink_ = std::move(sink); }
    void deviceArrived();
    void deviceTerminated();
    void reconnect();

    NotificationCenter& notifications() const { return env_.notifications; }
    const Clock& clock() const { return env_.clock; }
    std::FILE* trace() const { return m_Streams.trace; }
    // Whether the per-packet lines are written (see DriverStreams).
    bool packetTrace() const { return m_Streams.packetTrace; }
    bool arrivalRegistered() const { return arrival_ != nullptr; }
    // Where the pad this object drives is plugged in; empty while it has none.
    const std::string& location() const { return location_; }
    bool holdsPad() const { return hasService(); }
    // Whether a pad of the family is here that no controller object drives yet.
    bool untakenPadHere() const;
    bool removalRegistered() const { return removal_ != nullptr; }

private:
    void readIdentifiers();
    // The devices that are this driver's: the compatible pad of the settings, the known pads
    // of the family and any device whose first interface speaks the protocol; with
    // `untakenOnly`, only those no controller object drives.
    UsbDeviceMatch padMatch(bool untakenOnly) const;
    // The removal of the pad this object holds, and of no other.
    UsbDeviceMatch ownPadMatch() const;
    // Finds and opens the first such device and takes its model from its identity.
    bool obtainPad();
    // Writes the model's start-up packets, numbered on from startupSequence_.
    void sendModelStartup();

    DriverEnvironment env_;
    ZuzorozOderez* frontEnd_ = nullptr;
    std::uint16_t vendorId_ = kDefaultVendorId;
    std::uint16_t productId_ = kDefaultProductId;
    PadIdentity pad_;
    PadTaken taken_;
    std::string location_;
    std::uint8_t startupSequence_ = 0;
    PacketSink packetSink_;
    std::unique_ptr<UsbNotification> arrival_;
    std::unique_ptr<UsbNotification> removal_;
    // Completions of reads posted before this object went away must not reach it.
    std::shared_ptr<XboxOneController*> self_;
};

// Decoding (packet_decoder.cpp).
struct DeadzoneResult {
    float x = 0.0f;
    float y = 0.0f;
};
void handlePacket(XboxOneController& controller, const std::uint8_t* bytes, std::uint64_t n);
void decodeInputReport(XboxOneController& controller, const std::uint8_t* bytes);
// The trace of one input report of n bytes (18 or 33), headed by `word`, as one block;
// handlePacket writes it once the report has gone out.
void traceInputReport(std::FILE* trace, const char* word, const std::uint8_t* bytes,
                      std::uint64_t n);
DeadzoneResult applyRadialDeadzone(int x, int y, int deadZone);

}  // namespace garvish
