#include "linux_app/game_pad_source.h"

#include "input/hid_classifier.h"
#include "platform/combined_hid_device_source.h"
#include "platform/linux/pads/hidraw_device_source.h"

namespace garvish {

GamePadSources makeGamePadSources(RunLoop& loop) {
    // A pad with a readable game-controller hidraw node is read there, as it always was, so
    // that its inputs keep their UIDs; its event node stays unused.
    auto eventNodes =
        std::make_shared<EvdevDeviceSource>(loop, [](std::span<const std::uint8_t> descriptor) {
            return isGameControllerDescriptor(descriptor);
        });
    return {std::make_shared<CombinedHIDDeviceSource>(std::vector<std::shared_ptr<HIDDeviceSource>>{
                std::make_shared<HidrawDeviceSource>(loop), eventNodes}),
            eventNodes};
}

}  // namespace garvish
