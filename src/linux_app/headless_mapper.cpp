#include "linux_app/headless_mapper.h"

#include "foundation/log.h"
#include "linux_app/game_pad_source.h"
#include "linux_app/linux_output_context.h"
#include "platform/linux/session_workspace.h"
#include "platform/linux/timerfd_frame_clock.h"
#include "linux_app/switch_logging_workspace.h"

namespace garvish {

// Without windows, what the engine reports goes to the log.
class HeadlessMapper::Delegate final : public GXInputControllerDelegate {
public:
    void inputControllerDidAddDevice(GXInputController&,
                                     const std::shared_ptr<GXDevice>& device) override {
        logf(LogLevel::Info, "Game controller \"%s\" attached as %s.", device->name().c_str(),
             device->uid().c_str());
    }
    void inputControllerDidRemoveDeviceAtIndex(GXInputController&, std::int64_t index) override {
        logf(LogLevel::Info, "Game controller %lld detached.", static_cast<long long>(index + 1));
    }
    void inputControllerDidInput(GXInputController&, const std::shared_ptr<GXInput>&) override {}
    void inputControllerDidStartHID(GXInputController&) override {}
    void inputControllerDidStopHID(GXInputController&) override {}
    void inputControllerDidError(GXInputController&, const Error& error) override {
        logf(LogLevel::Error, "%s (%s %d)", error.localizedDescription.c_str(),
             error.domain.c_str(), error.code);
    }
};

std::unique_ptr<HeadlessMapper> HeadlessMapper::create(RunLoop& loop, UserDefaults& defaults,
                                                       NotificationCenter& center) {
    std::unique_ptr<HeadlessMapper> mapper(new HeadlessMapper());

    // Events go to /dev/uinput; without it they are dropped and the reason is logged.
    mapper->previousContext_ = setOutputContext(makeLinuxOutputContext());

    GamePadSources pads = makeGamePadSources(loop);
    GXInputControllerServices services;
    services.hidSource = pads.all;
    services.frameClock = makeDisplayFrameClock(loop);
    // A headless process is never the application in front, so values are always run.
    services.activity = std::make_shared<HeadlessApplicationActivity>();
    // The settings object belongs to the caller.
    mapper->defaults_ = std::shared_ptr<UserDefaults>(&defaults, [](UserDefaults*) {});
    services.defaults = mapper->defaults_;
    // X11 or one of the Wayland compositors' ways, whichever the session offers; the log
    // says which, or why none.
    SessionWorkspace session = openSessionWorkspace(loop);
    logInfo(session.choice.explanation);
    std::shared_ptr<Workspace> workspace;
    if (session.workspace) {
        HeadlessMapper* owner = mapper.get();
        workspace = std::make_shared<SwitchLoggingWorkspace>(std::move(session.workspace), [owner] {
            return owner->engine_ ? owner->engine_->currentMapping()->name() : std::string();
        });
    }
    services.workspace = workspace;
    services.center = &center;

    mapper->delegate_ = std::make_shared<Delegate>();
    mapper->engine_ = GXInputController::create(std::move(services));
    mapper->grab_ = std::make_unique<EventNodeGrab>(pads.eventNodes, defaults, center);
    mapper->engine_->setDelegate(mapper->delegate_);

    mapper->engine_->mappingList().load();
    mapper->follower_ =
        std::make_unique<GXAutomaticMappingSwitch>(mapper->engine_, workspace, center);
    mapper->engine_->setSimulatingEvents(true);
    mapper->follower_->chooseForFrontmostApplication();
    logf(LogLevel::Info, "Mapper running with mapping %s.",
         mapper->engine_->currentMapping()->name().c_str());
    return mapper;
}

HeadlessMapper::~HeadlessMapper() {
    follower_.reset();
    if (engine_) {
        engine_->setSimulatingEvents(false);
        engine_->stopHid();
        engine_.reset();
    }
    setOutputContext(previousContext_);
}

}  // namespace garvish
