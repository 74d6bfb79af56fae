#include "mapping/pointer_motion.h"

#include <cmath>

#include "mapping/output_context.h"

namespace garvish {

namespace {

// The whole points of `kept` plus `step`, cut toward zero; what is left stays in `kept`.
std::int64_t takeWholePoints(double step, double& kept) {
    // Turning back starts afresh instead of first paying off the fraction gathered the other
    // way.
    if ((step < 0 && kept > 0) || (step > 0 && kept < 0)) kept = 0;
    const double total = kept + step;
    // A step too large for the event (an absurd speed from a hand-edited file) is held at
    // the limit and keeps nothing over.
    constexpr double kLimit = 9.0e18;
    if (!(std::abs(total) < kLimit)) {
        kept = 0;
        if (std::isnan(total)) return 0;
        return static_cast<std::int64_t>(total < 0 ? -kLimit : kLimit);
    }
    // Steps are single-precision renderings of decimal speeds and may fall a hair short of
    // the whole point they add up to.
    constexpr double kHair = 1e-6;
    const auto whole = static_cast<std::int64_t>(total + (total < 0 ? -kHair : kHair));
    kept = total - static_cast<double>(whole);
    return whole;
}

}  // namespace

void PointerMotion::add(float dx, float dy) {
    frameX_ += dx;
    frameY_ += dy;
    moved_ = true;
}

void PointerMotion::endFrame(Point location) {
    if (!moved_) {
        keptX_ = keptY_ = 0;
        return;
    }
    moved_ = false;
    OutputContext& context = outputContext();
    const double height = context.mainScreenFrame().size.height;

    MouseEvent event;
    event.type = MouseEventType::MouseMoved;
    event.location = Point{location.x, height - location.y};
    event.button = 0;
    event.deltaX = takeWholePoints(frameX_, keptX_);
    event.deltaY = takeWholePoints(frameY_, keptY_);
    frameX_ = frameY_ = 0;
    context.events().postMouseEvent(event);

    static constexpr MouseEventType kDragTypes[] = {MouseEventType::LeftMouseDragged,
                                                    MouseEventType::RightMouseDragged,
                                                    MouseEventType::OtherMouseDragged};
    for (std::uint32_t button = 0; button < 3; ++button) {
        if (!context.mouseButtonIsDown(button)) continue;
        event.type = kDragTypes[button];
        event.button = button;
        context.events().postMouseEvent(event);
    }
}

}  // namespace garvish
