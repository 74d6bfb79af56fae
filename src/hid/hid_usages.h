#pragma once

#include <cstdint>

// The HID usage pages and Generic Desktop usages that the driver writes into its pad's
// report descriptor and that the mapper reads from devices (HID Usage Tables).
namespace garvish::hid {

// Usage pages.
inline constexpr std::uint32_t kGenericDesktopPage = 0x01;
inline constexpr std::uint32_t kKeyboardPage = 0x07;
inline constexpr std::uint32_t kButtonPage = 0x09;
inline constexpr std::uint32_t kFidoAlliancePage = 0xF1D0;
inline constexpr std::uint32_t kFirstVendorPage = 0xFF00;
// Two vendor pages of this program's own: a usage on them is a Linux input code, a key
// (EV_KEY) or an absolute axis (EV_ABS), for controls no standard usage names (an Elite
// pad's paddles, the Adaptive pad's profile button).
inline constexpr std::uint32_t kLinuxKeyCodePage = 0xFFE0;
inline constexpr std::uint32_t kLinuxAbsCodePage = 0xFFE1;

// Generic Desktop usages: the applications.
inline constexpr std::uint32_t kPointerUsage = 0x01;
inline constexpr std::uint32_t kMouseUsage = 0x02;
inline constexpr std::uint32_t kJoystickUsage = 0x04;
inline constexpr std::uint32_t kGamePadUsage = 0x05;
inline constexpr std::uint32_t kKeyboardUsage = 0x06;
inline constexpr std::uint32_t kKeypadUsage = 0x07;
inline constexpr std::uint32_t kMultiAxisControllerUsage = 0x08;

// Generic Desktop usages: the controls. X, Y, Z, Rx, Ry and Rz follow each other.
inline constexpr std::uint32_t kXUsage = 0x30;
inline constexpr std::uint32_t kYUsage = 0x31;
inline constexpr std::uint32_t kZUsage = 0x32;
inline constexpr std::uint32_t kRxUsage = 0x33;
inline constexpr std::uint32_t kRyUsage = 0x34;
inline constexpr std::uint32_t kRzUsage = 0x35;
inline constexpr std::uint32_t kHatSwitchUsage = 0x39;

}  // namespace garvish::hid
