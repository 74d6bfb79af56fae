#pragma once

#include <cstdint>

#include "foundation/result.h"
#include "platform/geometry.h"

namespace garvish {

// Where the pointer is and what the screens look like. Every answer is either the value or
// an error saying why the desktop could not be asked (no display, for example).
class PointerScreen {
public:
    virtual ~PointerScreen() = default;

    // The pointer in the global space: origin at the bottom left of the main screen, y up.
    virtual Result<Point> mouseLocation() = 0;

    // The main screen's frame in the global space (its origin is (0, 0)).
    virtual Result<Rect> mainScreenFrame() = 0;

    // The mouse buttons held now: bit n set for button n (0 left, 1 right, 2 middle).
    virtual Result<std::uint32_t> pressedMouseButtons() = 0;
};

}  // namespace garvish
