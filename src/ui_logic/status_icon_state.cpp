/*
 * Shows whether event simulation runs and blinks the icon when the mapping changes while the main
 * window is hidden. Images are set through show(), which remembers the name so that a flash can
 * toggle it.
 */
#include "ui_logic/status_icon_state.h"

#include <algorithm>

namespace garvish {

StatusIconState::StatusIconState(std::shared_ptr<StatusIconView> view, RunLoop& loop)
    : view_(std::move(view)), loop_(loop) {}

StatusIconState::~StatusIconState() {
    // Pending toggles capture this, so they must not outlive the object.
    for (const auto id : timers_) loop_.cancel(id);
}

void StatusIconState::createStatusItem() { show(kStatusMenuIconDisabledImage); }

void StatusIconState::eventSimulationStarted() {
    simulating_ = true;
    show(kStatusMenuIconImage);
}

void StatusIconState::eventSimulationStopped() {
    simulating_ = false;
    show(kStatusMenuIconDisabledImage);
}

void StatusIconState::mappingDidChange(bool mainWindowVisible) {
    if (mainWindowVisible) return;
    for (int i = 0; i < kFlashCount; ++i) {
        const bool last = i == kFlashCount - 1;
        // The id is known only after postDelayed() returns, so the callback shares a slot that is
        // filled then. Toggle i fires after i intervals, the first with no delay, and removes its
        // own id from timers_.
        auto id = std::make_shared<RunLoop::TimerId>();
        *id = loop_.postDelayed(kFlashInterval * i, [this, last, id] {
            std::erase(timers_, *id);
            // The last toggle of a blink lands on the image of the simulation state, even
            // when simulation was switched on or off while the blink ran.
            if (last) {
                show(restingImage());
            } else {
                flashStatusItem();
            }
        });
        timers_.push_back(*id);
    }
}

void StatusIconState::flashStatusItem() {
    show(image_ == kStatusMenuIconImage ? kStatusMenuIconDisabledImage : kStatusMenuIconImage);
}

void StatusIconState::show(const std::string& imageName) {
    image_ = imageName;
    view_->setImage(imageName);
}

const char* StatusIconState::restingImage() const {
    return simulating_ ? kStatusMenuIconImage : kStatusMenuIconDisabledImage;
}

}  // namespace garvish
