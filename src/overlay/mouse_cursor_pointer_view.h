#pragma once

#include "platform/pointer_overlay.h"

namespace garvish {

// The marker: a wide translucent red ring framed by white and thin black circles, with a
// clear centre, in a 70 x 70 picture.
struct MouseCursorPointerView {
    static constexpr double kSide = 70;
    static OverlayPicture picture();
};

}  // namespace garvish
