#include "driver/pad_extras.h"

namespace garvish {

VHIDExtras padExtras(const PadIdentity& pad) {
    VHIDExtras extras;
    const bool paddles = pad.paddles != PaddleLayout::None;
    // Indices 15..19 in order; 0 where this pad lacks the input.
    extras.keys = {
        pad.has(kPadShareButton) ? kRecordKeyCode : std::uint16_t{0},
        paddles ? kGripRightCode : std::uint16_t{0}, paddles ? kGripRight2Code : std::uint16_t{0},
        paddles ? kGripLeftCode : std::uint16_t{0}, paddles ? kGripLeft2Code : std::uint16_t{0}};
    // Trailing inputs the pad lacks need no indices at all.
    while (!extras.keys.empty() && extras.keys.back() == 0) extras.keys.pop_back();
    if (pad.has(kPadProfileButton)) extras.axes.push_back({kProfileAxisCode, 0, kProfileMaximum});
    return extras;
}

}  // namespace garvish
