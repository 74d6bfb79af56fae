#pragma once

#include <memory>

#include "engine/gx_input_controller.h"
#include "foundation/notification_center.h"
#include "platform/workspace.h"

namespace garvish {

// Lets the mapping follow the application in front: while event simulation is on, every
// application that comes to the front has the engine choose its mapping.
class GXAutomaticMappingSwitch {
public:
    GXAutomaticMappingSwitch(std::shared_ptr<GXInputController> engine,
                             std::shared_ptr<Workspace> workspace, NotificationCenter& center);
    ~GXAutomaticMappingSwitch();
    GXAutomaticMappingSwitch(const GXAutomaticMappingSwitch&) = delete;
    GXAutomaticMappingSwitch& operator=(const GXAutomaticMappingSwitch&) = delete;

    // Chooses the mapping for the application in front now, if simulation is on.
    void chooseForFrontmostApplication();

private:
    void follow(bool following);

    std::weak_ptr<GXInputController> engine_;
    std::shared_ptr<Workspace> workspace_;
    Observation started_;
    Observation stopped_;
};

}  // namespace garvish
