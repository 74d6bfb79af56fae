#include "windowed_mapper.h"

#include "foundation/log.h"
#include "linux_output_context.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/hidraw_device_source.h"
#include "platform/linux/timerfd_frame_clock.h"
#include "platform/linux/x11_pointer_overlay.h"
#include "platform/linux/x11_workspace.h"
#include "ui/qt_application_activity.h"

namespace garvish {

std::unique_ptr<WindowedMapper> WindowedMapper::create(RunLoop& loop, UserDefaults& defaults,
                                                       NotificationCenter& center,
                                                       bool trayAvailable) {
    std::unique_ptr<WindowedMapper> mapper(new WindowedMapper());
    mapper->previousContext_ = setOutputContext(makeLinuxOutputContext());

    // The settings object belongs to the caller.
    auto sharedDefaults = std::shared_ptr<UserDefaults>(&defaults, [](UserDefaults*) {});
    mapper->activity_ = std::make_shared<QtApplicationActivity>(center);
    std::shared_ptr<Workspace> workspace = X11Workspace::open(loop);
    if (!workspace)
        logInfo("No X display is reachable; the mapping will not follow the application in front.");

    GXInputControllerServices services;
    services.hidSource = std::make_shared<HidrawDeviceSource>(loop);
    services.frameClock = makeDisplayFrameClock(loop);
    services.activity = mapper->activity_;
    services.defaults = sharedDefaults;
    services.workspace = workspace;
    services.center = &center;
    mapper->engine_ = GXInputController::create(std::move(services));

    MainControllerServices ui;
    ui.engine = mapper->engine_;
    ui.defaults = sharedDefaults;
    ui.loop = &loop;
    ui.center = &center;
    ui.workspace = workspace;
    ui.trayAvailable = trayAvailable;
    ui.makePointerMarker = [&loop, &center] {
        return std::make_unique<MouseCursor>(std::make_shared<X11PointerOverlay>(loop), center);
    };
    mapper->controller_ = MainController::create(std::move(ui));
    mapper->engine_->setDelegate(mapper->controller_);
    return mapper;
}

WindowedMapper::~WindowedMapper() {
    if (engine_) {
        engine_->setSimulatingEvents(false);
        engine_->stopHid();
    }
    controller_.reset();
    engine_.reset();
    setOutputContext(previousContext_);
}

}  // namespace garvish
