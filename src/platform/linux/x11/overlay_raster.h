#pragma once

#include <vector>

#include "platform/pointer_overlay.h"

namespace garvish {

// A picture of stroked circles turned into pixels, for windows that show it as an image.
struct OverlayRaster {
    // Premultiplied components from 0 to 1; alpha 0 is clear.
    struct Pixel {
        double red = 0, green = 0, blue = 0, alpha = 0;
    };
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // row by row from the top left

    const Pixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The picture with smooth edges and real translucency, for a desktop that composites
// windows with an alpha channel.
OverlayRaster rasterizeTranslucent(const OverlayPicture& picture);

// The picture with every pixel either opaque or clear, for a shaped window on a desktop that
// does not composite: a pixel belongs to a circle when the circle covers at least half of it,
// and a translucent circle covers only one pixel in two, like a screen door, so that what is
// behind still shows through.
OverlayRaster rasterizeOpaque(const OverlayPicture& picture);

}  // namespace garvish
