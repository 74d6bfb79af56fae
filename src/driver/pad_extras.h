#pragma once

#include "driver/pad_models.h"
#include "driver/vhid_device.h"

namespace garvish {

// Where the inputs that only some pads have live on the virtual game pad: extra buttons
// after the fifteen common ones (the guide button is index 14), and one extra axis.
inline constexpr int kShareButtonIndex = 15;
inline constexpr int kPaddleUpperRightIndex = 16;
inline constexpr int kPaddleLowerRightIndex = 17;
inline constexpr int kPaddleUpperLeftIndex = 18;
inline constexpr int kPaddleLowerLeftIndex = 19;
inline constexpr int kProfileAxisIndex = 0;

// The input codes the published pad gives them, as the kernel's xpad driver does.
inline constexpr std::uint16_t kRecordKeyCode = 167;     // KEY_RECORD
inline constexpr std::uint16_t kGripLeftCode = 0x224;    // BTN_GRIPL
inline constexpr std::uint16_t kGripRightCode = 0x225;   // BTN_GRIPR
inline constexpr std::uint16_t kGripLeft2Code = 0x226;   // BTN_GRIPL2
inline constexpr std::uint16_t kGripRight2Code = 0x227;  // BTN_GRIPR2
inline constexpr std::uint16_t kProfileAxisCode = 0x21;  // ABS_PROFILE
inline constexpr std::int32_t kProfileMaximum = 4;

// The extra inputs of this pad: Share only where it has one, paddles only on the Elite
// pads, the profile axis only on the Adaptive pad.
VHIDExtras padExtras(const PadIdentity& pad);

}  // namespace garvish
