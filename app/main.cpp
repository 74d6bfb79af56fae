// garvish: the controller driver with its settings window, or headless with the mapper.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver_permissions.h"
#include "driver/driver_rules_check.h"
#include "linux_app/driver_host.h"
#include "foundation/epoll_run_loop.h"
#include "foundation/log.h"
#include "foundation/user_defaults.h"
#include "linux_app/headless_mapper.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/x11/x11_pointer_overlay.h"
#include "linux_app/stop_signals.h"
#ifdef GARVISH_WITH_WINDOWS
#include "linux_app/display_check.h"
#include "windowed_app.h"
#endif

namespace {

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: garvish [--mapper-only | --headless [--driver-only | --mapper-only]]\n"
                 "               [--autostart] [--pointer-marker] [--trace]\n"
                 "               [--help] [FILE.garvish...]\n"
                 "Drives a wired Xbox One controller and publishes it as the game pad\n"
                 "\"XBox One Controller\", with its settings window and tray item. A second\n"
                 "start brings the running one's window to the front. Stop with Ctrl-C\n"
                 "(SIGINT) or SIGTERM. With --headless it runs without windows and also runs\n"
                 "the mapper: event simulation on, the mappings from the settings, the\n"
                 "mapping following the application in front; --driver-only leaves the\n"
                 "mapper out. --mapper-only, with windows or without, leaves the driver out so\n"
                 "that every USB device stays with its kernel driver: no controller window or\n"
                 "tray item, no device rules check. --autostart marks a launch at login.\n"
                 "--pointer-marker draws a ring around the pointer that follows it (X11), for\n"
                 "recordings and presentations. The packet trace goes to standard output when\n"
                 "that is a terminal, a pipe or a file;\n"
                 "--trace writes it to the systemd journal too, which otherwise gets only\n"
                 "connection changes and USB failures.\n"
                 "Mapping files named on the command line are imported into the mapping list,\n"
                 "by the running garvish if there is one.\n"
                 "Settings: %s\n",
                 garvish::JsonFileUserDefaults::defaultPath().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    bool driverOnly = false;
    bool mapperOnly = false;
    std::vector<std::string> options;
    bool pointerMarker = false;
    bool traceRequested = false;
    std::vector<std::string> files;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        // Mapping files to import; after "--" every argument is one.
        if (onlyFiles || argv[i][0] != '-' || argv[i][1] == '\0') {
            files.emplace_back(argv[i]);
            continue;
        }
        if (std::strcmp(argv[i], "--") == 0) {
            onlyFiles = true;
            continue;
        }
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
            continue;
        }
        if (std::strcmp(argv[i], "--driver-only") == 0) {
            driverOnly = true;
            continue;
        }
        if (std::strcmp(argv[i], "--mapper-only") == 0) {
            mapperOnly = true;
            continue;
        }
        if (std::strcmp(argv[i], "--autostart") == 0) {
            options.emplace_back(argv[i]);
            continue;
        }
        if (std::strcmp(argv[i], "--trace") == 0) {
            traceRequested = true;
            options.emplace_back(argv[i]);
            continue;
        }
        if (std::strcmp(argv[i], "--pointer-marker") == 0) {
            pointerMarker = true;
            options.emplace_back(argv[i]);
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        std::fprintf(stderr, "garvish: unknown option '%s'\n", argv[i]);
        printUsage(stderr);
        return 2;
    }
    if (driverOnly && !headless) {
        std::fprintf(stderr, "garvish: --driver-only goes with --headless\n");
        return 2;
    }
    if (driverOnly && mapperOnly) {
        std::fprintf(stderr, "garvish: --driver-only and --mapper-only exclude each other\n");
        return 2;
    }

    // The trace is read as it comes, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

#ifdef GARVISH_WITH_WINDOWS
    if (!headless) {
        if (!garvish::displayReachable()) {
            std::fprintf(stderr,
                         "garvish: no display found; garvish --headless runs without windows\n");
            return 1;
        }
        return garvish::runWindowed(argc, argv, options, files, !mapperOnly);
    }
#endif
    if (!files.empty()) {
        std::fprintf(stderr, "garvish: mapping files are imported by garvish with windows\n");
        return 2;
    }

    // Without windows a failed rules check is one line naming the fix; the driver then says
    // what it cannot open, if anything.
    if (!mapperOnly) {
        const auto rules = garvish::checkDriverRules(garvish::DriverRulesLayout::installed(),
                                                     garvish::systemFileStatus());
        if (!rules.ok())
            garvish::logWarning(
                garvish::DriverPermissions::headlessLogLine(rules, GARVISH_INSTALLER));
    }

    // The settings are read while Ctrl-C and SIGTERM still end the process, should the read
    // ever wait on something.
    garvish::JsonFileUserDefaults defaults(garvish::JsonFileUserDefaults::defaultPath());
    garvish::EpollRunLoop loop;
    garvish::StopSignals signals(loop, [&loop](int) { loop.stop(); });
    // Without the driver no USB device is opened: xpad and the others keep their pads.
    auto driver = mapperOnly ? nullptr
                             : garvish::DriverHost::create(
                                   loop, defaults, garvish::NotificationCenter::defaultCenter(),
                                   {}, traceRequested);
    // The mapper works with any game pad, so it runs even when USB cannot be used.
    if (!driver && (!headless || driverOnly)) return 1;
    std::unique_ptr<garvish::HeadlessMapper> mapper;
    if (headless && !driverOnly)
        mapper = garvish::HeadlessMapper::create(loop, defaults,
                                                 garvish::NotificationCenter::defaultCenter());
    if (driver) driver->start();
    std::unique_ptr<garvish::MouseCursor> marker;
    if (pointerMarker) {
        marker = std::make_unique<garvish::MouseCursor>(
            std::make_shared<garvish::X11PointerOverlay>(loop),
            garvish::NotificationCenter::defaultCenter());
        marker->setEnabled(true);
    }
    loop.run();
    marker.reset();
    mapper.reset();
    driver.reset();
    std::fflush(stdout);
    return 0;
}
