#pragma once

#include <functional>

namespace garvish {

// A timer that ticks once per display refresh and delivers every frame on the main loop.
// It is started only while there is per-frame work, so an idle program has no wake-ups.
class FrameClock {
public:
    using FrameCallback = std::function<void()>;

    virtual ~FrameClock() = default;

    // The work of one frame; runs on the main loop, never on another thread.
    virtual void setFrameCallback(FrameCallback callback) = 0;

    // Starting a running clock and stopping a stopped one do nothing.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

}  // namespace garvish
