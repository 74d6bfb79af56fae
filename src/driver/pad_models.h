#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace garvish {

// What sets one pad of the wired Xbox One family apart from the others: which extra inputs
// its reports carry and where, and which start-up packets it needs. Everything else about
// the protocol is the same for every pad of the family.
enum PadFeature : std::uint8_t {
    kPadShareButton = 1 << 0,        // a Share button (KEY_RECORD) near the end of the report
    kPadShareFarFromEnd = 1 << 1,    // ... 26 bytes before the end instead of 18
    kPadPaddles = 1 << 2,            // four paddles at the back (the Elite pads)
    kPadProfileButton = 1 << 3,      // a profile button with four states (the Adaptive pad)
    kPadTriggersAsButtons = 1 << 4,  // arcade sticks: the triggers are plain buttons
};

// One known pad, as the kernel's xpad driver lists the pads that speak this protocol.
struct PadModel {
    std::uint16_t vendorId;
    std::uint16_t productId;
    const char* name;
    std::uint8_t features;
};

// Where an Elite pad puts its paddles, decided by the model and, for the Elite 2, by its
// firmware (the device's bcdDevice).
enum class PaddleLayout : std::uint8_t {
    None,
    Elite,            // input report byte 32, muted when a custom mapping is on (bytes 4-5
                      // differ from 18-19)
    Elite2Firmware4,  // input report byte 18, muted by a profile in byte 19
    Elite2Firmware5,  // input report byte 22, muted by a profile in byte 23 (before 5.11)
    Elite2Split,      // a separate packet (command 0x0c) byte 18, muted by byte 19 (5.11 on)
};

// The pad the driver talks to: its identity and what follows from it.
struct PadIdentity {
    std::uint16_t vendorId = 0x045E;
    std::uint16_t productId = 0x02D1;
    std::uint16_t bcdDevice = 0;
    // The model, or the generic pad of the protocol when the table does not know it.
    std::string name = "Microsoft X-Box One pad";
    std::uint8_t features = 0;
    PaddleLayout paddles = PaddleLayout::None;

    bool has(PadFeature feature) const { return (features & feature) != 0; }
};

// The table of known pads, sorted by vendor and product.
std::span<const PadModel> knownPads();
const PadModel* findKnownPad(std::uint16_t vendorId, std::uint16_t productId);

// Interface 0 of every pad of the family: vendor-specific class 0xff, subclass 0x47,
// protocol 0xd0.
inline constexpr std::uint8_t kGipInterfaceClass = 0xFF;
inline constexpr std::uint8_t kGipInterfaceSubClass = 0x47;
inline constexpr std::uint8_t kGipInterfaceProtocol = 0xD0;
bool isGipInterface(std::uint8_t interfaceClass, std::uint8_t subClass, std::uint8_t protocol);

// The identity of the pad with these identifiers; a pad missing from the table is the
// protocol's generic pad, with no extra inputs.
PadIdentity identifyPad(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t bcdDevice);

// Parses "VID:PID" or "VID:PID:BCD" (hexadecimal, four digits at most each); none when the
// text is not one.
std::optional<PadIdentity> parsePadIdentity(const std::string& text);
// "VID:PID" or, with a bcdDevice, "VID:PID:BCD", four lowercase hexadecimal digits each.
std::string describePadIdentity(const PadIdentity& pad, bool withBcd);

}  // namespace garvish
