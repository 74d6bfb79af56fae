/*
 * Switches the application between a foreground window and a tray-only element. Launch, reopening
 * and activation choose a state at once, while closing the last window hides everything and leaves
 * the change to a run loop timer. restoreToForeground and transformIntoElement also write the user
 * default that a later login start reads.
 */
#include "ui_logic/application_presentation.h"

namespace garvish {

ApplicationPresentation::ApplicationPresentation(std::shared_ptr<ApplicationPresenter> presenter,
                                                 RunLoop& loop,
                                                 std::shared_ptr<UserDefaults> defaults)
    : presenter_(std::move(presenter)), loop_(loop), defaults_(std::move(defaults)) {}

// The timer's callback captures `this`, so it must not outlive the object.
ApplicationPresentation::~ApplicationPresentation() { cancelPendingElement(); }

void ApplicationPresentation::applicationDidFinishLaunching(bool launchedAtLogin, bool trayOnly) {
    // Otherwise only a login start keeps the application in the tray; the user who starts
    // it by hand wants the window.
    if (trayOnly || (defaults_->boolForKey(kHiddenInStatusItemDefaultsKey) && launchedAtLogin)) {
        transformIntoElement();
        return;
    }
    // The stored default stays untouched here, so a start by hand does not by itself change what
    // the next login start does.
    state_ = State::Foreground;
    presenter_->showMainWindow();
}

bool ApplicationPresentation::applicationShouldHandleReopen() {
    restoreToForeground();
    return false;
}

void ApplicationPresentation::applicationWillBecomeActive(bool mainWindowVisible) {
    if (mainWindowVisible) restoreToForeground();
}

bool ApplicationPresentation::applicationShouldTerminateAfterLastWindowClosed() {
    presenter_->hideApplication();
    // Closing again within the delay restarts it; otherwise the first timer would keep running
    // with its id lost.
    cancelPendingElement();
    pendingElement_ = loop_.postDelayed(kElementDelay, [this] {
        // The timer has fired, so its id is dropped and elementChangePending() turns false.
        pendingElement_.reset();
        transformIntoElement();
    });
    return false;
}

void ApplicationPresentation::restoreToForeground() {
    presenter_->makeForegroundApplication();
    presenter_->activateApplication();
    presenter_->showMainWindow();
    // Without this, a close just before the reopen would still turn the application into an
    // element.
    cancelPendingElement();
    state_ = State::Foreground;
    (void)defaults_->setObjectForKey(kHiddenInStatusItemDefaultsKey, false);
}

void ApplicationPresentation::transformIntoElement() {
    presenter_->makeBackgroundElement();
    state_ = State::Element;
    (void)defaults_->setObjectForKey(kHiddenInStatusItemDefaultsKey, true);
}

void ApplicationPresentation::cancelPendingElement() {
    if (pendingElement_) loop_.cancel(*pendingElement_);
    pendingElement_.reset();
}

}  // namespace garvish
