/*
 * Builds the context the mapper's outputs work through, choosing the event poster by whether the
 * uinput device could be created and taking the pointer, screens and double-click time from X11
 * either way.
 */
#include "linux_app/linux_output_context.h"

#include "foundation/log.h"
#include "platform/linux/uinput/uinput_event_poster.h"
#include "platform/linux/x11/x11_double_click_setting.h"
#include "platform/linux/x11/x11_pointer_screen.h"

namespace garvish {

std::shared_ptr<OutputContext> makeLinuxOutputContext(const Clock& clock) {
    auto screen = std::make_shared<X11PointerScreen>();
    std::shared_ptr<EventPoster> events;
    auto poster = UinputEventPoster::create();
    if (!poster) {
        // The reason is logged here once, so the discarding poster is told not to warn again at
        // its first dropped event.
        logError(poster.error().localizedDescription);
        events = std::make_shared<DiscardingEventPoster>(/*warnOnFirstDrop=*/false);
    } else {
        events = std::move(*poster);
    }
    return std::make_shared<OutputContext>(std::move(events), std::move(screen),
                                           std::make_shared<X11DoubleClickSetting>(), clock);
}

}  // namespace garvish
