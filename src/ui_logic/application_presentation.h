#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"

namespace garvish {

// The user default that says the mapper lives in its tray item.
inline constexpr const char* kHiddenInStatusItemDefaultsKey = "hidden in status item";

// What the application looks like to the desktop.
class ApplicationPresenter {
public:
    virtual ~ApplicationPresenter() = default;
    // A foreground application: the main window may be shown and has its taskbar entry.
    virtual void makeForegroundApplication() = 0;
    // A background element: every window hidden, reachable through the tray item only.
    virtual void makeBackgroundElement() = 0;
    // Activates the application ignoring other applications.
    virtual void activateApplication() = 0;
    // Makes the main window the active window and brings it to the front.
    virtual void showMainWindow() = 0;
    // Hides every window of the application.
    virtual void hideApplication() = 0;
};

// Foreground application or background element over the application's life: the launch,
// closing the last window (which never quits; the change to an element follows 0.001 s
// later and is cancelled by a reopen before then), reopening, and the user default that
// keeps a login start in the tray.
class ApplicationPresentation {
public:
    enum class State { Launching, Foreground, Element };

    static constexpr std::chrono::microseconds kElementDelay{1000};

    ApplicationPresentation(std::shared_ptr<ApplicationPresenter> presenter, RunLoop& loop,
                            std::shared_ptr<UserDefaults> defaults);
    ~ApplicationPresentation();
    ApplicationPresentation(const ApplicationPresentation&) = delete;
    ApplicationPresentation& operator=(const ApplicationPresentation&) = delete;

    // applicationDidFinishLaunching: `launchedAtLogin` is the login-launch mark of the
    // autostart entry; `trayOnly` is the user's choice to keep running in the tray without
    // a window, which holds for every start.
    void applicationDidFinishLaunching(bool launchedAtLogin, bool trayOnly = false);
    // applicationShouldHandleReopen:hasVisibleWindows: (a second launch, the tray menu);
    // answers NO like the platform call.
    bool applicationShouldHandleReopen();
    // applicationWillBecomeActive:
    void applicationWillBecomeActive(bool mainWindowVisible);
    // applicationShouldTerminateAfterLastWindowClosed: answers NO: closing never quits.
    bool applicationShouldTerminateAfterLastWindowClosed();

    // restoreToForeground:
    void restoreToForeground();
    // transformIntoElement:
    void transformIntoElement();

    State state() const { return state_; }
    bool elementChangePending() const { return pendingElement_.has_value(); }

private:
    void cancelPendingElement();

    std::shared_ptr<ApplicationPresenter> presenter_;
    RunLoop& loop_;
    std::shared_ptr<UserDefaults> defaults_;
    State state_ = State::Launching;
    std::optional<RunLoop::TimerId> pendingElement_;
};

}  // namespace garvish
