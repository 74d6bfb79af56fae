/*
 * Works out which pad a set of USB numbers means: its name, its extra inputs and its paddle report
 * layout. A constant table sorted by vendor and product supplies name and feature bits, and the
 * device version matters just for the paddle layout. Text such as "045e:0b00:0509" is split and
 * then takes the same path as numbers from a device, so both give equal identities. Nothing here
 * changes state, and unknown numbers still yield a generic pad.
 */
#include "driver/pad_models.h"

#include <algorithm>
#include <cctype>

#include "foundation/format.h"

namespace garvish {

namespace {

// Short names for the table's rows. The values are bits, so one row can join several, as the
// Series S|X row does.
constexpr std::uint8_t kShare = kPadShareButton;
constexpr std::uint8_t kTriggerButtons = kPadTriggersAsButtons;

// The pads of this protocol that the kernel's xpad driver knows by name, with the inputs
// each one adds to the common report. Sorted by vendor and product.
constexpr PadModel kKnownPads[] = {
    {0x03F0, 0x0495, "HyperX Clutch Gladiate", 0},
    {0x03F0, 0x07A0, "HyperX Clutch Gladiate RGB", 0},
    {0x03F0, 0x08B6, "HyperX Clutch Gladiate", kShare},
    {0x03F0, 0x09B4, "HyperX Clutch Tanto", 0},
    {0x044F, 0xD01E, "ThrustMaster, Inc. ESWAP X 2 ELDEN RING EDITION", 0},
    {0x045E, 0x02D1, "Microsoft X-Box One pad", 0},
    {0x045E, 0x02DD, "Microsoft X-Box One pad (Firmware 2015)", 0},
    {0x045E, 0x02E3, "Microsoft X-Box One Elite pad", kPadPaddles},
    {0x045E, 0x02EA, "Microsoft X-Box One S pad", 0},
    {0x045E, 0x0B00, "Microsoft X-Box One Elite 2 pad", kPadPaddles},
    {0x045E, 0x0B0A, "Microsoft X-Box Adaptive Controller", kPadProfileButton},
    {0x045E, 0x0B12, "Microsoft Xbox Series S|X Controller", kShare | kPadShareFarFromEnd},
    {0x0738, 0x4503, "Mad Catz Racing Wheel", 0},
    {0x0738, 0x4A01, "Mad Catz FightStick TE 2", kTriggerButtons},
    {0x0B05, 0x1A38, "ASUS ROG RAIKIRI", kShare},
    {0x0B05, 0x1ABB, "ASUS ROG RAIKIRI PRO", 0},
    {0x0B05, 0x1C96, "ASUS ROG RAIKIRI II XBOX", kShare},
    {0x0B05, 0x1D04, "ASUS ROG RAIKIRI II XBOX WIRELESS", kShare},
    {0x0E6F, 0x0139, "Afterglow Prismatic Wired Controller", 0},
    {0x0E6F, 0x013A, "PDP Xbox One Controller", 0},
    {0x0E6F, 0x0146, "Rock Candy Wired Controller for Xbox One", 0},
    {0x0E6F, 0x0147, "PDP Marvel Xbox One Controller", 0},
    {0x0E6F, 0x015C, "PDP Xbox One Arcade Stick", kTriggerButtons},
    {0x0E6F, 0x015D, "PDP Mirror's Edge Official Wired Controller for Xbox One", 0},
    {0x0E6F, 0x0161, "PDP Xbox One Controller", 0},
    {0x0E6F, 0x0162, "PDP Xbox One Controller", 0},
    {0x0E6F, 0x0163, "PDP Xbox One Controller", 0},
    {0x0E6F, 0x0164, "PDP Battlefield One", 0},
    {0x0E6F, 0x0165, "PDP Titanfall 2", 0},
    {0x0E6F, 0x0246, "Rock Candy Gamepad for Xbox One 2015", 0},
    {0x0E6F, 0x02A0, "PDP Xbox One Controller", 0},
    {0x0E6F, 0x02A1, "PDP Xbox One Controller", 0},
    {0x0E6F, 0x02A2, "PDP Wired Controller for Xbox One - Crimson Red", 0},
    {0x0E6F, 0x02A4, "PDP Wired Controller for Xbox One - Stealth Series", 0},
    {0x0E6F, 0x02A6, "PDP Wired Controller for Xbox One - Camo Series", 0},
    {0x0E6F, 0x02A7, "PDP Xbox One Controller", 0},
    {0x0E6F, 0x02A8, "PDP Xbox One Controller", 0},
    {0x0E6F, 0x02AB, "PDP Controller for Xbox One", 0},
    {0x0E6F, 0x02AD, "PDP Wired Controller for Xbox One - Stealth Series", 0},
    {0x0E6F, 0x02B3, "Afterglow Prismatic Wired Controller", 0},
    {0x0E6F, 0x02B8, "Afterglow Prismatic Wired Controller", 0},
    {0x0E6F, 0x0346, "Rock Candy Gamepad for Xbox One 2016", 0},
    {0x0F0D, 0x0063, "Hori Real Arcade Pro Hayabusa (USA) Xbox One", kTriggerButtons},
    {0x0F0D, 0x0067, "HORIPAD ONE", 0},
    {0x0F0D, 0x0078, "Hori Real Arcade Pro V Kai Xbox One", kTriggerButtons},
    {0x0F0D, 0x00C5, "Hori Fighting Commander ONE", kTriggerButtons},
    {0x0F0D, 0x0151, "Hori Racing Wheel Overdrive for Xbox Series X", 0},
    {0x0F0D, 0x0152, "Hori Racing Wheel Overdrive for Xbox Series X", 0},
    {0x0F0D, 0x01B2, "HORI Taiko No Tatsujin Drum Controller", kShare},
    {0x10F5, 0x7005, "Turtle Beach Recon Controller", 0},
    {0x10F5, 0x7008, "Turtle Beach Recon Controller", kShare},
    {0x10F5, 0x7073, "Turtle Beach Stealth Ultra Controller", kShare},
    {0x1532, 0x0A00, "Razer Atrox Arcade Stick", kTriggerButtons},
    {0x1532, 0x0A03, "Razer Wildcat", 0},
    {0x1532, 0x0A29, "Razer Wolverine V2", 0},
    {0x20D6, 0x2001, "BDA Xbox Series X Wired Controller", 0},
    {0x20D6, 0x2009, "PowerA Enhanced Wired Controller for Xbox Series X|S", 0},
    {0x20D6, 0x2064, "PowerA Wired Controller for Xbox", kShare},
    {0x20D6, 0x400B, "PowerA FUSION Pro 4 Wired Controller", kShare},
    {0x20D6, 0x890B, "PowerA MOGA XP-Ultra Controller", kShare},
    {0x24C6, 0x541A, "PowerA Xbox One Mini Wired Controller", 0},
    {0x24C6, 0x542A, "Xbox ONE spectra", 0},
    {0x24C6, 0x543A, "PowerA Xbox One wired controller", 0},
    {0x24C6, 0x551A, "PowerA FUSION Pro Controller", 0},
    {0x24C6, 0x561A, "PowerA FUSION Controller", 0},
    {0x24C6, 0x581A, "ThrustMaster XB1 Classic Controller", 0},
    {0x294B, 0x3303, "Snakebyte GAMEPAD BASE X", 0},
    {0x294B, 0x3404, "Snakebyte GAMEPAD RGB X", 0},
    {0x2DC8, 0x2000, "8BitDo Pro 2 Wired Controller fox Xbox", 0},
    {0x2DC8, 0x200F, "8BitDo Ultimate 3-mode Controller for Xbox", kShare},
    {0x2E24, 0x0423, "Hyperkin DuchesS Xbox One pad", kShare},
    {0x2E24, 0x0652, "Hyperkin Duke X-Box One pad", 0},
    {0x2E24, 0x1688, "Hyperkin X91 X-Box One pad", 0},
    {0x2E95, 0x0504, "SCUF Gaming Controller", kShare},
    {0x3285, 0x0603, "Nacon Pro Compact controller for Xbox", 0},
    {0x3285, 0x0614, "Nacon Pro Compact", 0},
    {0x3285, 0x0646, "Nacon Pro Compact", 0},
    {0x3285, 0x0663, "Nacon Evol-X", 0},
    {0x3537, 0x1010, "GameSir G7 SE", 0},
    {0x366C, 0x0005, "ByoWave Proteus Controller", kShare},
};

constexpr std::uint16_t kMicrosoft = 0x045E;
// These two products must match the table's rows with kPadPaddles. A further paddle pad needs both
// the bit in its row and a branch in paddleLayout; with the bit alone its layout is None.
constexpr std::uint16_t kElite = 0x02E3;
constexpr std::uint16_t kElite2 = 0x0B00;
// The Elite 2's firmware versions where its report changed.
constexpr std::uint16_t kElite2Firmware5 = 0x0500;
// The first version with the split layout: 0x050A still counts as Elite2Firmware5, 0x050B as
// Elite2Split.
constexpr std::uint16_t kElite2SplitFirmware = 0x050B;

// The first Elite has one layout whatever its version. For the Elite 2 the limits are tested in
// rising order, each branch taking what lies below its limit: 0x0407 gives Elite2Firmware4, 0x0509
// Elite2Firmware5 and 0x0512 Elite2Split.
PaddleLayout paddleLayout(std::uint16_t vendorId, std::uint16_t productId,
                          std::uint16_t bcdDevice) {
    if (vendorId != kMicrosoft) return PaddleLayout::None;
    if (productId == kElite) return PaddleLayout::Elite;
    if (productId != kElite2) return PaddleLayout::None;
    if (bcdDevice < kElite2Firmware5) return PaddleLayout::Elite2Firmware4;
    if (bcdDevice < kElite2SplitFirmware) return PaddleLayout::Elite2Firmware5;
    return PaddleLayout::Elite2Split;
}

// Takes one to four hexadecimal digits in either case, without sign or "0x". The length limit
// keeps the value within 16 bits, so the final cast loses nothing.
std::optional<std::uint16_t> parseHex16(const std::string& text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        // The cast matters because isxdigit is undefined for a negative char other than EOF.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Digits sort below letters, so one comparison tells them apart. "45e" runs through 4,
        // then 4 * 16 + 5 = 69, then 69 * 16 + 14 = 1118, which is 0x045E.
        value = value * 16 + static_cast<unsigned>(l <= '9' ? l - '0' : l - 'a' + 10);
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

// A view of static storage, valid for the whole run, in the table's order.
std::span<const PadModel> knownPads() { return kKnownPads; }

// Answers a pointer into the static table, which the caller must not free, or null for a pad it
// doesn't list. The binary search relies on the rows being sorted: a row added out of order may
// not be found, or may hide others.
const PadModel* findKnownPad(std::uint16_t vendorId, std::uint16_t productId) {
    // Joins both numbers into one that sorts by vendor, then product: 0x045E and 0x02EA give
    // 0x045E02EA. Widening first keeps the shift unsigned, as a vendor from 0x8000 up would
    // overflow an int.
    const auto key = [](std::uint16_t v, std::uint16_t p) { return (std::uint32_t{v} << 16) | p; };
    const auto* it = std::lower_bound(
        std::begin(kKnownPads), std::end(kKnownPads), key(vendorId, productId),
        [&](const PadModel& m, std::uint32_t k) { return key(m.vendorId, m.productId) < k; });
    // lower_bound gives the first row not below the key, which need not be a match: 045E:02EB
    // lands on the row of 045E:0B00. The end is tested first because it must not be read.
    if (it == std::end(kKnownPads) || it->vendorId != vendorId || it->productId != productId)
        return nullptr;
    return it;
}

// All three numbers must agree. Vendor and product play no part, so a pad absent from the table
// can pass too.
bool isGipInterface(std::uint8_t interfaceClass, std::uint8_t subClass, std::uint8_t protocol) {
    return interfaceClass == kGipInterfaceClass && subClass == kGipInterfaceSubClass &&
           protocol == kGipInterfaceProtocol;
}

// Has no failure result: a pad that isn't listed gets the generic name and keeps the default
// features.
PadIdentity identifyPad(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t bcdDevice) {
    PadIdentity pad;
    pad.vendorId = vendorId;
    pad.productId = productId;
    pad.bcdDevice = bcdDevice;
    if (const PadModel* model = findKnownPad(vendorId, productId)) {
        pad.name = model->name;
        pad.features = model->features;
    } else {
        pad.name = "Generic X-Box pad";
    }
    // Done after the features are copied, because the paddle bit from the table decides whether
    // the version is looked at.
    pad.paddles =
        pad.has(kPadPaddles) ? paddleLayout(vendorId, productId, bcdDevice) : PaddleLayout::None;
    return pad;
}

// Accepts two or three fields, and a field that is present must be valid: "045e:0b00:" is refused
// for its empty third one.
std::optional<PadIdentity> parsePadIdentity(const std::string& text) {
    std::string parts[3];
    std::size_t count = 0, start = 0;
    // Runs one step past the last character, so that the end of the text closes the last field
    // just as a colon would.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != ':') continue;
        // Refuses a fourth field before it could be written past the end of `parts`.
        if (count == 3) return std::nullopt;
        parts[count++] = text.substr(start, at - start);
        start = at + 1;
    }
    if (count < 2) return std::nullopt;
    const auto vendor = parseHex16(parts[0]);
    const auto product = parseHex16(parts[1]);
    // A missing version counts as 0 rather than as a failed parse. For 045e:0b00 this selects the
    // Elite2Firmware4 layout, so the later layouts need the version spelled out.
    const auto bcd = count == 3 ? parseHex16(parts[2]) : std::optional<std::uint16_t>(0);
    if (!vendor || !product || !bcd) return std::nullopt;
    return identifyPad(*vendor, *product, *bcd);
}

// Pads each number to four lower-case digits, so "45E:2EA" comes back as "045e:02ea".
// parsePadIdentity can read the result again, but without the version it assumes 0.
std::string describePadIdentity(const PadIdentity& pad, bool withBcd) {
    if (withBcd) return formatString("%04x:%04x:%04x", pad.vendorId, pad.productId, pad.bcdDevice);
    return formatString("%04x:%04x", pad.vendorId, pad.productId);
}

}  // namespace garvish
