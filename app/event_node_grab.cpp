/*
 * Ties the holding of event nodes to event simulation: the start and stop notifications switch it
 * in the shared source, which asks the function set here which pads are chosen.
 */
#include "event_node_grab.h"

#include <string>

#include "engine/gx_input_controller.h"

namespace garvish {

EventNodeGrab::EventNodeGrab(std::shared_ptr<EvdevDeviceSource> source,
                             const UserDefaults& defaults, NotificationCenter& center)
    : source_(std::move(source)) {
    // Read at each decision, so that a changed setting counts from the next start.
    source_->setGrabChoice([&defaults](const HIDDeviceProperties& pad) {
        const auto chosen = defaults.objectForKey(kGrabbedControllersDefaultsKey);
        if (!chosen || !chosen->is_array()) return false;
        // Must match the stored text exactly: vendor 1118 and product 721 give "1118:721". Entries
        // that are not strings are passed over.
        const std::string key = std::to_string(pad.vendorId) + ":" + std::to_string(pad.productId);
        for (const auto& entry : *chosen)
            if (entry.is_string() && entry.get<std::string>() == key) return true;
        return false;
    });
    started_ = center.addObserver(kEventSimulationStartedNotification, nullptr,
                                  [this](const Notification&) { source_->setGrabbing(true); });
    stopped_ = center.addObserver(kEventSimulationStoppedNotification, nullptr,
                                  [this](const Notification&) { source_->setGrabbing(false); });
}

// The source is shared and may live on, so it must not keep a function that refers to `defaults`.
EventNodeGrab::~EventNodeGrab() {
    source_->setGrabbing(false);
    source_->setGrabChoice(nullptr);
}

}  // namespace garvish
