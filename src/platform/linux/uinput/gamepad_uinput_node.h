#pragma once

#include <linux/uinput.h>

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/result.h"
#include "platform/linux/uinput/uinput_device.h"

namespace garvish {

// The published game pad's side of /dev/uinput: its events go in, the games' force-feedback
// requests come out. The kernel queues a request as an event (EV_FF to play, stop or set the
// gain; EV_UINPUT for an upload or erase, which the game's ioctl waits on until it is ended
// with an answer).
class GamepadUinputNode {
public:
    virtual ~GamepadUinputNode() = default;
    // What the run loop watches for requests; -1 when there is nothing to watch.
    virtual int fd() const = 0;
    // One write of the events; false when the kernel refused them.
    virtual bool writeEvents(std::span<const input_event> events) = 0;
    // The next queued request, false when there is none.
    virtual bool readEvent(input_event& event) = 0;
    // UI_BEGIN_FF_UPLOAD / UI_END_FF_UPLOAD: the effect of request `requestId` (and the one
    // it replaces), then the answer in `retval`. False when the kernel knows no such request.
    virtual bool beginUpload(std::uint32_t requestId, uinput_ff_upload& upload) = 0;
    virtual void endUpload(const uinput_ff_upload& upload) = 0;
    // UI_BEGIN_FF_ERASE / UI_END_FF_ERASE, the same for an erase.
    virtual bool beginErase(std::uint32_t requestId, uinput_ff_erase& erase) = 0;
    virtual void endErase(const uinput_ff_erase& erase) = 0;
};

// The node on the real /dev/uinput.
class LinuxGamepadUinputNode final : public GamepadUinputNode {
public:
    static Result<std::unique_ptr<LinuxGamepadUinputNode>> create(
        const UinputDeviceDescription& description, const char* node = "/dev/uinput");

    int fd() const override { return device_->fd(); }
    bool writeEvents(std::span<const input_event> events) override {
        return device_->emitAll(events);
    }
    bool readEvent(input_event& event) override;
    bool beginUpload(std::uint32_t requestId, uinput_ff_upload& upload) override;
    void endUpload(const uinput_ff_upload& upload) override;
    bool beginErase(std::uint32_t requestId, uinput_ff_erase& erase) override;
    void endErase(const uinput_ff_erase& erase) override;

private:
    explicit LinuxGamepadUinputNode(std::unique_ptr<UinputDevice> device)
        : device_(std::move(device)) {}
    std::unique_ptr<UinputDevice> device_;
};

}  // namespace garvish
