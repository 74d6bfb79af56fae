#pragma once

#include <memory>

#include "foundation/result.h"
#include "platform/event_poster.h"
#include "platform/linux/uinput/uinput_device.h"
#include "platform/linux/uinput/uinput_event_translator.h"

namespace garvish {

// Posts events through one uinput device, "Garvish Virtual Keyboard and Mouse": keys,
// buttons, relative pointer motion and wheels. It needs no display: the same events reach
// an X11 session, any Wayland compositor and the text console.
class UinputEventPoster final : public EventPoster {
public:
    // Creates the device. Answers the reason when /dev/uinput cannot be used.
    static Result<std::unique_ptr<UinputEventPoster>> create(const char* node = "/dev/uinput");

    void postKeyboardEvent(const KeyboardEvent& event) override;
    void postMouseEvent(const MouseEvent& event) override;
    void postScrollWheelEvent(const ScrollWheelEvent& event) override;
    bool buttonState(std::uint32_t button) const override;
    std::optional<Point> lastPostedLocation() const override;

private:
    explicit UinputEventPoster(std::unique_ptr<UinputDevice> device);
    void send(const std::vector<UinputEvent>& events);

    UinputEventTranslator translator_;
    std::unique_ptr<UinputDevice> device_;
};

}  // namespace garvish
