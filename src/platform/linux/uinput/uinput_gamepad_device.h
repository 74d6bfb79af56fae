#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "foundation/run_loop.h"
#include "platform/linux/uinput/gamepad_event_encoder.h"
#include "platform/linux/uinput/gamepad_uinput_node.h"
#include "platform/linux/uinput/uinput_device_description.h"
#include "platform/virtual_gamepad.h"

namespace garvish {

// The published game pad on /dev/uinput: the input reports become the events hid-input
// would make of them (GamepadEventEncoder), one write per report; the pad offers rumble
// (FF_RUMBLE with FF_GAIN, kVirtualGamepadEffects effects), and the games' requests, read
// on the run loop, go to the force-feedback handler:
//   EV_UINPUT UI_FF_UPLOAD  ──> uploadEffect(id, effect), its answer back to the game
//   EV_UINPUT UI_FF_ERASE   ──> eraseEffect(id)   (also for every effect of a game that
//                                                  closes the node: the kernel erases them)
//   EV_FF id, count         ──> playEffect(id, count)   (0 stops)
//   EV_FF FF_GAIN, gain     ──> setEffectGain(gain)
// Without a handler, uploads are refused. Destroyed with the object.
class UinputGamepadDevice final : public BrindleDevice {
public:
    // The pad's device: the encoder's codes and ranges under `productString`, with the
    // virtual game pad's bus and identifiers. Its axes start where the input report
    // `initialState` puts them (a trigger released at its minimum), so that a game that
    // opens the pad before its first report reads it at rest, not half pressed.
    static UinputDeviceDescription description(const GamepadEventEncoder& encoder,
                                               const std::string& productString,
                                               std::span<const std::uint8_t> initialState);

    // On the real /dev/uinput.
    static Result<std::unique_ptr<UinputGamepadDevice>> create(
        RunLoop& loop, const std::vector<std::uint8_t>& descriptor,
        const std::string& productString, const std::vector<std::uint8_t>& initialState);

    // Over any node (a fake in tests); requests are read whenever its fd is readable.
    UinputGamepadDevice(RunLoop& loop, GamepadEventEncoder encoder,
                        std::unique_ptr<GamepadUinputNode> node);
    ~UinputGamepadDevice() override;
    UinputGamepadDevice(const UinputGamepadDevice&) = delete;
    UinputGamepadDevice& operator=(const UinputGamepadDevice&) = delete;

    void updateHIDState(const std::vector<std::uint8_t>& report) override;
    void setForceFeedback(GamepadForceFeedback* handler) override { handler_ = handler; }

    // Answers every queued request.
    void readRequests();

    // A factory that says in one line on standard error why the pad could not be made
    // (and, for missing rights, how to get them).
    static BrindleDeviceFactory factory(RunLoop& loop);

private:
    void upload(std::uint32_t requestId);
    void erase(std::uint32_t requestId);

    RunLoop& loop_;
    GamepadEventEncoder encoder_;
    std::unique_ptr<GamepadUinputNode> node_;
    GamepadForceFeedback* handler_ = nullptr;
    RunLoop::WatchId watch_ = 0;
    bool watching_ = false;
    bool reportedWriteError_ = false;
};

}  // namespace garvish
