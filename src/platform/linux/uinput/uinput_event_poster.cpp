/*
 * Posts keyboard, mouse and scroll events by passing them through a translator and writing the
 * result to one uinput device. The translator holds the state, so button and location queries are
 * answered from what was posted, not from the kernel.
 */
#include "platform/linux/uinput/uinput_event_poster.h"

namespace garvish {

Result<std::unique_ptr<UinputEventPoster>> UinputEventPoster::create(const char* node) {
    auto device = UinputDevice::create(keyboardAndMouseDescription(), node);
    if (!device) return device.error();
    return std::unique_ptr<UinputEventPoster>(new UinputEventPoster(std::move(*device)));
}

UinputEventPoster::UinputEventPoster(std::unique_ptr<UinputDevice> device)
    : device_(std::move(device)) {}

void UinputEventPoster::postKeyboardEvent(const KeyboardEvent& event) {
    send(translator_.keyboard(event));
}

void UinputEventPoster::postMouseEvent(const MouseEvent& event) { send(translator_.mouse(event)); }

void UinputEventPoster::postScrollWheelEvent(const ScrollWheelEvent& event) {
    send(translator_.scroll(event));
}

bool UinputEventPoster::buttonState(std::uint32_t button) const {
    return translator_.buttonState(button);
}

std::optional<Point> UinputEventPoster::lastPostedLocation() const {
    return translator_.lastPostedLocation();
}

// Each event is its own write; the SYN_REPORT the translator puts last makes them one report.
// Failures are dropped here because the device logs the first.
void UinputEventPoster::send(const std::vector<UinputEvent>& events) {
    for (const auto& event : events) device_->emit(event.type, event.code, event.value);
}

}  // namespace garvish
