/*
 * Assembles the mapper's engine from its Linux parts and takes it down again in a fixed order. The
 * output context is installed before anything else. The pad sources then feed the engine as one
 * HID source, while their event nodes also go to the grab. The bus service comes last because it
 * needs a finished engine.
 */
#include "linux_app/linux_mapper_engine.h"

#include "linux_app/game_pad_source.h"
#include "foundation/log.h"
#include "linux_app/linux_output_context.h"
#include "linux_app/mapper_bus_service.h"
#include "platform/linux/system/timerfd_frame_clock.h"

namespace garvish {

// The empty deleter lets the engine share `defaults` through a shared_ptr without ever freeing the
// caller's object.
LinuxMapperEngine::LinuxMapperEngine(RunLoop& loop, UserDefaults& defaults,
                                     NotificationCenter& center,
                                     std::shared_ptr<ApplicationActivity> activity,
                                     std::shared_ptr<Workspace> workspace)
    // Events go to /dev/uinput; without it they are dropped and the reason is logged.
    : previousContext_(setOutputContext(makeLinuxOutputContext())),
      defaults_(&defaults, [](UserDefaults*) {}) {
    GamePadSources pads = makeGamePadSources(loop);
    GXInputControllerServices services;
    services.hidSource = pads.all;
    services.frameClock = makeDisplayFrameClock(loop);
    services.activity = std::move(activity);
    services.defaults = defaults_;
    services.workspace = std::move(workspace);
    services.center = &center;
    services.loop = &loop;
    engine_ = GXInputController::create(std::move(services));
    grab_ = std::make_unique<EventNodeGrab>(pads.eventNodes, defaults, center);
    // Scripts and status bars reach the mapper on the session bus.
    if (std::unique_ptr<SessionBus> bus = SessionBus::open(loop)) {
        std::string error;
        busService_ = MapperBusService::open(std::move(bus), *engine_, center, error);
        // Without the bus the mapper still runs; `busService_` just stays null.
        if (!busService_) logWarning("The mapper is not on the session bus: " + error);
    }
}

// The bus service holds a plain reference to the engine, so it goes before it. engine() hands out
// shares, so the reset may not destroy the engine; stop() is what turns it off.
LinuxMapperEngine::~LinuxMapperEngine() {
    stop();
    busService_.reset();
    grab_.reset();
    engine_.reset();
    setOutputContext(previousContext_);
}

// Runs a second time when the caller stops first and the destructor follows. Needs `engine_` set.
void LinuxMapperEngine::stop() {
    engine_->setSimulatingEvents(false);
    engine_->stopHid();
}

}  // namespace garvish
