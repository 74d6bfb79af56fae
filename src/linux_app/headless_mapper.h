#pragma once

#include <memory>

#include "engine/automatic_mapping_switch.h"
#include "engine/gx_input_controller.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "linux_app/linux_mapper_engine.h"

namespace garvish {

// The mapper without windows: event simulation always on, the mapping list and selection
// from the settings, the mapping following the application in front wherever the session
// tells it (X11, wlroots, KWin, GNOME Shell) with a log line for each switch, diagnostics in
// the system log.
class HeadlessMapper {
public:
    // `defaults` must outlive the mapper.
    static std::unique_ptr<HeadlessMapper> create(RunLoop& loop, UserDefaults& defaults,
                                                  NotificationCenter& center);
    // Stops the HID manager first, releasing whatever is held, while events can still be
    // posted.
    ~HeadlessMapper();
    HeadlessMapper(const HeadlessMapper&) = delete;
    HeadlessMapper& operator=(const HeadlessMapper&) = delete;

    GXInputController& engine() { return *linux_->engine(); }

private:
    class Delegate;
    HeadlessMapper() = default;

    std::shared_ptr<Delegate> delegate_;
    std::unique_ptr<LinuxMapperEngine> linux_;
    std::unique_ptr<GXAutomaticMappingSwitch> follower_;
};

}  // namespace garvish
