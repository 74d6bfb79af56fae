#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "controller_ui/controller_settings_window.h"
#include "driver/controller_panel.h"

namespace garvish {

class UserDefaults;
class ZuzorozOderez;

// What the front end writes into the controller's settings window, for a window that is made
// only when it is first shown: most starts never show it, and building it costs start-up
// time. Until then it keeps what the front end wrote and answers from that; the window it
// makes starts with all of it. A bringToFront during the start is no request of the user's:
// the start is hidden (startHidden), and the window stays unmade.
class ControllerSettingsWindowHost final : public QObject, public ControllerPanelView {
    Q_OBJECT
public:
    ControllerSettingsWindowHost(std::weak_ptr<ZuzorozOderez> frontEnd, UserDefaults& defaults,
                                 bool trayAvailable);
    ~ControllerSettingsWindowHost() override;

    void setConnectionStatusText(const std::string& text) override;
    void setCheckBoxState(PanelCheckBox box, bool on) override;
    void setCheckBoxEnabled(PanelCheckBox box, bool enabled) override;
    void setIdentifierTexts(const std::string& vendorID, const std::string& productID) override;
    std::string vendorIDText() const override;
    std::string productIDText() const override;
    void picturesChanged() override;
    void bringToFront() override;

    // The start is over: from now on the window opens when asked for, and by itself the
    // first time a controller connects unless the user keeps garvish in the tray.
    void startHidden(bool trayOnly);
    // At a login start the desktop's panel may come up after us: looks for the tray every
    // 2 s, 15 times, whether the window is made or not, and once `trayShown` says it is
    // there makes the tray options usable.
    void waitForTray(std::function<bool()> trayShown);
    static constexpr int kTrayRetryMs = 2000;
    static constexpr int kTrayTries = 15;

    // The window, once made; null before.
    ControllerSettingsWindow* window() const { return window_.get(); }
    bool isVisible() const { return window_ && window_->isVisible(); }
    // Told each time the window is made (alerts of the front end are shown over it).
    void setWindowMadeHandler(std::function<void(ControllerSettingsWindow*)> handler) {
        windowMade_ = std::move(handler);
    }

private:
    ControllerSettingsWindow& madeWindow();
    void setTrayAvailable(bool available);

    std::weak_ptr<ZuzorozOderez> frontEnd_;
    UserDefaults& defaults_;
    bool trayAvailable_;
    bool started_ = false;
    bool trayOnly_ = false;
    // What the front end wrote before the window was made.
    std::string statusText_;
    std::map<PanelCheckBox, bool> checked_;
    std::map<PanelCheckBox, bool> enabled_;
    std::string vendorID_;
    std::string productID_;
    std::function<void(ControllerSettingsWindow*)> windowMade_;
    std::unique_ptr<ControllerSettingsWindow> window_;
};

}  // namespace garvish
