#include "ui_app/windowed_mapper.h"

#include "foundation/log.h"
#include "linux_app/display_check.h"
#include "linux_app/mapper_workspace.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/x11/x11_pointer_overlay.h"
#include "ui/qt_application_activity.h"

namespace garvish {

std::unique_ptr<WindowedMapper> WindowedMapper::create(
    RunLoop& loop, UserDefaults& defaults, NotificationCenter& center, bool trayAvailable,
    std::function<void()> openControllerSettings) {
    std::unique_ptr<WindowedMapper> mapper(new WindowedMapper());
    mapper->activity_ = std::make_shared<QtApplicationActivity>(center);
    // X11 or one of the Wayland compositors' ways, whichever the session offers; the log
    // says which, or why none, and the window shows what the user has to do, if anything.
    // Steam games are named by their titles.
    SessionWorkspace session = openMapperWorkspace(loop);
    logInfo(session.choice.explanation);
    std::shared_ptr<Workspace> workspace = session.workspace;
    mapper->linux_ =
        std::make_unique<LinuxMapperEngine>(loop, defaults, center, mapper->activity_, workspace);

    MapperApplicationServices windows;
    MainControllerServices& ui = windows.controller;
    ui.engine = mapper->linux_->engine();
    ui.defaults = mapper->linux_->defaults();
    ui.loop = &loop;
    ui.center = &center;
    ui.workspace = workspace;
    ui.trayAvailable = trayAvailable;
    ui.workspaceCommand = session.choice.userCommand;
    // The marker is an X11 overlay that follows the pointer: a Wayland session has none.
    ui.waylandSession = waylandSession();
    ui.windowsMinimize = windowManagerMinimizes(ui.waylandSession);
    if (!ui.waylandSession) {
        ui.makePointerMarker = [&loop, &center] {
            return std::make_unique<MouseCursor>(std::make_shared<X11PointerOverlay>(loop),
                                                 center);
        };
    }
    windows.openControllerSettings = std::move(openControllerSettings);
    mapper->windows_ = std::make_unique<MapperApplication>(std::move(windows));
    return mapper;
}

WindowedMapper::~WindowedMapper() {
    // What is held is released while events can still be posted; the windows go before the
    // engine they show.
    linux_->stop();
    windows_.reset();
}

}  // namespace garvish
