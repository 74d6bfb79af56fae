// The front end's settings window, tray item and launch at login, without a window system:
// everything goes through the interfaces of controller_panel.h.
#include <cstdlib>
#include <string>

#include "driver/tray_settings.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/log.h"

namespace garvish {

namespace {
// These texts are compared as well as shown. statusText() spells the same words itself, so
// changing one here needs the same change there, or the tray title would depend on which path set
// it.
constexpr const char* kConnectedText = "CONNECTED";
constexpr const char* kConnectingText = "CONNECTING";
constexpr const char* kNotConnectedText = "NOT CONNECTED";
// Kept as text, with the 0x prefix, because the settings and the window's fields handle
// identifiers as strings; parseHex() accepts this form.
constexpr const char* kDefaultVendorText = "0x045e";
constexpr const char* kDefaultProductText = "0x02d1";
constexpr const char* kHelpPath = "/thirdParty.html";

// The identifier as the driver reads it: hexadecimal, with or without 0x; 0 when it does
// not parse.
unsigned long parseHex(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    // One stray character voids the whole text: "0x045e" gives 1118, but "045eh" gives 0. A text
    // that really says zero cannot be told from one that does not parse.
    return (end && *end == '\0') ? value : 0;
}
}  // namespace

// Without a tray item there is nothing to update; addMenuBarMenu() calls this again once there is
// one. A null image keeps the picture already shown.
void ZuzorozOderez::showStatus(StatusImage* image, const std::string& text) {
    if (!statusItem_) return;
    if (image) statusItem_->setImage(*image);
    // With two pads and the first connected, the title becomes "XBox One Controller CONNECTED (2
    // pads)"; with one pad or none the count is left out.
    std::string title = std::string(kProductString) + " " + text;
    // With several pads the tray tells how many; the window shows the first.
    if (connectedPads_ > 1) title += " (" + std::to_string(connectedPads_) + " pads)";
    statusItem_->setToolTip(title);
    statusItem_->setFirstItemTitle(title);
}

void ZuzorozOderez::setConnectedPads(std::size_t count) {
    if (count == connectedPads_) return;
    connectedPads_ = count;
    // Only the count in the title changes, so no image is passed.
    showStatus(nullptr, statusText());
}

bool ZuzorozOderez::isWindowsPad() const {
    const auto shared = sharedZuzorozOderez();
    // With no shared front end left, the answer is true for whichever pad asks.
    return !shared || shared.get() == this;
}

void ZuzorozOderez::notConnected() {
    // Both fields leave their earlier values, so the next connected() or connecting() gets past
    // its early return and announces itself again.
    status_ = Status::NotConnected;
    requestedStatusText_ = kNotConnectedText;
    StatusImage image = StatusImage::Disconnected;
    showStatus(&image, kNotConnectedText);
    // Another pad's going leaves the window's text alone.
    if (!isWindowsPad()) return;
    // Past the check above, the shared front end is either this one or absent; when absent, only
    // the status and the tray item change.
    if (auto shared = sharedZuzorozOderez()) {
        shared->connectionStatusText_ = kNotConnectedText;
        if (shared->services_.view)
            shared->services_.view->setConnectionStatusText(kNotConnectedText);
    }
}

void ZuzorozOderez::connected() {
    // Deferred updates run in order, so the last one requested is what the status shows:
    // asking again for the same text changes nothing.
    if (status_ == Status::Connected && requestedStatusText_ == kConnectedText) return;
    status_ = Status::Connected;
    requestedStatusText_ = kConnectedText;
    StatusImage image = StatusImage::Connected;
    showStatus(&image, kConnectedText);
    if (!isWindowsPad()) return;
    if (services_.loop) {
        // The task captures nothing and looks the front end up when it runs, so one destroyed in
        // the meantime is simply not found.
        services_.loop->postDelayed(std::chrono::nanoseconds(0), [] {
            if (auto shared = sharedZuzorozOderez()) shared->updateText();
        });
    } else {
        updateText();
    }
}

void ZuzorozOderez::connecting() {
    if (status_ == Status::Connecting && requestedStatusText_ == kConnectingText) return;
    status_ = Status::Connecting;
    requestedStatusText_ = kConnectingText;
    // No image is passed, so the tray keeps its last picture while the title already reads
    // "CONNECTING".
    showStatus(nullptr, kConnectingText);
    if (!isWindowsPad()) return;
    if (services_.loop) {
        services_.loop->postDelayed(std::chrono::nanoseconds(0), [] {
            if (auto shared = sharedZuzorozOderez()) shared->updateText2();
        });
    } else {
        updateText2();
    }
}

void ZuzorozOderez::updateText() {
    // Stored even without a window, because storeIdentifiersAndRelaunch() reads this text to
    // decide whether to ask the user first.
    connectionStatusText_ = kConnectedText;
    if (services_.view) services_.view->setConnectionStatusText(kConnectedText);
}

void ZuzorozOderez::updateText2() {
    connectionStatusText_ = kConnectingText;
    if (services_.view) services_.view->setConnectionStatusText(kConnectingText);
}

void ZuzorozOderez::awakeFromNib() {
    if (services_.view) services_.view->bringToFront();
    // The two identifiers are replaced as a pair, so a stored vendor is never combined with a
    // default product. A vendor of "0x1234" with an empty product ends as "0x045e" and "0x02d1".
    if (parseHex(defaults_->stringForKey("vendorID")) == 0 ||
        parseHex(defaults_->stringForKey("productID")) == 0) {
        defaults_->setObjectForKey("vendorID", kDefaultVendorText);
        defaults_->setObjectForKey("productID", kDefaultProductText);
    }
    if (services_.view)
        services_.view->setIdentifierTexts(defaults_->stringForKey("vendorID"),
                                           defaults_->stringForKey("productID"));
}

void ZuzorozOderez::updateButtonState() {
    ControllerPanelView* view = services_.view;
    const TraySettings tray(*defaults_);
    const bool menuBar = tray.trayItemShown();
    if (menuBar)
        addMenuBarMenu();
    else
        removeMenuBarMenu();
    // Without a window only the check boxes are skipped: the tray item above and the inversion
    // factors below still follow the settings.
    if (view) {
        view->setCheckBoxState(PanelCheckBox::MenuBarMenu, menuBar);
        view->setCheckBoxState(PanelCheckBox::LoginItems, isLaunchAtStartup());
        // Keeping the application in the tray needs the tray item: it stays on.
        const bool trayOnly = tray.trayOnlyChosen();
        view->setCheckBoxState(PanelCheckBox::HideDockIcon, trayOnly);
        // Must come after the MenuBarMenu box was set above, since it turns that box on and locks
        // it.
        if (trayOnly) hideDockIcon(1);
    }
    // Each row ties a setting to its check box and factor. The keys must match those that create()
    // reads and the invert methods store, or an inversion would be lost at the next start.
    struct Axis {
        const char* key;
        PanelCheckBox box;
        std::int32_t* factor;
    };
    for (const Axis& a : {Axis{"invertLeftX", PanelCheckBox::InvertLeftX, &leftX},
                          Axis{"invertLeftY", PanelCheckBox::InvertLeftY, &leftY},
                          Axis{"invertRightX", PanelCheckBox::InvertRightX, &rightX},
                          Axis{"invertRightY", PanelCheckBox::InvertRightY, &rightY}}) {
        const bool inverted = defaults_->boolForKey(a.key);
        if (view) view->setCheckBoxState(a.box, inverted);
        *a.factor = inverted ? -1 : 1;
    }
}

void ZuzorozOderez::invertAxis(const char* key, std::int32_t* factor, int state) {
    // Exactly 1 is on here; another state such as -1 turns the inversion off, whereas
    // toggleMenuBarMenu() and hideDockIcon() take any nonzero state as on.
    const bool on = state == 1;
    // Setting and factor change together, so the decoder uses the new direction from the next
    // report without a restart.
    defaults_->setObjectForKey(key, on);
    *factor = on ? -1 : 1;
}

void ZuzorozOderez::invertLeftX(int state) { invertAxis("invertLeftX", &leftX, state); }
void ZuzorozOderez::invertLeftY(int state) { invertAxis("invertLeftY", &leftY, state); }
void ZuzorozOderez::invertRightX(int state) { invertAxis("invertRightX", &rightX, state); }
void ZuzorozOderez::invertRightY(int state) { invertAxis("invertRightY", &rightY, state); }

void ZuzorozOderez::storeIdentifiersAndRelaunch(const std::string& vendorID,
                                                const std::string& productID) {
    defaults_->setObjectForKey("productID", productID);
    defaults_->setObjectForKey("vendorID", vendorID);
    // The question is asked only while the window's text reads connected and alerts can be shown;
    // otherwise the relaunch follows directly.
    if (connectionStatusText_ == kConnectedText && services_.alerts) {
        // The answer is compared with 0, the position of "Continue" in the button list, so the
        // order of the buttons matters.
        const Alert alert{
            "Disconnect Controllers before continuing",
            "Setting the Vendor ID and Product ID allows support for specific 3rd party "
            "controllers",
            {"Continue", "Cancel"}};
        // Only "Continue" relaunches; the values stay stored either way.
        if (services_.alerts->runModal(alert) != 0) return;
    }
    relaunch();
}

void ZuzorozOderez::set3rdParty() {
    if (!services_.view) return;
    // The texts are stored as typed, without parsing; awakeFromNib() puts the defaults in place of
    // a pair that does not parse.
    storeIdentifiersAndRelaunch(services_.view->vendorIDText(), services_.view->productIDText());
}

void ZuzorozOderez::reset3rdParty() {
    storeIdentifiersAndRelaunch(kDefaultVendorText, kDefaultProductText);
}

std::string ZuzorozOderez::thirdPartyHelpURL() const {
    // Trailing slashes are removed because kHelpPath brings its own: a base ending in "help//"
    // gives "help/thirdParty.html" at its end.
    std::string base = defaults_->stringForKey("thirdPartyHelpURL", services_.defaultHelpBaseURL);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + kHelpPath;
}

void ZuzorozOderez::thirdPartyHelp() {
    if (services_.application) services_.application->openURL(thirdPartyHelpURL());
}

// The pause leaves this process time to quit, and exec then replaces the shell with the program.
// For "/opt/garvish" with "--autostart" and "-v", the words after the script are "/opt/garvish"
// and "-v".
std::vector<std::string> ZuzorozOderez::relaunchCommand(const std::string& executable,
                                                        const std::vector<std::string>& arguments) {
    // "$0" and "$@" are the words after the script: the shell never reads them as code.
    std::vector<std::string> argv{"/bin/sh", "-c", "sleep 2; exec \"$0\" \"$@\"", executable};
    for (const std::string& a : arguments)
        // The new start is the user's, not a login launch.
        if (a != "--autostart") argv.push_back(a);
    return argv;
}

void ZuzorozOderez::relaunch() {
    ApplicationControl* app = services_.application;
    if (!app) return;
    // Launched before terminate() and detached, so that the waiting shell outlives this process.
    if (!app->launchDetached(relaunchCommand(app->executablePath(), app->arguments())))
        logError("Could not start the relaunch of garvish.");
    app->terminate();
}

void ZuzorozOderez::addMenuBarMenu() {
    // An existing item is kept, so repeated calls from updateButtonState() do not create a second
    // one.
    if (statusItem_ || !services_.statusBar) return;
    // This object owns the item, so a shared pointer in the click handler would form a cycle that
    // keeps both alive.
    std::weak_ptr<ZuzorozOderez> weak = weak_from_this();
    statusItem_ = services_.statusBar->createItem([weak] {
        if (auto me = weak.lock()) me->bringToFront();
    });
    // A tray shows no item without an image, and a screen reader cannot name an empty
    // menu item: the new item shows what is known at once.
    StatusImage image =
        status_ == Status::Connected ? StatusImage::Connected : StatusImage::Disconnected;
    // While connecting, the image is the disconnected one and only the text tells the difference.
    showStatus(&image, statusText());
}

// Later status changes find no item and showStatus() returns early; adding the item again takes
// its title from the current status and pad count.
void ZuzorozOderez::removeMenuBarMenu() { statusItem_.reset(); }

void ZuzorozOderez::toggleMenuBarMenu(int state) {
    if (state != 0) {
        addMenuBarMenu();
        TraySettings(*defaults_).setTrayItemShown(true);
    } else {
        removeMenuBarMenu();
        TraySettings(*defaults_).setTrayItemShown(false);
    }
}

void ZuzorozOderez::hideDockIcon(int state) {
    ControllerPanelView* view = services_.view;
    if (state != 0) {
        if (view) {
            view->setCheckBoxState(PanelCheckBox::MenuBarMenu, true);
            view->setCheckBoxEnabled(PanelCheckBox::MenuBarMenu, false);
        }
        TraySettings tray(*defaults_);
        if (!tray.trayItemChosen()) {
            tray.setTrayItemShown(true);
            addMenuBarMenu();
        }
    } else if (view) {
        // Turning the option off only unlocks the box; the tray item and its setting stay as they
        // are.
        view->setCheckBoxEnabled(PanelCheckBox::MenuBarMenu, true);
    }
}

void ZuzorozOderez::bringToFront() {
    if (services_.view) services_.view->bringToFront();
}

bool ZuzorozOderez::isLaunchAtStartup() const {
    return services_.loginItems && services_.loginItems->isLaunchAtStartup();
}

void ZuzorozOderez::toggleLaunchAtStartup() {
    if (!services_.loginItems) return;
    const Result<void> done = services_.loginItems->toggleLaunchAtStartup();
    if (!done && services_.alerts)
        services_.alerts->runModal({"Launch at login could not be changed",
                                    done.error().localizedDescription +
                                        ". Check that this folder can be written, then try again.",
                                    {"OK"}});
    // The check box shows what is, not what was asked for.
    if (services_.view)
        services_.view->setCheckBoxState(PanelCheckBox::LoginItems, isLaunchAtStartup());
}

// The passed state plays no part: the login items service does the switching, and the check box is
// then set from what it reports.
void ZuzorozOderez::toggleStartAtLogin(int /*state*/) { toggleLaunchAtStartup(); }

}  // namespace garvish
