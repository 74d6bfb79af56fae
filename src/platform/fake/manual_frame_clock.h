#pragma once

#include "platform/frame_clock.h"

namespace garvish {

// A frame clock that ticks only when a test says so, and counts how it was driven.
class ManualFrameClock final : public FrameClock {
public:
    void setFrameCallback(FrameCallback callback) override { callback_ = std::move(callback); }
    void start() override {
        if (running_) return;
        running_ = true;
        ++starts_;
    }
    void stop() override {
        if (!running_) return;
        running_ = false;
        ++stops_;
    }
    bool isRunning() const override { return running_; }

    // Delivers one frame if the clock runs, as the real clock would; answers whether it did.
    bool tick() {
        if (!running_ || !callback_) return false;
        callback_();
        return true;
    }

    int startCount() const { return starts_; }
    int stopCount() const { return stops_; }

private:
    FrameCallback callback_;
    bool running_ = false;
    int starts_ = 0;
    int stops_ = 0;
};

}  // namespace garvish
