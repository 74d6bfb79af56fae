#pragma once

#include <memory>

#include "engine/gx_input_controller.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "linux_app/event_node_grab.h"
#include "mapping/output_context.h"

namespace garvish {

// The mapper's engine on a Linux session, as the headless and the windowed mapper both run
// it: events posted through /dev/uinput (that output context in place for its life), the
// game pads of hidraw and the event nodes, the display's frame clock, the pads held while
// events are simulated, and its object on the session bus where there is one.
class LinuxMapperEngine {
public:
    // `defaults` must outlive it.
    LinuxMapperEngine(RunLoop& loop, UserDefaults& defaults, NotificationCenter& center,
                      std::shared_ptr<ApplicationActivity> activity,
                      std::shared_ptr<Workspace> workspace);
    // Stops as stop() does, then puts the previous output context back.
    ~LinuxMapperEngine();
    LinuxMapperEngine(const LinuxMapperEngine&) = delete;
    LinuxMapperEngine& operator=(const LinuxMapperEngine&) = delete;

    // Event simulation and the HID manager off, releasing whatever is held while events can
    // still be posted.
    void stop();

    const std::shared_ptr<GXInputController>& engine() const { return engine_; }
    // The settings, shared with the engine; they belong to the caller.
    const std::shared_ptr<UserDefaults>& defaults() const { return defaults_; }

private:
    std::shared_ptr<OutputContext> previousContext_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<GXInputController> engine_;
    std::unique_ptr<EventNodeGrab> grab_;
    std::unique_ptr<class MapperBusService> busService_;
};

}  // namespace garvish
