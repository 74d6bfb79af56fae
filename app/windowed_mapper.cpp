#include "windowed_mapper.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include "foundation/log.h"
#include "game_pad_source.h"
#include "linux_output_context.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/timerfd_frame_clock.h"
#include "platform/linux/x11_pointer_overlay.h"
#include "platform/linux/session_workspace.h"
#include "ui/device_view_controller.h"
#include "ui/grab_check_box.h"
#include "ui/main_window.h"
#include "ui/mapper_tray_item.h"
#include "ui/qt_application_activity.h"
#include "ui_logic/settings_not_saved.h"

namespace garvish {

namespace {

// The mapping list at the window's mapping button, and the mapping section in the window's
// "Mappings" menu (with import, export and Ctrl+1 to Ctrl+9) and in the tray item's menu.
std::shared_ptr<MappingsUi> makeMappingsUi(MainController& controller,
                                           NotificationCenter& center) {
    GXMainWindow& window = controller.window();
    MappingsUiServices services;
    services.list = &controller.engine().mappingList();
    services.window = &window;
    services.trigger = window.mappingButton();
    services.center = &center;
    services.restoreToForeground = [&controller] {
        controller.presentation().restoreToForeground();
    };
    services.presentError = [&controller](const Error& error) {
        controller.presentErrorSheet(error);
    };
    auto mappings = MappingsUi::create(std::move(services));

    QMenu* menu = window.mappingsMenu();
    mappings->dialogs().addMenuItems(menu);
    menu->addSeparator();
    mappings->addMappingMenu(menu, int(menu->actions().size()), true);

    // In the tray menu the mappings go between the commands and "Quit".
    QMenu* tray = controller.tray().menu();
    tray->insertSeparator(controller.tray().quitAction());
    mappings->addMappingMenu(tray, int(tray->actions().indexOf(controller.tray().quitAction())) - 1,
                             false);
    return mappings;
}

}  // namespace

std::unique_ptr<WindowedMapper> WindowedMapper::create(RunLoop& loop, UserDefaults& defaults,
                                                       NotificationCenter& center,
                                                       bool trayAvailable) {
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

    MainControllerServices ui;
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
    mapper->controller_ = std::make_unique<MainController>(std::move(ui));
    mapper->mappings_ = makeMappingsUi(*mapper->controller_, center);
    // Changes that are not kept: the user is told once, in the window.
    mapper->defaults_ = &defaults;
    tellWhenSettingsAreNotSaved(
        defaults, [controller = QPointer<MainController>(mapper->controller_.get())](const Error& e) {
            if (controller) controller->presentErrorSheet(e);
        });
    // Under the input tree: whether the selected pad is held while events are simulated.
    GXDeviceViewController* devices = mapper->controller_->window().deviceView();
    devices->layout()->addWidget(new GrabCheckBox(*devices, sharedDefaults, devices));
    return mapper;
}

WindowedMapper::~WindowedMapper() {
    if (defaults_) defaults_->setWriteFailureHandler({});
    if (engine_) {
        engine_->setSimulatingEvents(false);
        engine_->stopHid();
    }
    mappings_.reset();
    controller_.reset();
    engine_.reset();
    setOutputContext(previousContext_);
}

}  // namespace garvish
