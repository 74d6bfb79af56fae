#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/geometry.h"

namespace garvish {

class GXMapping;
class GXOutput;

// What outputs need of the engine that drives them (`GXInputController`): the pointer
// position shared by every output within one frame, the pointer motion they gather in it,
// switching the current mapping, layers, timers, and the frame list.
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

    // An engine without a mapping list, a loop or frames (a test's) has no layers, runs no
    // timers and updates nothing by itself.

    // Puts `mapping` in effect on top of the mapping in effect until popLayer() with the
    // answered layer; 0 (no layer) when `mapping` is not in the list.
    virtual std::uint64_t pushLayer(const std::shared_ptr<GXMapping>&) { return 0; }
    // Ends that layer; an ended or unknown one is ignored.
    virtual void popLayer(std::uint64_t) {}

    // Runs `fire` once after `delay`, on the engine's loop; answers an id for cancelTimer()
    // (0: it will not run).
    virtual std::uint64_t startTimer(std::chrono::milliseconds, std::function<void()>) { return 0; }
    virtual void cancelTimer(std::uint64_t) {}

    // Updates a continuous output each frame from now on, as if its input had engaged it.
    virtual void addRunningOutput(const std::shared_ptr<GXOutput>&) {}
};

}  // namespace garvish
