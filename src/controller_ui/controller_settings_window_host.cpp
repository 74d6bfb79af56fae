/*
 * Stands in for the controller's settings window until it is needed. Each setter records the value
 * and also forwards it if the window exists; madeWindow() builds the window once and replays the
 * record into it. Creation happens only after startHidden() has set started_, either through
 * bringToFront() or on the first connection.
 */
#include "controller_ui/controller_settings_window_host.h"

#include "driver/zuzoroz_oderez.h"
#include "qt/ask_until.h"

namespace garvish {

ControllerSettingsWindowHost::ControllerSettingsWindowHost(std::weak_ptr<ZuzorozOderez> frontEnd,
                                                           UserDefaults& defaults,
                                                           bool trayAvailable)
    : frontEnd_(std::move(frontEnd)), defaults_(defaults), trayAvailable_(trayAvailable) {}

ControllerSettingsWindowHost::~ControllerSettingsWindowHost() = default;

ControllerSettingsWindow& ControllerSettingsWindowHost::madeWindow() {
    if (window_) return *window_;
    window_ = std::make_unique<ControllerSettingsWindow>(frontEnd_, defaults_, trayAvailable_);
    window_->hide();
    // What the front end wrote so far; a connection it told of before is no first one.
    window_->setIdentifierTexts(vendorID_, productID_);
    // The window's setter blocks the box's signals, so this replay does not act on the front end
    // as a user's click would.
    for (const auto& [box, on] : checked_) window_->setCheckBoxState(box, on);
    // Goes through the window's own rule: a tray box recorded as enabled still stays off while no
    // tray is available.
    for (const auto& [box, enabled] : enabled_) window_->setCheckBoxEnabled(box, enabled);
    if (!statusText_.empty()) window_->setConnectionStatusText(statusText_);
    // Has to follow the status replay. The flag starts false in a new window, so replaying a
    // connected text neither opens it nor stores the opened-once key.
    window_->setOpensOnFirstConnection(started_ && !trayOnly_);
    if (windowMade_) windowMade_(window_.get());
    return *window_;
}

void ControllerSettingsWindowHost::setConnectionStatusText(const std::string& text) {
    // The first controller ever connected opens the window by itself: it is made for that.
    if (!window_ && started_ && !trayOnly_ &&
        ControllerSettingsWindow::isFirstConnection(text, defaults_))
        madeWindow();
    // A window made just above has not seen `text` yet. It gets it from the call below with its
    // opening flag already on, and that call brings it up and stores the key.
    statusText_ = text;
    if (window_) window_->setConnectionStatusText(text);
}

void ControllerSettingsWindowHost::setCheckBoxState(PanelCheckBox box, bool on) {
    checked_[box] = on;
    if (window_) window_->setCheckBoxState(box, on);
}

void ControllerSettingsWindowHost::setCheckBoxEnabled(PanelCheckBox box, bool enabled) {
    enabled_[box] = enabled;
    if (window_) window_->setCheckBoxEnabled(box, enabled);
}

void ControllerSettingsWindowHost::setIdentifierTexts(const std::string& vendorID,
                                                      const std::string& productID) {
    vendorID_ = vendorID;
    productID_ = productID;
    if (window_) window_->setIdentifierTexts(vendorID, productID);
}

std::string ControllerSettingsWindowHost::vendorIDText() const {
    // Once the window exists its field is the source, whatever it holds by then; vendorID_ follows
    // only setIdentifierTexts().
    return window_ ? window_->vendorIDText() : vendorID_;
}

std::string ControllerSettingsWindowHost::productIDText() const {
    return window_ ? window_->productIDText() : productID_;
}

void ControllerSettingsWindowHost::picturesChanged() {
    // An unmade window draws the front end's pictures as they are when it is made.
    if (window_) window_->picturesChanged();
}

void ControllerSettingsWindowHost::bringToFront() {
    if (!started_) return;
    madeWindow().bringToFront();
}

void ControllerSettingsWindowHost::startHidden(bool trayOnly) {
    started_ = true;
    trayOnly_ = trayOnly;
    if (window_) window_->startHidden(trayOnly);
}

void ControllerSettingsWindowHost::setTrayAvailable(bool available) {
    // Kept even without a window, because madeWindow() passes it to the constructor.
    trayAvailable_ = available;
    if (window_) window_->setTrayAvailable(available);
}

void ControllerSettingsWindowHost::waitForTray(std::function<bool()> trayShown) {
    askUntil(this, kTrayRetryMs, kTrayTries,
             std::move(trayShown), [this] {
                 // Comes before the front end's update: while the window believes there is no
                 // tray, it turns down any request to enable the tray boxes.
                 setTrayAvailable(true);
                 if (auto z = frontEnd_.lock()) z->updateButtonState();
             });
}

}  // namespace garvish
