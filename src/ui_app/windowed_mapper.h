#pragma once

#include <functional>
#include <memory>

#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "linux_app/linux_mapper_engine.h"
#include "ui_app/mapper_application.h"
#include "ui_app/windowed_startup_services.h"

namespace garvish {

class QtApplicationActivity;

// The mapper with its main window on Linux: the engine on the desktop's game pads, events
// posted through /dev/uinput, the mapping following the application in front while
// simulating, and the mapper's windows over it all.
class WindowedMapper final : public StartupMapper {
public:
    // `defaults` must outlive the mapper. `openControllerSettings`: none without the driver.
    static std::unique_ptr<WindowedMapper> create(RunLoop& loop, UserDefaults& defaults,
                                                  NotificationCenter& center, bool trayAvailable,
                                                  std::function<void()> openControllerSettings);
    // Releases what is held while events can still be posted.
    ~WindowedMapper() override;
    WindowedMapper(const WindowedMapper&) = delete;
    WindowedMapper& operator=(const WindowedMapper&) = delete;

    MapperApplication& windows() override { return *windows_; }

private:
    WindowedMapper() = default;

    std::shared_ptr<QtApplicationActivity> activity_;
    std::unique_ptr<LinuxMapperEngine> linux_;
    std::unique_ptr<MapperApplication> windows_;
};

}  // namespace garvish
