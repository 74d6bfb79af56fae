#include "linux_app/headless_mapper.h"

#include "foundation/log.h"
#include "linux_app/mapper_workspace.h"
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
    // X11 or one of the Wayland compositors' ways, whichever the session offers; the log
    // says which, or why none. Steam games are named by their titles.
    SessionWorkspace session = openMapperWorkspace(loop);
    logInfo(session.choice.explanation);
    std::shared_ptr<Workspace> workspace;
    if (session.workspace) {
        HeadlessMapper* owner = mapper.get();
        workspace = std::make_shared<SwitchLoggingWorkspace>(std::move(session.workspace), [owner] {
            return owner->linux_ ? owner->engine().currentMapping()->name() : std::string();
        });
    }
    // A headless process is never the application in front, so values are always run.
    mapper->linux_ = std::make_unique<LinuxMapperEngine>(
        loop, defaults, center, std::make_shared<HeadlessApplicationActivity>(), workspace);
    mapper->delegate_ = std::make_shared<Delegate>();
    GXInputController& engine = mapper->engine();
    engine.setDelegate(mapper->delegate_);

    engine.mappingList().load();
    mapper->follower_ =
        std::make_unique<GXAutomaticMappingSwitch>(mapper->linux_->engine(), workspace, center);
    engine.setSimulatingEvents(true);
    mapper->follower_->chooseForFrontmostApplication();
    logf(LogLevel::Info, "Mapper running with mapping %s.",
         engine.currentMapping()->name().c_str());
    return mapper;
}

HeadlessMapper::~HeadlessMapper() {
    follower_.reset();
    linux_.reset();
}

}  // namespace garvish
