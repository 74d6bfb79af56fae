/*
 * Turns a picture of concentric stroked ovals into pixels by testing sample points against each
 * stroke. Both rasterizers start from the same clear raster and paint the circles in list order,
 * so a later circle lies over an earlier one. One blends by the share of the pixel covered, the
 * other turns that share into a yes or no. Nothing is kept between calls.
 */
#include "platform/linux/x11/overlay_raster.h"

#include <algorithm>
#include <cmath>

namespace garvish {

namespace {

// Samples per pixel side: 16 samples give the edges 17 levels of coverage.
constexpr int kSamples = 4;

// The share of pixel (x, y) that the stroke of `circle` covers.
double coverage(const OverlayPicture& picture, const StrokedCircle& circle, int x, int y) {
    // The circles share the picture's centre and differ by inset: in a 20 by 20 picture, inset 3
    // and line width 4 give radius 7 and paint from 5 to 9 units out.
    const double centreX = picture.size.width / 2;
    const double centreY = picture.size.height / 2;
    const double radiusX = picture.size.width / 2 - circle.inset;
    const double radiusY = picture.size.height / 2 - circle.inset;
    const double halfLine = circle.lineWidth / 2;
    // An inset that reaches the centre leaves no oval, and the divisions below need radii above
    // zero.
    if (radiusX <= 0 || radiusY <= 0) return 0;
    int inside = 0;
    for (int i = 0; i < kSamples; ++i) {
        for (int j = 0; j < kSamples; ++j) {
            const double sx = x + (i + 0.5) / kSamples - centreX;
            const double sy = y + (j + 0.5) / kSamples - centreY;
            // Distance from the oval along the ray through the sample (exact for circles).
            const double scale = std::hypot(sx / radiusX, sy / radiusY);
            const double length = std::hypot(sx, sy);
            // With radius 10, a sample 5 from the centre has scale 0.5 and lies 5 - 10 = -5 from
            // the oval. The centre itself has no ray, so the shorter radius is used.
            const double toOval = scale > 0 ? length - length / scale : -std::min(radiusX, radiusY);
            if (std::abs(toOval) <= halfLine) ++inside;
        }
    }
    return double(inside) / (kSamples * kSamples);
}

OverlayRaster blank(const OverlayPicture& picture) {
    OverlayRaster raster;
    // A negative size becomes 0, which gives an empty raster.
    raster.width = std::max(0, static_cast<int>(std::lround(picture.size.width)));
    raster.height = std::max(0, static_cast<int>(std::lround(picture.size.height)));
    raster.pixels.resize(static_cast<std::size_t>(raster.width) * raster.height);
    return raster;
}

}  // namespace

OverlayRaster rasterizeTranslucent(const OverlayPicture& picture) {
    OverlayRaster raster = blank(picture);
    for (const StrokedCircle& circle : picture.circles) {
        for (int y = 0; y < raster.height; ++y) {
            for (int x = 0; x < raster.width; ++x) {
                const double a =
                    std::clamp(circle.colour.alpha, 0.0, 1.0) * coverage(picture, circle, x, y);
                if (a <= 0) continue;
                auto& p = raster.pixels[static_cast<std::size_t>(y * raster.width + x)];
                // Source over destination, premultiplied.
                p.red = circle.colour.red * a + p.red * (1 - a);
                p.green = circle.colour.green * a + p.green * (1 - a);
                p.blue = circle.colour.blue * a + p.blue * (1 - a);
                // Alpha 0.5 over a clear pixel gives 0.5; a second such circle makes it 0.5 + 0.5
                // * 0.5 = 0.75.
                p.alpha = a + p.alpha * (1 - a);
            }
        }
    }
    return raster;
}

OverlayRaster rasterizeOpaque(const OverlayPicture& picture) {
    OverlayRaster raster = blank(picture);
    for (const StrokedCircle& circle : picture.circles) {
        const bool translucent = circle.colour.alpha < 0.9;
        if (circle.colour.alpha <= 0) continue;
        for (int y = 0; y < raster.height; ++y) {
            for (int x = 0; x < raster.width; ++x) {
                // Keeps (0, 0) and (1, 1) but skips (1, 0). Translucent circles share this one
                // pattern, so where two overlap the later replaces the earlier.
                if (translucent && (x + y) % 2 != 0) continue;
                if (coverage(picture, circle, x, y) < 0.5) continue;
                auto& p = raster.pixels[static_cast<std::size_t>(y * raster.width + x)];
                p = {circle.colour.red, circle.colour.green, circle.colour.blue, 1};
            }
        }
    }
    return raster;
}

}  // namespace garvish
