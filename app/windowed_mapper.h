#pragma once

#include <memory>

#include "event_node_grab.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "mapping/output_context.h"
#include "ui/main_controller.h"
#include "ui_mappings/mappings_ui.h"

namespace garvish {

class QtApplicationActivity;

// The mapper with its main window: the engine on the desktop's game pads, events posted
// through /dev/uinput, the mapping following the application in front while simulating,
// and the main controller over it all.
class WindowedMapper {
public:
    // `defaults` must outlive the mapper.
    static std::unique_ptr<WindowedMapper> create(RunLoop& loop, UserDefaults& defaults,
                                                  NotificationCenter& center, bool trayAvailable);
    // Releases what is held while events can still be posted.
    ~WindowedMapper();
    WindowedMapper(const WindowedMapper&) = delete;
    WindowedMapper& operator=(const WindowedMapper&) = delete;

    MainController& controller() { return *controller_; }
    // The mapping list's popup, the mapping menus, import and export.
    MappingsUi& mappings() { return *mappings_; }

private:
    WindowedMapper() = default;

    std::shared_ptr<OutputContext> previousContext_;
    std::shared_ptr<QtApplicationActivity> activity_;
    std::shared_ptr<GXInputController> engine_;
    std::unique_ptr<EventNodeGrab> grab_;  // the pads held while events are simulated
    std::unique_ptr<MainController> controller_;
    // Gone before the window it lives in.
    std::shared_ptr<MappingsUi> mappings_;
    UserDefaults* defaults_ = nullptr;
};

}  // namespace garvish
