#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

    // Creates the virtual game pad (type 1, 3 pointers, 14 buttons, absolute), publishes it
    // through `publish` and becomes its delegate; reads the inversion settings and observes
    // the driver's notifications. Does not start the driver: call start().
    static std::shared_ptr<ZuzorozOderez> create(XboxOneController& controller,
                                                 NotificationCenter& notifications,
                                                 UserDefaults& defaults,
                                                 const BrindleDeviceFactory& publish);
    ~ZuzorozOderez() override;

    // Opens the controller, selects configuration 1 and alternate setting 1, posts the read
    // and writes the start-up sequence; then calls connected().
    void start();

    // Connection status, set by the driver's notifications and by start().
    void connected();
    void notConnected();
    void connecting();
    Status status() const { return status_; }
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

    // +1, or -1 for an inverted axis; read by the decoder for every report.
    std::int32_t leftX = 1, leftY = 1, rightX = 1, rightY = 1;

    XboxOneController& controller() const { return controller_; }

private:
    explicit ZuzorozOderez(XboxOneController& controller);

    XboxOneController& controller_;
    Status status_ = Status::NotConnected;
    bool inPacket_ = false;
    bool statePending_ = false;
    std::vector<std::uint8_t> pendingState_;
    Observation onRemoved_, onConnected_, onConnecting_;
};

// The application's front end, when one was created.
std::shared_ptr<ZuzorozOderez> sharedZuzorozOderez();

}  // namespace garvish
