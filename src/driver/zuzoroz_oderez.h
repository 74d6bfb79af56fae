#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "driver/controller_panel.h"
#include "driver/rumble_effects.h"
#include "driver/vhid_device.h"
#include "driver/xbox_one_controller.h"
#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"
#include "platform/virtual_gamepad.h"

namespace garvish {

// One picture of the controller panel: shown while its input is engaged.
struct ControllerPicture {
    bool hidden = true;
};

// The driver's front end: owns the virtual game pad and its published device, holds what
// the panel shows (connection status, the live pictures) and the axis inversion factors,
// and runs the driver's start-up. Plain C++; a window can show its state.
class ZuzorozOderez final : public VHIDDeviceDelegate,
                            public std::enable_shared_from_this<ZuzorozOderez> {
public:
    enum class Status { NotConnected, Connecting, Connected };

    static inline constexpr const char* kProductString = "XBox One Controller";
    // The 14 buttons of the input report and the guide button (index 14).
    static inline constexpr int kGamepadButtons = 15;

    // Creates the virtual game pad (type 1, 3 pointers, 15 buttons, absolute) and becomes its
    // delegate; reads the inversion settings and observes the driver's notifications. The
    // pad is published through `publish` only while a controller is there (see
    // publishGamepad). Does not start the driver: call start().
    // A controller has one front end: while it lives, a second creation for the same
    // controller answers none. The first one alive is the shared one.
    // With a run loop among `services`, the first start is recorded and the panel refresh
    // (updateButtonState) is scheduled for the loop's next pass.
    static std::shared_ptr<ZuzorozOderez> create(XboxOneController& controller,
                                                 NotificationCenter& notifications,
                                                 UserDefaults& defaults,
                                                 const BrindleDeviceFactory& publish,
                                                 ControllerPanelServices services = {});
    ~ZuzorozOderez() override;

    // Opens the controller, selects configuration 1 and alternate setting 1, posts the read
    // and writes the start-up sequence; then publishes the virtual game pad and calls
    // connected().
    void start();

    // The published game pad lives while the controller does, as a kernel driver's input
    // device would: publishGamepad() when the controller has started (no second one while
    // it is published), withdrawGamepad() when it goes. Withdrawing releases every input of
    // the pad and hides the pictures, so that nothing stays held and the next publication
    // starts at rest; clients see the device go away and release what they held. The
    // games' rumble effects go with the pad (the stop packet, when one was playing).
    void publishGamepad();
    void withdrawGamepad();

    // From now on the games' rumble effects on the published pad play on the controller,
    // timed on `loop`; without it the pad refuses them.
    void enableRumble(RunLoop& loop);

    // Connection status, set by the driver's notifications and by start().
    void connected();
    void notConnected();
    void connecting();
    Status status() const { return status_; }
    // How many pads the driver has now; the tray item tells it when there are several.
    void setConnectedPads(std::size_t count);
    std::string statusText() const;

    // Every state reaches the published device; between beginPacket() and endPacket() only
    // the last one does, once, when the packet's handling ends, so that a packet that
    // changes several inputs gives the system one report and no half-updated state.
    void VHIDDeviceStateChanged(VHIDDevice& device,
                                const std::vector<std::uint8_t>& state) override;
    void beginPacket();
    void endPacket();

    std::shared_ptr<VHIDDevice> m_VHID;
    std::unique_ptr<BrindleDevice> m_Brindle;

    ControllerPicture aButton, bButton, xButton, yButton;
    ControllerPicture dupButton, ddownButton, dleftButton, drightButton;
    ControllerPicture guideButton, menuButton, leftStickButton, rightStickButton;
    ControllerPicture leftTriggerButton, rightTriggerButton, leftScopeButton, rightScopeButton;
    ControllerPicture leftStick, rightStick;
    // The guide (Xbox) button, from the system packet.
    ControllerPicture xboxButton;

    // +1, or -1 for an inverted axis; read by the decoder for every report.
    std::int32_t leftX = 1, leftY = 1, rightX = 1, rightY = 1;

    XboxOneController& controller() const { return controller_; }

    // --- The settings window (zuzoroz_oderez_panel.cpp) ---
    // The window, once it exists (it is created after the front end). None detaches it.
    void setView(ControllerPanelView* view) { services_.view = view; }
    ControllerPanelView* view() const { return services_.view; }
    // After the window is loaded: front, default identifiers stored and shown.
    void awakeFromNib();
    // The deferred status texts ("CONNECTED", "CONNECTING").
    void updateText();
    void updateText2();
    // What the status text field reads now.
    const std::string& connectionStatusText() const { return connectionStatusText_; }
    // Check boxes and inversion factors from the stored settings; the tray item follows.
    void updateButtonState();
    // Actions; `state` is the sending check box's state (1 is on).
    void invertLeftX(int state);
    void invertLeftY(int state);
    void invertRightX(int state);
    void invertRightY(int state);
    void set3rdParty();
    void reset3rdParty();
    void thirdPartyHelp();
    // The help page's full address: the "thirdPartyHelpURL" setting, else the default base.
    std::string thirdPartyHelpURL() const;
    // Waits 2 s in a shell of its own, then starts this program again; then quits.
    void relaunch();
    // The relaunching process's argv: the program and its arguments stay separate words,
    // never part of the shell's text.
    static std::vector<std::string> relaunchCommand(const std::string& executable,
                                                    const std::vector<std::string>& arguments);

    // --- The tray item and launch at login ---
    void addMenuBarMenu();
    void removeMenuBarMenu();
    StatusItem* statusItem() const { return statusItem_.get(); }
    void toggleMenuBarMenu(int state);
    void hideDockIcon(int state);
    void bringToFront();
    bool isLaunchAtStartup() const;
    void toggleLaunchAtStartup();
    void toggleStartAtLogin(int state);

private:
    explicit ZuzorozOderez(XboxOneController& controller);

    void invertAxis(const char* key, std::int32_t* factor, int state);
    void storeIdentifiersAndRelaunch(const std::string& vendorID, const std::string& productID);
    void showStatus(StatusImage* image, const std::string& text);
    // Whether this is the front end the windows show (the shared one), or none is.
    bool isWindowsPad() const;
    // Nothing pressed, sticks centred, triggers released: the state the pad is published in.
    void putGamepadAtRest();
    // The virtual game pad for the controller's model, at rest, with this as its delegate.
    void buildGamepad();

    XboxOneController& controller_;
    BrindleDeviceFactory publish_;
    UserDefaults* defaults_ = nullptr;
    ControllerPanelServices services_;
    std::unique_ptr<StatusItem> statusItem_;
    std::string connectionStatusText_ = "NOT CONNECTED";
    // The text the status shows once the deferred updates have run: every input report
    // announces "connected", and only a change needs an update.
    std::string requestedStatusText_ = "NOT CONNECTED";
    std::size_t connectedPads_ = 0;
    Status status_ = Status::NotConnected;
    // The published pad's rumble effects, played as rumble packets (see enableRumble).
    std::unique_ptr<RumbleEffects> rumble_;
    Observation onRemoved_, onConnected_, onConnecting_;
    // The model features the virtual pad was made for.
    std::pair<std::uint8_t, PaddleLayout> gamepadFeatures_{};
};

// The application's front end, when one was created.
std::shared_ptr<ZuzorozOderez> sharedZuzorozOderez();

}  // namespace garvish
