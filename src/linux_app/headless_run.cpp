#include "linux_app/headless_run.h"

#include <cstdio>
#include <memory>

#include "driver/driver_permissions.h"
#include "driver/driver_rules_check.h"
#include "foundation/epoll_run_loop.h"
#include "foundation/log.h"
#include "foundation/user_defaults.h"
#include "linux_app/display_check.h"
#include "linux_app/driver_host.h"
#include "linux_app/headless_mapper.h"
#include "linux_app/stop_signals.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/x11/x11_pointer_overlay.h"

namespace garvish {

namespace {

// Without windows a failed rules check is one line naming the fix; the driver then says
// what it cannot open, if anything.
void logDriverRulesProblems(const std::string& installer) {
    const auto rules = checkDriverRules(DriverRulesLayout::installed(), systemFileStatus());
    if (!rules.ok()) logWarning(DriverPermissions::headlessLogLine(rules, installer));
}

std::unique_ptr<MouseCursor> showPointerMarker(RunLoop& loop) {
    // Under XWayland the X server sees the pointer only over X windows: the ring would
    // stand still.
    if (waylandSession()) {
        logWarning("The pointer marker needs an X11 session: on Wayland no program may follow "
                   "the pointer outside its own windows.");
        return nullptr;
    }
    auto marker = std::make_unique<MouseCursor>(std::make_shared<X11PointerOverlay>(loop),
                                                NotificationCenter::defaultCenter());
    marker->setEnabled(true);
    return marker;
}

}  // namespace

int runHeadless(const LaunchOptions& options, const ProgramPaths& paths) {
    traceLineByLine();
    const bool withDriver = !options.mapperOnly;
    // A build without windows runs the driver alone when it is not asked for --headless.
    const bool withMapper = options.headless && !options.driverOnly;
    if (withDriver) logDriverRulesProblems(paths.installedRulesInstaller);

    // The settings are read while Ctrl-C and SIGTERM still end the process, should the read
    // ever wait on something.
    JsonFileUserDefaults defaults(JsonFileUserDefaults::defaultPath());
    EpollRunLoop loop;
    StopSignals signals(loop, [&loop](int) { loop.stop(); });
    // What the start sets in the settings (a first start sets several keys) is one write.
    HeldWrites startWrites(defaults);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Without the driver no USB device is opened: xpad and the others keep their pads.
    auto driver =
        withDriver ? DriverHost::create(loop, defaults, center, {}, options.trace) : nullptr;
    // The mapper works with any game pad, so it runs even when USB cannot be used.
    if (!driver && !withMapper) return 1;
    std::unique_ptr<HeadlessMapper> mapper;
    if (withMapper) mapper = HeadlessMapper::create(loop, defaults, center);
    if (driver) driver->start();
    std::unique_ptr<MouseCursor> marker;
    if (options.pointerMarker) marker = showPointerMarker(loop);
    startWrites.release();
    loop.run();
    marker.reset();
    mapper.reset();
    driver.reset();
    std::fflush(stdout);
    return 0;
}

}  // namespace garvish
