#pragma once

#include "foundation/result.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/run_loop.h"

namespace garvish {

// What the driver's front end needs of a window system, as small interfaces: the settings
// window, the tray item, login items, alerts and the application itself. The Qt layer
// implements them; tests use recording doubles. All of them are used on the main thread.

// The check boxes of the settings window.
enum class PanelCheckBox {
    InvertLeftX,
    InvertLeftY,
    InvertRightX,
    InvertRightY,
    MenuBarMenu,
    LoginItems,
    // Keep running in the tray with no window (the tray item then cannot be switched off).
    HideDockIcon,
};

// The settings window: the fields the front end writes and reads.
class ControllerPanelView {
public:
    virtual ~ControllerPanelView() = default;
    virtual void setConnectionStatusText(const std::string& text) = 0;
    virtual void setCheckBoxState(PanelCheckBox box, bool on) = 0;
    virtual void setCheckBoxEnabled(PanelCheckBox box, bool enabled) = 0;
    virtual void setIdentifierTexts(const std::string& vendorID, const std::string& productID) = 0;
    virtual std::string vendorIDText() const = 0;
    virtual std::string productIDText() const = 0;
    // Some picture was shown or hidden: redraw at the next frame (many calls, one redraw).
    virtual void picturesChanged() = 0;
    // Activates the application and brings the window to the front as the key window.
    virtual void bringToFront() = 0;
};

enum class StatusImage { Connected, Disconnected };

// One tray item with its menu: a first item showing the connection text, then "Settings...".
// Destroying it takes it off the tray.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual void setImage(StatusImage image) = 0;
    virtual void setToolTip(const std::string& text) = 0;
    virtual void setFirstItemTitle(const std::string& title) = 0;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    // Whether the desktop shows tray items at all.
    virtual bool isAvailable() const = 0;
    // A fresh item and menu; choosing "Settings..." calls `settings`.
    virtual std::unique_ptr<StatusItem> createItem(std::function<void()> settings) = 0;
};

class LoginItems {
public:
    virtual ~LoginItems() = default;
    virtual bool isLaunchAtStartup() const = 0;
    // Adds the application when it is not there, removes it otherwise; answers why not
    // when it could not.
    virtual Result<void> toggleLaunchAtStartup() = 0;
};

// A modal alert. runModal answers the index of the chosen button, or -1 when the alert was
// dismissed without one.
struct Alert {
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons;  // the first is the default
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual int runModal(const Alert& alert) = 0;
};

// The running application: how it was started, starting another process, quitting, and
// opening an address in the user's browser.
class ApplicationControl {
public:
    virtual ~ApplicationControl() = default;
    virtual std::string executablePath() const = 0;
    virtual std::vector<std::string> arguments() const = 0;
    // Starts `argv` (argv[0] is the program) as a process of its own; answers false when it
    // could not be started.
    virtual bool launchDetached(const std::vector<std::string>& argv) = 0;
    virtual void terminate() = 0;
    virtual void openURL(const std::string& url) = 0;
};

// Everything the front end uses beyond the driver; any may be absent (headless, tests).
struct ControllerPanelServices {
    RunLoop* loop = nullptr;
    ControllerPanelView* view = nullptr;
    StatusBar* statusBar = nullptr;
    LoginItems* loginItems = nullptr;
    AlertPresenter* alerts = nullptr;
    ApplicationControl* application = nullptr;
    // Where the help page for other makers' pads lives when the setting is not set.
    std::string defaultHelpBaseURL;
};

}  // namespace garvish
