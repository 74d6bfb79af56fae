/*
 * Joins the engine rig, a fake pointer overlay and the main controller, so that a test can launch
 * the application's window without real devices. The controller borrows the rig's loop and
 * notification center by pointer, so it has to go before they do. Tests construct the struct, call
 * launch, then work on the window.
 */
#pragma once

// The main controller and its window over the rig's engine, as the application wires them.

#include <QMessageBox>

#include "gui/mapper_rig.h"
#include "platform/fake/fake_pointer_overlay.h"
#include "ui/main_controller.h"
#include "ui/main_window.h"

namespace garvish::guitest {

struct Mapper {
    explicit Mapper(
        std::shared_ptr<MemoryUserDefaults> settings = std::make_shared<MemoryUserDefaults>(),
        MapperRig::ActivityFactory makeActivity = nullptr, std::string workspaceCommand = {},
        bool waylandSession = false)
        : rig(std::move(settings), std::move(makeActivity)) {
        MainControllerServices services;
        services.engine = rig.engine;
        services.defaults = rig.defaults;
        services.loop = &rig.loop;
        services.center = &rig.center;
        services.workspace = rig.workspace;
        services.workspaceCommand = std::move(workspaceCommand);
        services.waylandSession = waylandSession;
        if (!waylandSession) {
            // The marker is made on demand from this object's overlay; in a Wayland session the
            // factory stays empty.
            services.makePointerMarker = [this] {
                return std::make_unique<MouseCursor>(overlay, rig.center);
            };
        }
        controller = std::make_unique<MainController>(std::move(services));
    }
    ~Mapper() {
        // Sheets left open go with the window.
        controller.reset();
    }
    // Both launch steps run in this order, then the loop is drained so that work they queued is
    // done on return.
    void launch(bool atLogin = false, bool trayOnly = false) {
        controller->applicationWillFinishLaunching();
        controller->applicationDidFinishLaunching(atLogin, trayOnly);
        rig.loop.runPending();
    }
    GXMainWindow& window() { return controller->window(); }
    // Hidden boxes are passed over; null means that no box is on screen.
    QMessageBox* errorSheet() {
        for (QMessageBox* box : window().findChildren<QMessageBox*>())
            if (box->isVisible()) return box;
        return nullptr;
    }

    MapperRig rig;
    std::shared_ptr<FakePointerOverlay> overlay = std::make_shared<FakePointerOverlay>();
    std::unique_ptr<MainController> controller;
};

}  // namespace garvish::guitest
