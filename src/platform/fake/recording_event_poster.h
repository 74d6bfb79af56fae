#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "platform/event_poster.h"

namespace garvish {

// Keeps every posted event, in order, for tests to read back. Buttons pressed by posted
// events count as held until released, as on a real desktop; tests may hold more.
class RecordingEventPoster final : public EventPoster {
public:
    using Event = std::variant<KeyboardEvent, MouseEvent, ScrollWheelEvent>;

    void postKeyboardEvent(const KeyboardEvent& event) override { events_.push_back(event); }
    void postMouseEvent(const MouseEvent& event) override {
        events_.push_back(event);
        lastLocation_ = event.location;
        if (isMouseDown(event.type)) posted_.insert(event.button);
        if (isMouseUp(event.type)) posted_.erase(event.button);
    }
    void postScrollWheelEvent(const ScrollWheelEvent& event) override { events_.push_back(event); }

    bool buttonState(std::uint32_t button) const override {
        return posted_.count(button) > 0 || held_.count(button) > 0;
    }
    std::optional<Point> lastPostedLocation() const override { return lastLocation_; }

    // A button held by the user, outside any posted event.
    void setHeld(std::uint32_t button, bool held) {
        if (held)
            held_.insert(button);
        else
            held_.erase(button);
    }

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }

    // The posted events of one kind, in order.
    template <class Kind>
    std::vector<Kind> eventsOf() const {
        std::vector<Kind> found;
        for (const Event& event : events_) {
            if (const Kind* e = std::get_if<Kind>(&event)) found.push_back(*e);
        }
        return found;
    }

private:
    std::vector<Event> events_;
    std::set<std::uint32_t> posted_;
    std::set<std::uint32_t> held_;
    std::optional<Point> lastLocation_;
};

}  // namespace garvish
