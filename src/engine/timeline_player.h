#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/timeline.h"
#include "foundation/manual_run_loop.h"
#include "foundation/notification_center.h"
#include "foundation/result.h"
#include "input/hid_device.h"
#include "mapping/mapping.h"

namespace garvish {

class GXInputController;
class GXAutomaticMappingSwitch;
class PlayWorkspace;
class SimulatedFrameClock;

// A dry run of mappings without a pad: the real engine, its outputs and its timers on a
// simulated clock, fed the values of a timeline. The mappings make the list, the first in
// effect; simulation is on with another application in front. Frames come every 1000/60 ms
// from 0 while a continuous output runs, and timers at their exact times; at one time the
// timers and frames due come first, in the order they were set, then the timeline's step.
// What the outputs post goes to the output context the caller installed; the simulated time
// is nowMs() while they post.
class TimelinePlayer {
public:
    // `mappingInEffect` hears each change of the mapping in effect, with its name.
    TimelinePlayer(HIDDeviceRef device, std::vector<std::shared_ptr<GXMapping>> mappings,
                   std::function<void(const std::string& name)> mappingInEffect);
    ~TimelinePlayer();

    // Runs the steps to the end (an `end` step, else the last step); then the engine stops,
    // releasing what it holds. An input the device does not have is an error naming its line.
    Result<void> play(const std::vector<TimelineStep>& steps);

    std::int64_t nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(loop_.elapsed()).count();
    }

private:
    // The element an input step names, or an error naming its line.
    Result<const HIDElement*> elementNamed(const TimelineStep& step) const;

    ManualRunLoop loop_;
    NotificationCenter center_;
    HIDDeviceRef device_;
    SimulatedFrameClock* clock_ = nullptr;
    std::shared_ptr<PlayWorkspace> workspace_;
    std::shared_ptr<GXInputController> engine_;
    std::unique_ptr<GXAutomaticMappingSwitch> following_;
    Observation mappingChanged_;
    const GXMapping* shown_ = nullptr;
};

}  // namespace garvish
