#include "ui_app/windowed_mapper.h"

#include "foundation/log.h"
#include "linux_app/game_pad_source.h"
#include "linux_app/linux_output_context.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/session_workspace.h"
#include "platform/linux/timerfd_frame_clock.h"
#include "platform/linux/x11_pointer_overlay.h"
#include "ui/qt_application_activity.h"

namespace garvish {

std::unique_ptr<WindowedMapper> WindowedMapper::create(RunLoop& loop, UserDefaults& defaults,
                                                       NotificationCenter& center,
                                                       bool trayAvailable,
                                                       std::function<void()> openControllerSettings) {
    std::unique_ptr<WindowedMapper> mapper(new WindowedMapper());
    mapper->previousContext_ = setOutputContext(makeLinuxOutputContext());

    // The settings object belongs to the caller.
    auto sharedDefaults = std::shared_ptr<UserDefaults>(&defaults, [](UserDefaults*) {});
    mapper->activity_ = std::make_shared<QtApplicationActivity>(center);
    // X11 or one of the Wayland compositors' ways, whichever the session offers; the log
    // says which, or why none, and the window shows what the user has to do, if anything.
    SessionWorkspace session = openSessionWorkspace(loop);
    logInfo(session.choice.explanation);
    std::shared_ptr<Workspace> workspace = session.workspace;

    GamePadSources pads = makeGamePadSources(loop);
    GXInputControllerServices services;
    services.hidSource = pads.all;
    services.frameClock = makeDisplayFrameClock(loop);
    services.activity = mapper->activity_;
    services.defaults = sharedDefaults;
    services.workspace = workspace;
    services.center = &center;
    mapper->engine_ = GXInputController::create(std::move(services));
    mapper->grab_ = std::make_unique<EventNodeGrab>(pads.eventNodes, defaults, center);

    MapperApplicationServices windows;
    MainControllerServices& ui = windows.controller;
    ui.engine = mapper->engine_;
    ui.defaults = sharedDefaults;
    ui.loop = &loop;
    ui.center = &center;
    ui.workspace = workspace;
    ui.trayAvailable = trayAvailable;
    ui.workspaceCommand = session.choice.userCommand;
    ui.makePointerMarker = [&loop, &center] {
        return std::make_unique<MouseCursor>(std::make_shared<X11PointerOverlay>(loop), center);
    };
    windows.openControllerSettings = std::move(openControllerSettings);
    mapper->windows_ = std::make_unique<MapperApplication>(std::move(windows));
    return mapper;
}

WindowedMapper::~WindowedMapper() {
    if (engine_) {
        engine_->setSimulatingEvents(false);
        engine_->stopHid();
    }
    windows_.reset();
    engine_.reset();
    setOutputContext(previousContext_);
}

}  // namespace garvish
