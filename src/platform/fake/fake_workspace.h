#pragma once

#include "platform/workspace.h"

namespace garvish {

// A desktop described by the test: its front application, its windows, and activations
// announced on request.
class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override { return frontmost; }
    std::vector<WindowDescription> onScreenWindows() override {
        ++windowListReads;
        return windows;
    }
    void setActivationHandler(ActivationHandler handler) override { handler_ = std::move(handler); }

    bool isObserving() const { return static_cast<bool>(handler_); }

    // Brings `app` to the front and tells the observer, as the desktop would.
    void activate(const RunningApplication& app) {
        frontmost = app;
        if (handler_) handler_(app);
    }

    std::optional<RunningApplication> frontmost;
    std::vector<WindowDescription> windows;
    int windowListReads = 0;

private:
    ActivationHandler handler_;
};

}  // namespace garvish
