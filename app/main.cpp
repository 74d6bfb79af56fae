// garvish: the controller driver, running headless until the windows exist.
#include <cstdio>
#include <cstring>

#include "driver_host.h"
#include "foundation/epoll_run_loop.h"
#include "foundation/user_defaults.h"
#include "headless_mapper.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/x11_pointer_overlay.h"
#include "stop_signals.h"

namespace {

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: garvish [--headless] [--pointer-marker] [--help]\n"
                 "Drives a wired Xbox One controller and publishes it as the game pad\n"
                 "\"XBox One Controller\". The packet trace goes to standard output; stop\n"
                 "with Ctrl-C (SIGINT) or SIGTERM. With --headless it also runs the mapper\n"
                 "without windows: event simulation on, the mappings from the settings, the\n"
                 "mapping following the application in front. --pointer-marker draws a ring\n"
                 "around the pointer that follows it (X11), for recordings and presentations.\n"
                 "Settings: %s\n",
                 garvish::JsonFileUserDefaults::defaultPath().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    bool pointerMarker = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
            continue;
        }
        if (std::strcmp(argv[i], "--pointer-marker") == 0) {
            pointerMarker = true;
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
    // The trace is read as it comes, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    garvish::EpollRunLoop loop;
    garvish::StopSignals signals(loop, [&loop](int) { loop.stop(); });
    garvish::JsonFileUserDefaults defaults(garvish::JsonFileUserDefaults::defaultPath());
    auto driver =
        garvish::DriverHost::create(loop, defaults, garvish::NotificationCenter::defaultCenter());
    // The mapper works with any game pad, so it runs even when USB cannot be used.
    if (!driver && !headless) return 1;
    std::unique_ptr<garvish::HeadlessMapper> mapper;
    if (headless)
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
