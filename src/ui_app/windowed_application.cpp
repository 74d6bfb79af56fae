#include "ui_app/windowed_application.h"

#include <signal.h>

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <memory>

#include "foundation/localized_strings.h"
#include "linux_app/display_check.h"
#include "linux_app/driver_host.h"
#include "ui/qt_string_table.h"
#include "ui/translations.h"
#include "ui_app/linux_windowed_services.h"
#include "ui_app/windowed_startup.h"

namespace garvish {

namespace {

sigset_t stopSignalSet() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    return stops;
}

void nameTheApplication() {
    QApplication::setApplicationName(QStringLiteral("garvish"));
    QApplication::setApplicationDisplayName(QStringLiteral("Garvish"));
    QApplication::setDesktopFileName(QStringLiteral("garvish"));
    // Closing the window may leave the application in the tray; it decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

// A start with commands and no display: the running garvish runs them, or none does.
int handCommandsOver(int argc, char** argv, const WindowedStartupRequest& request,
                     const ProgramPaths& paths) {
    QCoreApplication app(argc, argv);
    LinuxWindowedServices services(request.arguments, paths);
    WindowedStartup startup(services, request);
    if (const std::optional<int> ended = startup.handOverOrContinue()) return *ended;
    std::fputs("garvish: no garvish is running, and there is no display to start one on\n",
               stderr);
    return 1;
}

// The token the launcher gave this start to bring a window to the front with: Wayland's
// xdg-activation token, else the X11 startup id (a launcher on Wayland may set both).
QByteArray launchActivationToken() {
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

}  // namespace

int runWindowedApplication(int argc, char** argv, const LaunchOptions& options,
                           const ProgramPaths& paths) {
    traceLineByLine();
    // Read before Qt starts: its X11 plugin takes the startup id out of the environment.
    const QByteArray activationToken = launchActivationToken();
    if (!displayReachable()) {
        const WindowedStartupRequest request = WindowedStartupRequest::from(options);
        // Commands need no window: they go to the running garvish, over its socket or the bus.
        if (request.commands.any()) return handCommandsOver(argc, argv, request, paths);
        std::fprintf(stderr,
                     "garvish: no display found; garvish --headless runs without windows\n");
        return 1;
    }
    // Qt starts threads of its own: SIGINT and SIGTERM must be blocked in all of them, so
    // that only the loop's signalfd sees them.
    const sigset_t stops = stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    QApplication app(argc, argv);
    // Its threads are made; until the loop takes them, the stop signals end this one at once.
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    nameTheApplication();
    const Translations translations(QLocale{});
    // The logic's texts (key names, its errors) come from the same translations.
    setStringTable(std::make_shared<QtStringTable>());

    WindowedStartupRequest request = WindowedStartupRequest::from(options);
    request.activationToken = activationToken;
    LinuxWindowedServices services(request.arguments, paths);
    WindowedStartup startup(services, request);
    return startup.run();
}

}  // namespace garvish
