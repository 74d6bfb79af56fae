/*
 * Keeps one wired pad's USB link alive: it finds and opens the pad, circulates its reads and
 * writes its start-up packets. Stored settings supply the identifiers, from which one match is
 * built for both arrivals and the bus search. Each completed read is decoded and then posts the
 * next, until a read brings no bytes. A removal releases the pad, after which a later arrival can
 * run the search again and start the front end.
 */
#include "driver/xbox_one_controller.h"

#include <cctype>

#include "driver/startup_sequence.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/log.h"

namespace garvish {

namespace {
constexpr std::uint8_t kControlInterface = 0;
constexpr std::uint8_t kOutPipeIndex = 0;  // pipe reference 1
constexpr std::uint8_t kInPipeRef = 2;
}  // namespace

// Reading stops at the first character that is no hex digit, and what came before it counts.
// "0x02D1" runs through 0, 2, 45 and 721, which is 0x02D1; "0x" alone has no digit and gives 0.
std::uint16_t parseHexIdentifier(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        at += 2;
    }
    unsigned long value = 0;
    bool any = false;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
        value = value * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Checked after every digit, so the value cannot overflow however long the text is:
        // "12345" reaches 0x12345 at its fifth digit and gives 0.
        if (value > 0xFFFF) return 0;
        any = true;
    }
    return any ? static_cast<std::uint16_t>(value) : 0;
}

// The two given identifiers are just checked and traced; a zero prints a message and construction
// goes on.
XboxOneController::XboxOneController(DriverEnvironment environment, std::uint16_t vendorId,
                                     std::uint16_t productId, PadTaken taken)
    : USBDevice(environment.bus, environment.streams),
      env_(environment),
      taken_(std::move(taken)),
      self_(std::make_shared<XboxOneController*>(this)) {
    if (vendorId == 0 || productId == 0) {
        std::fputs("idProduct and idVendor must both be non-zero\n", m_Streams.errors);
    }
    std::fprintf(m_Streams.trace, "idVendor:%i idProduct:%i\n", vendorId, productId);

    // The stored identifiers, not the given ones, are used from here on.
    readIdentifiers();

    std::weak_ptr<XboxOneController*> weak = self_;
    // Registered before the search below, so that a pad plugged in between the two steps is still
    // announced. A failed registration is logged, and the search runs all the same.
    arrival_ = m_Bus.addArrivalNotification(padMatch(false), [weak] {
        if (auto self = weak.lock()) (*self)->deviceArrived();
    });
    if (!arrival_) logError("error adding publish notification");
    removal_ = m_Bus.addRemovalNotification(ownPadMatch(), [weak] {
        if (auto self = weak.lock()) (*self)->deviceTerminated();
    });
    if (!removal_) logError("error adding removed notification");

    // Finding no pad is no error here: the object then waits for an arrival.
    obtainPad();
}

UsbDeviceMatch XboxOneController::padMatch(bool untakenOnly) const {
    // Named by the compatible pad's identifiers, which the family's table and class extend.
    UsbDeviceMatch match = UsbDeviceMatch::identifiers(vendorId_, productId_);
    // An empty function tests as false, so the check in the predicate drops out when taken pads
    // may match too.
    PadTaken taken = untakenOnly ? taken_ : PadTaken();
    // The capture copies the identifier test before the assignment replaces it, so the new
    // predicate wraps the old one. It holds no pointer to this object.
    match.accepts = [compatible = match.accepts, taken](const UsbDeviceIdentity& device) {
        if (taken && taken(device.location)) return false;
        return compatible(device) || findKnownPad(device.vendorId, device.productId) ||
               isGipInterface(device.interfaceClass, device.interfaceSubClass,
                              device.interfaceProtocol);
    };
    return match;
}

UsbDeviceMatch XboxOneController::ownPadMatch() const {
    UsbDeviceMatch match = padMatch(false);
    std::weak_ptr<XboxOneController*> weak = self_;
    // Evaluated at each removal, so it compares with the location held at that moment, not with
    // the one at registration. Without a pad it refuses every device.
    match.accepts = [family = match.accepts, weak](const UsbDeviceIdentity& device) {
        auto self = weak.lock();
        return self && (*self)->holdsPad() && device.location == (*self)->location() &&
               family(device);
    };
    return match;
}

bool XboxOneController::untakenPadHere() const {
    return m_Bus.firstMatchingService(padMatch(true)) != nullptr;
}

bool XboxOneController::obtainPad() {
    // The pad held until now is no longer this object's: it may be found again.
    location_.clear();
    // On failure the location stays empty and pad_ keeps the model it had.
    if (!obtainDeviceInterface(padMatch(true))) return false;
    const UsbDeviceIdentity device = m_Service->identity();
    pad_ = identifyPad(device.vendorId, device.productId, device.bcdDevice);
    location_ = device.location;
    return true;
}

XboxOneController::~XboxOneController() {
    // Goes first: a notification that fires while the registrations are being dropped then fails
    // to lock and leaves the object alone.
    self_.reset();
    arrival_.reset();
    removal_.reset();
    m_TimingDate.reset();
}

void XboxOneController::readIdentifiers() {
    auto describe = [this](const char* key) -> std::string {
        auto value = env_.defaults.objectForKey(key);
        if (!value) return "(null)";
        return value->is_string() ? value->get<std::string>() : value->dump();
    };
    logf(LogLevel::Info, "stringVID: %s", describe("vendorID").c_str());
    logf(LogLevel::Info, "stringPID: %s", describe("productID").c_str());
    vendorId_ = parseHexIdentifier(env_.defaults.stringForKey("vendorID"));
    productId_ = parseHexIdentifier(env_.defaults.stringForKey("productID"));
    // Each identifier falls back by itself, so an unreadable vendor is paired with the stored
    // product if that one is valid.
    if (vendorId_ == 0) vendorId_ = kDefaultVendorId;
    if (productId_ == 0) productId_ = kDefaultProductId;
    // A provisional model with device release 0, replaced by obtainPad() once a real pad is open.
    pad_ = identifyPad(vendorId_, productId_, 0);
    logf(LogLevel::Info, "idVendor2 = %i", vendorId_);
    logf(LogLevel::Info, "idProduct2 = %i", productId_);
}

bool XboxOneController::postRead() {
    UsbInterface* interface = interfaceAt(kControlInterface);
    // Without an open interface, or before the first start has allocated the buffer, nothing is
    // queued.
    if (!interface || !m_ReadBuffer) return false;
    // The interface belongs to this object and drops its pending reads' completions when it
    // goes, so the completion may hold the object itself. A lone pointer fits into the
    // completion without an allocation: this runs for every report.
    const UsbResult queued =
        interface->readPipeAsync(kInPipeRef, m_ReadBuffer->data(), m_ReadLength,
                                 [this](const UsbResult& status, std::uint32_t bytesRead) {
                                     readCompleted(status, bytesRead);
                                 });
    if (!queued) {
        std::fprintf(m_Streams.errors, "failed to queue a read (%s)\n",
                     queued.error().localizedDescription.c_str());
        return false;
    }
    return true;
}

void XboxOneController::readCompleted(const UsbResult& /*result*/, std::uint32_t bytesRead) {
    // Only the byte count matters; never trust it beyond the buffer that was offered.
    const std::uint32_t n = std::min(bytesRead, m_ReadLength);
    // Must come before the next read is posted, because that read fills the same buffer. An empty
    // read is passed on as well, with a length of 0.
    handlePacket(*this, m_ReadBuffer ? m_ReadBuffer->data() : nullptr, m_ReadBuffer ? n : 0);
    if (n > 0) {
        postRead();
    } else {
        logInfo("XBox controller was probably unplugged");
        m_Connected = false;
        // No input comes any more: the virtual pad goes, so that nothing stays held.
        if (frontEnd_) frontEnd_->withdrawGamepad();
    }
}

void XboxOneController::sendStartupSequence() {
    if (!usesFirstPadSequence(pad_)) {
        // Every start numbers its packets from 0, as a freshly opened pad expects.
        startupSequence_ = 0;
        sendModelStartup();
        return;
    }
    // These packets are sent as they are and leave startupSequence_ untouched.
    for (auto packet : startupSequence()) writePacket(packet);
}

void XboxOneController::sendModelStartup() {
    const auto packets = modelStartupPackets(pad_, startupSequence_);
    // The counter wraps at 256: from 250, ten packets leave it at 4.
    startupSequence_ = static_cast<std::uint8_t>(startupSequence_ + packets.size());
    for (const auto& packet : packets) writePacket(packet);
}

void XboxOneController::writePacket(std::span<const std::uint8_t> bytes) {
    // While a sink is set, packets go to it alone and none reaches the pipe.
    if (packetSink_) {
        packetSink_(bytes);
        return;
    }
    writePipeAsync(kControlInterface, kOutPipeIndex, bytes.data(),
                   static_cast<std::uint32_t>(bytes.size()));
}

// Unlike a start, this does not set the numbering back: after a start of five packets, numbered 0
// to 4, the resend begins at 5.
void XboxOneController::resendStartupSequence() {
    if (!usesFirstPadSequence(pad_)) {
        sendModelStartup();
        return;
    }
    for (auto packet : resendSequence()) writePacket(packet);
}

void XboxOneController::deviceArrived() {
    // Another pad came: the one this object drives goes on undisturbed.
    if (holdsPad()) return;
    reconnect();
}

void XboxOneController::deviceTerminated() {
    // Posted before the release, so location() still names the pad if an observer asks during the
    // post.
    env_.notifications.post(kDeviceRemovedNotification, this);
    if (frontEnd_) frontEnd_->withdrawGamepad();
    releaseDevice();
    location_.clear();
}

void XboxOneController::reconnect() {
    // Settings changed since the last read take effect here, before the search uses them.
    readIdentifiers();
    std::fprintf(m_Streams.trace, "\nreconnected1 VID:%i\n", vendorId_);
    std::fprintf(m_Streams.trace, "reconnected1 PID:%i\n", productId_);
    // The front end starts only with a pad open, since its reads need the pad's interface.
    if (!obtainPad()) return;
    if (frontEnd_) frontEnd_->start();
}

}  // namespace garvish
