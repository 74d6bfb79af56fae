#include "linux_app/linux_mapper_engine.h"

#include "linux_app/game_pad_source.h"
#include "linux_app/linux_output_context.h"
#include "platform/linux/system/timerfd_frame_clock.h"

namespace garvish {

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
    engine_ = GXInputController::create(std::move(services));
    grab_ = std::make_unique<EventNodeGrab>(pads.eventNodes, defaults, center);
}

LinuxMapperEngine::~LinuxMapperEngine() {
    stop();
    grab_.reset();
    engine_.reset();
    setOutputContext(previousContext_);
}

void LinuxMapperEngine::stop() {
    engine_->setSimulatingEvents(false);
    engine_->stopHid();
}

}  // namespace garvish
