#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/result.h"
#include "platform/geometry.h"

namespace garvish {

// The services the pointer marker needs of the desktop. Every point here is in the screen's
// own space: origin at the top left of the root window, y down.

// Follows the pointer. While following, `onMotion` runs on the run loop with the pointer's
// new position, at most once per motion the desktop reports.
class PointerMotionSource {
public:
    using MotionHandler = std::function<void(Point)>;
    virtual ~PointerMotionSource() = default;

    virtual void setFollowing(bool following) = 0;
    virtual bool isFollowing() const = 0;
    // Where the pointer is now.
    virtual Result<Point> pointerLocation() = 0;
};

// A colour with straight (not premultiplied) components from 0 to 1.
struct Rgba {
    double red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The circle inscribed in the picture's bounds inset by `inset` on every side, stroked with
// `lineWidth` centred on it.
struct StrokedCircle {
    double inset = 0;
    Rgba colour;
    double lineWidth = 1;
    friend bool operator==(const StrokedCircle&, const StrokedCircle&) = default;
};

// What a marker window shows: circles stroked in order over a clear background.
struct OverlayPicture {
    Size size;
    std::vector<StrokedCircle> circles;
};

// A borderless window above every other one that takes no input and shows a picture.
class OverlayWindow {
public:
    virtual ~OverlayWindow() = default;

    virtual Size size() const = 0;
    // Puts the window's top-left corner at `origin`.
    virtual void moveTo(Point origin) = 0;
    // Shows the window above every other one.
    virtual void orderFront() = 0;
    // Hides the window; it can be shown again.
    virtual void close() = 0;
};

// Makes the two; either answers an error when the desktop offers no way to do it (a Wayland
// session, for example).
class PointerOverlayBackend {
public:
    virtual ~PointerOverlayBackend() = default;
    virtual Result<std::unique_ptr<PointerMotionSource>> makeMotionSource(
        PointerMotionSource::MotionHandler onMotion) = 0;
    virtual Result<std::unique_ptr<OverlayWindow>> makeOverlayWindow(
        const OverlayPicture& picture) = 0;
};

}  // namespace garvish
