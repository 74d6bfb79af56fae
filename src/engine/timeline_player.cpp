/*
 * Runs the engine through a timeline on a loop whose time moves only when play() advances it. The
 * constructor hands that loop, a frame clock built on it, a workspace and a notification centre to
 * the engine, loads the mappings and adds the device. play() looks up every input, then for each
 * step moves the loop to the step's time and gives the engine a value or the workspace a new front
 * application. Changes of mapping come back through the notification centre to the caller's
 * callback.
 */
#include "engine/timeline_player.h"

#include "engine/automatic_mapping_switch.h"
#include "engine/gx_input_controller.h"
#include "input/hid_value.h"
#include "platform/frame_clock.h"

namespace garvish {

// Frames at every 1000/60 ms from 0, as timers of the simulated loop.
class SimulatedFrameClock final : public FrameClock {
public:
    explicit SimulatedFrameClock(ManualRunLoop& loop) : loop_(loop) {}
    void setFrameCallback(FrameCallback callback) override { callback_ = std::move(callback); }
    void start() override {
        // A second start() must not begin a second chain of timers, which would double the frames.
        if (running_) return;
        running_ = true;
        scheduleNext();
    }
    void stop() override {
        running_ = false;
        if (timer_) loop_.cancel(timer_);
        timer_ = 0;
    }
    bool isRunning() const override { return running_; }

private:
    // Worked out from k each time rather than by adding a rounded period, so rounding never builds
    // up: k = 1 gives 16'666'666 ns and k = 3 exactly 50'000'000.
    static std::int64_t frameTime(std::int64_t k) { return k * 1'000'000'000 / 60; }
    // The first frame time after now: k * 1000/60 ms, in whole nanoseconds.
    void scheduleNext() {
        const std::int64_t now = loop_.elapsed().count();
        // The division can land one frame early: at now = 16'666'666 it gives k = 0, and the loop
        // steps past frame 1, which is now itself, to frame 2 at 33'333'333. Otherwise the frame
        // just fired would be set again for the same moment.
        std::int64_t k = now * 60 / 1'000'000'000;
        while (frameTime(k) <= now) ++k;  // frame times are rounded down: step past now
        const std::chrono::nanoseconds at(frameTime(k));
        timer_ = loop_.postDelayed(at - loop_.elapsed(), [this] {
            // Cleared before the callback, so that a stop() inside it does not cancel a timer that
            // has already fired.
            timer_ = 0;
            if (!running_) return;
            if (callback_) callback_();
            // A callback that stops and restarts the clock has already set the next timer; a
            // nonzero timer_ shows that and prevents a second one.
            if (running_ && !timer_) scheduleNext();
        });
    }

    ManualRunLoop& loop_;
    FrameCallback callback_;
    bool running_ = false;
    RunLoop::TimerId timer_ = 0;
};

// The desktop of a dry run: one application in front, replaced by the timeline.
class PlayWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override { return front_; }
    std::vector<WindowDescription> onScreenWindows() override { return {}; }
    void setActivationHandler(ActivationHandler handler) override { handler_ = std::move(handler); }
    void bringToFront(const std::string& name) {
        RunningApplication app;
        // Each call gets a new process number, from 1001 up, even for a name that was in front
        // before.
        app.processIdentifier = ++lastProcess_;
        app.bundleIdentifier = name;
        app.localizedName = name;
        // Stored before the handler runs, so a handler that asks for the frontmost application
        // gets the new one.
        front_ = app;
        if (handler_) handler_(app);
    }

private:
    std::optional<RunningApplication> front_;
    ActivationHandler handler_;
    pid_t lastProcess_ = 1000;
};

TimelinePlayer::TimelinePlayer(HIDDeviceRef device,
                               std::vector<std::shared_ptr<GXMapping>> mappings,
                               std::function<void(const std::string& name)> mappingInEffect)
    : device_(std::move(device)), workspace_(std::make_shared<PlayWorkspace>()) {
    auto clock = std::make_unique<SimulatedFrameClock>(loop_);
    clock_ = clock.get();
    GXInputControllerServices services;
    services.frameClock = std::unique_ptr<FrameClock>(std::move(clock));
    services.center = &center_;
    services.workspace = workspace_;
    services.loop = &loop_;
    engine_ = GXInputController::create(std::move(services));

    GXMappingList& list = engine_->mappingList();
    for (const auto& mapping : mappings) list.addMapping(mapping);
    if (!mappings.empty()) {
        // Removed only after the given mappings are in, so index 0 is still the default entry and
        // the list does not run empty. With no mappings given, the default stays.
        list.removeMappingAtIndex(0);  // the list's own "(default)"
        list.activateMapping(mappings.front());
    }
    list.postLoadProcess();
    // Taken before the observer is registered, so the mapping that starts in effect is not
    // reported as a change.
    shown_ = engine_->currentMapping().get();
    mappingChanged_ = center_.observe<GXMappingChangedInfo>(
        kMappingChangedNotification, engine_.get(),
        [this, report = std::move(mappingInEffect)](const GXMappingChangedInfo& info) {
            // Compared by address: a notification about the mapping already shown is dropped. A
            // null mapping is remembered but not reported.
            if (info.mapping.get() == shown_) return;
            shown_ = info.mapping.get();
            if (report && info.mapping) report(info.mapping->name());
        });

    // From here on frontmostApplication() has an answer, before the mapping switch is built and
    // simulation begins.
    workspace_->bringToFront("another application");
    following_ = std::make_unique<GXAutomaticMappingSwitch>(engine_, workspace_, center_);
    engine_->setSimulatingEvents(true);
    engine_->HIDManagerDeviceAdded(engine_->HIDManager(), device_);
}

// The mapping switch was built on the engine and goes first; the engine then goes while the loop
// and the notification centre, which it was given as plain pointers, still exist.
TimelinePlayer::~TimelinePlayer() {
    following_.reset();
    engine_.reset();
}

Result<void> TimelinePlayer::play(const std::vector<TimelineStep>& steps) {
    // Every input is looked up before anything runs: a bad line stops the run before it starts.
    std::vector<const HIDElement*> elements;
    elements.reserve(steps.size());
    for (const TimelineStep& step : steps) {
        const HIDElement* element = nullptr;
        if (step.kind == TimelineStep::Kind::Input) {
            auto found = elementNamed(step);
            if (!found) return found.error();
            element = *found;
        }
        // Steps that are not inputs add a null, so elements[i] keeps belonging to steps[i].
        elements.push_back(element);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TimelineStep& step = steps[i];
        // The loop takes a distance, not a time: a step at 250 ms with the loop at 100 advances it
        // by 150, and a second step at 250 by 0. This relies on step times that never go back.
        loop_.advance(std::chrono::milliseconds(step.ms) - loop_.elapsed());
        // Tested after the advance, so timers due up to the end's time still run; steps after the
        // end are ignored.
        if (step.kind == TimelineStep::Kind::End) break;
        if (step.kind == TimelineStep::Kind::Application)
            workspace_->bringToFront(step.name);
        else
            engine_->HIDManagerValueChanged(engine_->HIDManager(),
                                            HIDValue{device_, elements[i], step.value});
    }
    // Stopping releases whatever is still held, at the end's time.
    engine_->setSimulatingEvents(false);
    return success();
}

// Goes from the step's name to the engine's own node, under the device's uid, "~" and the name,
// and from that node's cookie to the HID element. The device must already be known to the engine,
// which the constructor sees to. An unknown device, an unknown name, an element that is no GXInput
// and a cookie without an element all end as null and give the same error.
Result<const HIDElement*> TimelinePlayer::elementNamed(const TimelineStep& step) const {
    const std::shared_ptr<GXDevice> device = engine_->findDeviceByRef(device_);
    const auto node = device ? std::dynamic_pointer_cast<GXInput>(
                                   device->elementForUID(device->uid() + "~" + step.name))
                             : nullptr;
    const HIDElement* element = node ? device_->elementWithCookie(node->cookie()) : nullptr;
    if (!element)
        return Error::errorWithDomainCodeDescription(
            "Garvish", 0,
            "line " + std::to_string(step.line) + ": the device has no input \"" + step.name +
                "\" (the names are those of garvish-tool describe, after the device's part)");
    return element;
}

}  // namespace garvish
