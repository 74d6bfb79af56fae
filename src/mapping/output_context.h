#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/clock.h"
#include "platform/double_click_setting.h"
#include "platform/event_poster.h"
#include "platform/geometry.h"
#include "platform/pointer_screen.h"

namespace garvish {

// The system services that outputs act through: where they post events, where they read the
// pointer and the screen, which clock they count clicks with and where the double-click
// interval comes from. The process installs one (setOutputContext); tests install fakes.
class OutputContext {
public:
    OutputContext(std::shared_ptr<EventPoster> events, std::shared_ptr<PointerScreen> pointer,
                  std::shared_ptr<DoubleClickSetting> doubleClick,
                  const Clock& clock = SteadyClock::shared());

    EventPoster& events() const { return *events_; }
    PointerScreen& pointer() const { return *pointer_; }
    const Clock& clock() const { return *clock_; }

    // The desktop's double-click interval in seconds, read once for the life of this context
    // (one per process); a missing, zero or negative setting gives 1.0.
    double doubleClickInterval();

    // The pointer in the global space (origin bottom left, y up). When the desktop cannot be
    // asked, the place of the last posted mouse event stands in for it (or (0, 0)).
    Point mouseLocation() const;

    // The main screen's frame, or an empty frame when there is no screen to ask.
    Rect mainScreenFrame() const;

    // Whether mouse button `button` is down: held by the user or by a posted event.
    bool mouseButtonIsDown(std::uint32_t button) const;

private:
    std::shared_ptr<EventPoster> events_;
    std::shared_ptr<PointerScreen> pointer_;
    std::shared_ptr<DoubleClickSetting> doubleClick_;
    const Clock* clock_;
    std::optional<double> doubleClickInterval_;
};

// The installed context. Until one is installed, a context that drops events, knows no
// screen and uses the steady clock.
OutputContext& outputContext();
// Installs `context` and answers the previous one.
std::shared_ptr<OutputContext> setOutputContext(std::shared_ptr<OutputContext> context);

// Installs a context for the life of a scope (tests).
class ScopedOutputContext {
public:
    explicit ScopedOutputContext(std::shared_ptr<OutputContext> context)
        : previous_(setOutputContext(std::move(context))) {}
    ~ScopedOutputContext() { setOutputContext(previous_); }
    ScopedOutputContext(const ScopedOutputContext&) = delete;
    ScopedOutputContext& operator=(const ScopedOutputContext&) = delete;

private:
    std::shared_ptr<OutputContext> previous_;
};

}  // namespace garvish
