#pragma once

#include <memory>

#include "foundation/result.h"
#include "platform/event_poster.h"
#include "platform/linux/uinput_device.h"
#include "platform/linux/uinput_event_translator.h"
#include "platform/pointer_screen.h"

namespace garvish {

// Posts events through two uinput devices: "Garvish Virtual Keyboard and Mouse" for keys,
// buttons, relative motion and wheels, and "Garvish Virtual Pointer", an absolute pointer
// laid over the desktop, for placing the pointer exactly.
class UinputEventPoster final : public EventPoster {
public:
    // Creates both devices, the pointer's range covering the desktop as `screen` reports it
    // now (a nominal range when there is no desktop). Answers the reason when /dev/uinput
    // cannot be used.
    static Result<std::unique_ptr<UinputEventPoster>> create(std::shared_ptr<PointerScreen> screen,
                                                             const char* node = "/dev/uinput");

    void postKeyboardEvent(const KeyboardEvent& event) override;
    void postMouseEvent(const MouseEvent& event) override;
    void postScrollWheelEvent(const ScrollWheelEvent& event) override;
    bool buttonState(std::uint32_t button) const override;
    std::optional<Point> lastPostedLocation() const override;

private:
    UinputEventPoster(std::shared_ptr<PointerScreen> screen, std::int32_t rangeWidth,
                      std::int32_t rangeHeight, std::unique_ptr<UinputDevice> keyboardAndMouse,
                      std::unique_ptr<UinputDevice> pointer);
    void send(const std::vector<UinputEvent>& events);

    std::shared_ptr<PointerScreen> screen_;
    UinputEventTranslator translator_;
    std::unique_ptr<UinputDevice> keyboardAndMouse_;
    std::unique_ptr<UinputDevice> pointer_;
};

}  // namespace garvish
