#include "overlay/mouse_cursor_pointer_view.h"

namespace garvish {

OverlayPicture MouseCursorPointerView::picture() {
    const Rgba red{0.95, 0.25, 0.25, 0.55};
    const Rgba white{1, 1, 1, 1};
    const Rgba black{0, 0, 0, 1};
    // Stroked in this order: later circles cover the edges of earlier ones.
    return OverlayPicture{Size{kSide, kSide},
                          {
                              {15, red, 20},
                              {5, white, 5},
                              {25, white, 2},
                              {3, black, 1},
                              {28, black, 1},
                          }};
}

}  // namespace garvish
