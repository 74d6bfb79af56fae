#include "linux_app/event_node_grab.h"

#include "engine/gx_input_controller.h"

namespace garvish {

EventNodeGrab::EventNodeGrab(std::shared_ptr<EvdevDeviceSource> source,
                             const UserDefaults& defaults, NotificationCenter& center)
    : source_(std::move(source)) {
    // Read at each decision, so that a changed setting counts from the next start.
    source_->setGrabChoice([&defaults](const HIDDeviceProperties& pad) {
        return isGrabbedController(defaults, pad.vendorId, pad.productId);
    });
    started_ = center.addObserver(kEventSimulationStartedNotification, nullptr,
                                  [this](const Notification&) { source_->setGrabbing(true); });
    stopped_ = center.addObserver(kEventSimulationStoppedNotification, nullptr,
                                  [this](const Notification&) { source_->setGrabbing(false); });
}

EventNodeGrab::~EventNodeGrab() {
    source_->setGrabbing(false);
    source_->setGrabChoice(nullptr);
}

}  // namespace garvish
