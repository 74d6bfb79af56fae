/*
 * Sets up two uinput devices and sends them what the translator makes of posted events. Each post
 * method passes its event to the translator and the resulting list to send, which sorts the
 * entries by their target device. Button and location queries are answered from the translator's
 * own record, without asking the desktop.
 */
#include "platform/linux/uinput_event_poster.h"

#include <cmath>

namespace garvish {

namespace {

// Without a desktop to measure, the absolute range is a common screen size; it is scaled to
// the desktop whenever one can be asked.
constexpr std::int32_t kNominalWidth = 1920;
constexpr std::int32_t kNominalHeight = 1080;
constexpr double kLargestRange = 1 << 20;

}  // namespace

Result<std::unique_ptr<UinputEventPoster>> UinputEventPoster::create(
    std::shared_ptr<PointerScreen> screen, const char* node) {
    std::int32_t width = kNominalWidth, height = kNominalHeight;
    const auto desktop = screen->desktopFrame();
    // A frame is used when both sides lie between 1 and 1048576, which also keeps the rounding
    // within 32 bits; otherwise both nominal sizes stay. A side of 1919.6 becomes 1920.
    if (const Rect* frame = desktop ? &*desktop : nullptr;
        frame && frame->size.width >= 1 && frame->size.height >= 1 &&
        frame->size.width <= kLargestRange && frame->size.height <= kLargestRange) {
        width = static_cast<std::int32_t>(std::lround(frame->size.width));
        height = static_cast<std::int32_t>(std::lround(frame->size.height));
    }
    auto keyboardAndMouse = UinputDevice::create(keyboardAndMouseDescription(), node);
    if (!keyboardAndMouse) return keyboardAndMouse.error();
    auto pointer = UinputDevice::create(absolutePointerDescription(width, height), node);
    if (!pointer) return pointer.error();
    return std::unique_ptr<UinputEventPoster>(new UinputEventPoster(
        std::move(screen), width, height, std::move(*keyboardAndMouse), std::move(*pointer)));
}

// The ranges must be those the pointer device was created with, as the translator scales positions
// to them. The translator refers to the object screen_ owns, so screen_ has to stay declared
// before it.
UinputEventPoster::UinputEventPoster(std::shared_ptr<PointerScreen> screen, std::int32_t rangeWidth,
                                     std::int32_t rangeHeight,
                                     std::unique_ptr<UinputDevice> keyboardAndMouse,
                                     std::unique_ptr<UinputDevice> pointer)
    : screen_(std::move(screen)),
      translator_(*screen_, rangeWidth, rangeHeight),
      keyboardAndMouse_(std::move(keyboardAndMouse)),
      pointer_(std::move(pointer)) {}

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

// The order of the list is kept, because a SYN_REPORT closes the entries sent to its device before
// it.
void UinputEventPoster::send(const std::vector<UinputEvent>& events) {
    for (const auto& event : events) {
        UinputDevice& device =
            event.device == UinputTarget::Pointer ? *pointer_ : *keyboardAndMouse_;
        device.emit(event.type, event.code, event.value);
    }
}

}  // namespace garvish
