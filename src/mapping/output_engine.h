#pragma once

#include <memory>

#include "platform/geometry.h"

namespace garvish {

class GXMapping;

// What outputs need of the engine that drives them (`GXInputController`): the pointer
// position shared by every output within one frame, the pointer motion they gather in it,
// and switching the current mapping.
class GXOutputEngine {
public:
    virtual ~GXOutputEngine() = default;

    // The pointer in the global space (origin bottom left, y up), refreshed by the engine at
    // the start of each frame and moved by the outputs updated in it.
    virtual Point mouseLoc() const = 0;
    virtual void setMouseLoc(Point location) = 0;

    // Adds a mover's step of this frame (points, y downwards) to the pointer motion that the
    // engine posts once when the frame ends (see PointerMotion).
    virtual void addPointerMotion(float dx, float dy) = 0;

    // Makes `mapping` the current and chosen mapping; nothing if it already is.
    virtual void activateMapping(const std::shared_ptr<GXMapping>& mapping) = 0;
};

}  // namespace garvish
