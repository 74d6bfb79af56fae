#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace garvish {

// The pointer's motion in one frame. Every mouse mover updated in the frame adds its step,
// and when the frame ends the sum goes out as one moved event, so movers on both axes make
// one diagonal motion rather than two. Events carry whole points: the fraction of a point
// that a frame leaves over is kept for the next one, so slow movement adds up instead of
// being lost (a step of 0.3 moves 3 points over 10 frames).
//
// The motion is the steps themselves, never a difference of positions: where the desktop
// has the pointer does not matter, and nothing holds it back at an edge the engine believes
// in. The desktop stops the pointer at its own edges; a game that locks the pointer reads
// the motion as it is.
class PointerMotion {
public:
    // A mover's step in points, y downwards.
    void add(float dx, float dy);

    // Ends the frame: posts the gathered whole points as a moved event at `location` (the
    // global space) and, for each of the buttons 0 to 2 that is held, a dragged event with
    // the same motion. A frame in which no mover ran posts nothing and drops the kept
    // fraction, so that motion which stopped starts afresh.
    void endFrame(Point location);

private:
    bool moved_ = false;
    double frameX_ = 0, frameY_ = 0;  // this frame's steps
    double keptX_ = 0, keptY_ = 0;    // fractions of a point left over by earlier frames
};

}  // namespace garvish
