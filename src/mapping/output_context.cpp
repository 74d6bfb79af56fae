#include "mapping/output_context.h"

#include <mutex>

namespace garvish {

namespace {

// Stands in for the desktop until a real one is installed: there is no screen to ask.
class NoDesktop final : public PointerScreen {
public:
    Result<Point> mouseLocation() override { return noDisplay(); }
    Result<Rect> mainScreenFrame() override { return noDisplay(); }
    Result<std::uint32_t> pressedMouseButtons() override { return noDisplay(); }

private:
    static Error noDisplay() {
        return Error::errorWithDomainCodeDescription("Garvish", 0, "no desktop is connected");
    }
};

class NoDoubleClickSetting final : public DoubleClickSetting {
public:
    std::optional<double> doubleClickSeconds() override { return std::nullopt; }
};

std::mutex gContextMutex;

// Answers the slot itself so that setOutputContext can replace its content; both callers hold
// gContextMutex.
std::shared_ptr<OutputContext>& installedContext() {
    static std::shared_ptr<OutputContext> context = std::make_shared<OutputContext>(
        std::make_shared<DiscardingEventPoster>(), std::make_shared<NoDesktop>(),
        std::make_shared<NoDoubleClickSetting>());
    return context;
}

}  // namespace

// The clock is kept as a plain pointer and must outlive the context.
OutputContext::OutputContext(std::shared_ptr<EventPoster> events,
                             std::shared_ptr<PointerScreen> pointer,
                             std::shared_ptr<DoubleClickSetting> doubleClick, const Clock& clock)
    : events_(std::move(events)),
      pointer_(std::move(pointer)),
      doubleClick_(std::move(doubleClick)),
      clock_(&clock) {}

double OutputContext::doubleClickInterval() {
    if (!doubleClickInterval_) {
        // The setting is read as a single-precision value, widened.
        const auto seconds = doubleClick_ ? doubleClick_->doubleClickSeconds() : std::nullopt;
        // Narrowing to float changes most fractions slightly: 0.5 stays exact, 0.3 becomes about
        // 0.3000000119.
        const double value = seconds ? static_cast<double>(static_cast<float>(*seconds)) : 0.0;
        doubleClickInterval_ = value > 0 ? value : 1.0;
    }
    return *doubleClickInterval_;
}

Point OutputContext::mouseLocation() const {
    const auto answer = pointer_->mouseLocation();
    if (answer) return *answer;
    // The last posted place is in the event space; turn it back into the global space with
    // the same screen height that placed it.
    const auto last = events_->lastPostedLocation();
    if (!last) return Point{};
    const double height = mainScreenFrame().size.height;
    // With a height of 1080, a posted y of 100 from the top becomes 980 from the bottom.
    return Point{last->x, height - last->y};
}

Rect OutputContext::mainScreenFrame() const {
    const auto answer = pointer_->mainScreenFrame();
    return answer.valueOr(Rect{});
}

bool OutputContext::mouseButtonIsDown(std::uint32_t button) const {
    if (events_->buttonState(button)) return true;
    const auto answer = pointer_->pressedMouseButtons();
    // The range test must come before the shift, as shifting a 32-bit value by 32 or more is
    // undefined. Button 1 tests the mask 2.
    return answer && button < 32 && (*answer & (1u << button)) != 0;
}

OutputContext& outputContext() {
    std::lock_guard lock(gContextMutex);
    // The lock ends on return, so the reference holds only as long as something still owns that
    // context.
    return *installedContext();
}

std::shared_ptr<OutputContext> setOutputContext(std::shared_ptr<OutputContext> context) {
    std::lock_guard lock(gContextMutex);
    auto previous = std::move(installedContext());
    // `context` must not be null, because outputContext() dereferences the slot unchecked.
    installedContext() = std::move(context);
    return previous;
}

}  // namespace garvish
