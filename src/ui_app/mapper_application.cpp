#include "ui_app/mapper_application.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include "ui/device_view_controller.h"
#include "ui/grab_check_box.h"
#include "ui/main_window.h"
#include "ui/mapper_tray_item.h"
#include "ui_logic/settings_not_saved.h"

namespace garvish {

MapperApplication::MapperApplication(MapperApplicationServices services, QObject* parent)
    : QObject(parent), defaults_(services.controller.defaults) {
    NotificationCenter& center = *services.controller.center;
    controller_ = new MainController(std::move(services.controller), this);
    GXMainWindow& window = controller_->window();

    // The mapping list at the window's mapping button.
    MappingsUiServices ui;
    ui.list = &controller_->engine().mappingList();
    ui.window = &window;
    ui.trigger = window.mappingButton();
    ui.center = &center;
    ui.restoreToForeground = [this] { controller_->presentation().restoreToForeground(); };
    ui.sheets = &controller_->sheets();
    ui.presentError = [this](const Error& error) { controller_->presentErrorSheet(error); };
    mappings_ = MappingsUi::create(std::move(ui));

    // "Mappings": import and export (from the window's form), then the mappings.
    mappings_->dialogs().connectMenuItems(window.importMappingAction(),
                                          window.exportMappingAction());
    QMenu* menu = window.mappingsMenu();
    mappings_->addMappingMenu(menu, int(menu->actions().size()), true);
    // In the tray menu the mappings go between the commands and "Quit".
    MapperTrayItem& tray = controller_->tray();
    tray.menu()->insertSeparator(tray.quitAction());
    mappings_->addMappingMenu(tray.menu(),
                              int(tray.menu()->actions().indexOf(tray.quitAction())) - 1, false);

    if (services.openControllerSettings)
        controller_->setControllerSettingsOpener(std::move(services.openControllerSettings));
    else
        window.controllerSettingsAction()->setVisible(false);

    // Changes that are not kept: the user is told once, in the window.
    tellWhenSettingsAreNotSaved(
        *defaults_, [controller = QPointer<MainController>(controller_)](const Error& e) {
            if (controller) controller->presentErrorSheet(e);
        });
    // Under the input tree: whether the selected pad is held while events are simulated.
    GXDeviceViewController* devices = window.deviceView();
    devices->layout()->addWidget(new GrabCheckBox(*devices, defaults_, devices));
}

MapperApplication::~MapperApplication() {
    defaults_->setWriteFailureHandler({});
    mappings_.reset();
}

void MapperApplication::openFiles(const QList<QByteArray>& files) { mappings_->openFiles(files); }

}  // namespace garvish
