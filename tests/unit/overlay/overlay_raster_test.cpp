#include "platform/linux/x11/overlay_raster.h"

#include <gtest/gtest.h>

#include <cmath>

#include "overlay/mouse_cursor_pointer_view.h"

namespace garvish {
namespace {

// Pixel k steps right of the centre of the 70 x 70 marker covers the distances k to k + 1.
struct Sample {
    int step;
    double red, green, blue, alpha;  // premultiplied, translucent picture
};

TEST(OverlayRasterTest, TranslucentRingsLieWhereTheyAreStroked) {
    const OverlayRaster raster = rasterizeTranslucent(MouseCursorPointerView::picture());
    ASSERT_EQ(raster.width, 70);
    ASSERT_EQ(raster.height, 70);
    const Sample samples[] = {
        {0, 0, 0, 0, 0},
        {5, 0, 0, 0, 0},
        {6, 0, 0, 0, 0.5},
        {7, 0, 0, 0, 0.5},  // inner black, 1 wide at r = 7
        {8, 0, 0, 0, 0},
        {9, 1, 1, 1, 1},  // inner white, 2 wide at r = 10
        {10, 1, 1, 1, 1},
        {11, 0.5225, 0.1375, 0.1375, 0.55},  // red, 20 wide at r = 20
        {26, 0.5225, 0.1375, 0.1375, 0.55},
        {28, 1, 1, 1, 1},  // outer white, 5 wide at r = 30
        {30, 1, 1, 1, 1},
        {31, 0.5, 0.5, 0.5, 1},  // outer black at r = 32
        {32, 0.25, 0.25, 0.25, 0.75},
        {33, 0, 0, 0, 0},
        {34, 0, 0, 0, 0},
    };
    for (const Sample& s : samples) {
        // The four directions from the centre give the same pixels.
        const std::pair<int, int> at[] = {
            {35 + s.step, 35}, {34 - s.step, 35}, {35, 35 + s.step}, {35, 34 - s.step}};
        for (auto [x, y] : at) {
            const auto& p = raster.at(x, y);
            SCOPED_TRACE("step " + std::to_string(s.step) + " at " + std::to_string(x) + "," +
                         std::to_string(y));
            EXPECT_NEAR(p.red, s.red, 1e-9);
            EXPECT_NEAR(p.green, s.green, 1e-9);
            EXPECT_NEAR(p.blue, s.blue, 1e-9);
            EXPECT_NEAR(p.alpha, s.alpha, 1e-9);
        }
    }
    // Nothing in the corners: the window is no square.
    for (auto [x, y] : {std::pair{0, 0}, {69, 0}, {0, 69}, {69, 69}, {10, 10}})
        EXPECT_EQ(raster.at(x, y).alpha, 0) << x << "," << y;
}

TEST(OverlayRasterTest, OpaquePixelsAreWhollyInOrOut) {
    const OverlayRaster raster = rasterizeOpaque(MouseCursorPointerView::picture());
    int red = 0, clearInRedBand = 0;
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x) {
            const auto& p = raster.at(x, y);
            EXPECT_TRUE(p.alpha == 0 || p.alpha == 1) << x << "," << y;
            // Well inside the red ring: one pixel in two is red, the rest lets the desktop
            // show through.
            const double d = std::hypot(x + 0.5 - 35, y + 0.5 - 35);
            if (d > 12 && d < 26) {
                const bool isRed = p.alpha == 1 && p.red == 0.95 && p.green == 0.25;
                EXPECT_EQ(isRed, (x + y) % 2 == 0) << x << "," << y;
                red += isRed;
                clearInRedBand += p.alpha == 0;
            }
        }
    EXPECT_GT(red, 300);
    EXPECT_NEAR(double(red) / (red + clearInRedBand), 0.5, 0.02);
    // The thin black circles stay whole: the pixels half covered by them are black.
    for (auto [x, y] : {std::pair{41, 35}, {42, 35}, {28, 35}, {66, 35}, {67, 35}, {35, 2}}) {
        const auto& p = raster.at(x, y);
        EXPECT_EQ(p.alpha, 1) << x << "," << y;
        EXPECT_EQ(p.red + p.green + p.blue, 0) << x << "," << y;
    }
    EXPECT_EQ(raster.at(0, 0).alpha, 0);
    EXPECT_EQ(raster.at(35, 35).alpha, 0);
}

TEST(OverlayRasterTest, EmptyAndDegeneratePicturesGiveClearPixels) {
    OverlayPicture nothing{{10, 10}, {}};
    for (const auto& p : rasterizeTranslucent(nothing).pixels) EXPECT_EQ(p.alpha, 0);
    // A circle inset past the centre, or a clear colour, draws nothing.
    OverlayPicture degenerate{{10, 10}, {{6, {1, 1, 1, 1}, 2}, {1, {1, 0, 0, 0}, 3}}};
    for (const auto& p : rasterizeTranslucent(degenerate).pixels) EXPECT_EQ(p.alpha, 0);
    for (const auto& p : rasterizeOpaque(degenerate).pixels) EXPECT_EQ(p.alpha, 0);
    EXPECT_TRUE(rasterizeOpaque(OverlayPicture{{0, 0}, {}}).pixels.empty());
}

}  // namespace
}  // namespace garvish
