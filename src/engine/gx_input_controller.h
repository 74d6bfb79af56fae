#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gx_mapping_list.h"
#include "foundation/notification_center.h"
#include "foundation/result.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "input/gx_device.h"
#include "input/gx_hid_manager.h"
#include "mapping/mapping.h"
#include "mapping/output.h"
#include "mapping/output_engine.h"
#include "mapping/pointer_motion.h"
#include "platform/application_activity.h"
#include "platform/frame_clock.h"
#include "platform/geometry.h"
#include "platform/hid_device_source.h"
#include "platform/workspace.h"

namespace garvish {

class GXInputController;

// Notifications of the engine; the object is the engine.
inline constexpr const char* kEventSimulationStartedNotification = "Garvish.EventSimulationStarted";
inline constexpr const char* kEventSimulationStoppedNotification = "Garvish.EventSimulationStopped";

// What the engine tells the window that shows it. Every call arrives on the main loop.
class GXInputControllerDelegate {
public:
    virtual ~GXInputControllerDelegate() = default;
    virtual void inputControllerDidAddDevice(GXInputController& controller,
                                             const std::shared_ptr<GXDevice>& device) = 0;
    virtual void inputControllerDidRemoveDeviceAtIndex(GXInputController& controller,
                                                       std::int64_t index) = 0;
    // In show mode: the input or sub-input that a value selects.
    virtual void inputControllerDidInput(GXInputController& controller,
                                         const std::shared_ptr<GXInput>& node) = 0;
    virtual void inputControllerDidStartHID(GXInputController& controller) = 0;
    virtual void inputControllerDidStopHID(GXInputController& controller) = 0;
    virtual void inputControllerDidError(GXInputController& controller, const Error& error) = 0;
};

// The system services the engine works with.
struct GXInputControllerServices {
    std::shared_ptr<HIDDeviceSource> hidSource;  // none: no game pads at all
    // The frame timer, or why it could not be made; none: no continuous outputs.
    Result<std::unique_ptr<FrameClock>> frameClock = std::unique_ptr<FrameClock>();
    std::shared_ptr<ApplicationActivity> activity;
    std::shared_ptr<UserDefaults> defaults;
    // Where the application names of automatic switching come from; none: no window titles.
    std::shared_ptr<Workspace> workspace;
    NotificationCenter* center = &NotificationCenter::defaultCenter();
    // Where outputs' timers run (tap or hold); none: a hold never begins, only taps.
    RunLoop* loop = nullptr;
};

// The mapper's engine. It runs the HID manager while the application is active or event
// simulation is on, and routes every HID value: while simulating in the background it drives
// the outputs that the current mapping binds to the touched input, otherwise it only reports
// the touched input to the delegate. Continuous outputs are updated once per display frame.
// It holds the mapping list, whose current mapping it runs; mapping-switch outputs switch it.
//
// Outputs that are running are released whenever they lose their input: before the current
// mapping changes, when their device goes away, when the HID manager stops, and when the
// application comes to the front (its values are then only shown). Otherwise a key held at
// that moment would stay down with nothing left to release it.
//
// An engaged input keeps driving the output it engaged until it is released, whatever
// mapping is in effect by then: so the input that holds a layer ends it, whatever the
// layer's mapping binds to that input. When the mapping in effect changes, the outputs that
// inputs hold are released there and then (those holding layers excepted), and their inputs
// engage nothing until they have come back to rest: no key is pressed without a press.
class GXInputController final : public GXHIDManagerDelegate,
                                public GXOutputEngine,
                                public GXMappingListListener,
                                public std::enable_shared_from_this<GXInputController> {
public:
    // init.
    static std::shared_ptr<GXInputController> create(GXInputControllerServices services);
    ~GXInputController() override;
    GXInputController(const GXInputController&) = delete;
    GXInputController& operator=(const GXInputController&) = delete;

    std::shared_ptr<GXInputControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXInputControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // --- Dispatch and the frame loop ---

    void startHid();
    void stopHid();
    GXHIDManager& HIDManager() { return *hidManager_; }

    bool simulatingEvents() const { return simulatingEvents_; }
    void setSimulatingEvents(bool simulating);
    // The application left the front: stops the HID manager unless simulation is on.
    void stopHidIfDisabled();

    void HIDManagerDidStart(GXHIDManager& manager) override;
    void HIDManagerDidStop(GXHIDManager& manager) override;
    void HIDManagerDeviceAdded(GXHIDManager& manager, const HIDDeviceRef& device) override;
    void HIDManagerDeviceRemoved(GXHIDManager& manager, const HIDDeviceRef& device) override;
    void HIDManagerValueChanged(GXHIDManager& manager, const HIDValue& value) override;
    void HIDManagerDidError(GXHIDManager& manager, const Error& error) override;

    void runOutputForValue(const HIDValue& value);
    void showOutputForValue(const HIDValue& value);

    // Gives `device` the lowest index at which it equals no listed device, and appends it.
    void addDevice(const std::shared_ptr<GXDevice>& device);
    std::shared_ptr<GXDevice> findDeviceByRef(const HIDDeviceRef& device) const;
    const std::vector<std::shared_ptr<GXDevice>>& devices() const { return devices_; }
    std::shared_ptr<GXInputPathElement> elementForUID(std::string_view uid) const;

    // Adds a continuous output to the frame list unless an equal one is there, and starts
    // the frame clock.
    void addRunningOutput(const std::shared_ptr<GXOutput>& output) override;
    // One frame: refreshes mouseLoc, updates every continuous output, posts the pointer
    // motion they gathered, drops those that are done, and stops the clock when none is left.
    void updateContinuousOutputs();
    const std::vector<std::shared_ptr<GXOutput>>& continousOutputs() const {
        return continousOutputs_;
    }

    Point mouseLoc() const override { return mouseLoc_; }
    void setMouseLoc(Point location) override { mouseLoc_ = location; }
    void addPointerMotion(float dx, float dy) override { pointerMotion_.add(dx, dy); }

    // --- The mapping list ---

    GXMappingList& mappingList() { return *mappingList_; }
    const GXMappingList& mappingList() const { return *mappingList_; }
    const std::shared_ptr<GXMapping>& currentMapping() const {
        return mappingList_->currentMapping();
    }

    // A mapping-switch output fired: makes `mapping` current and manual.
    void activateMapping(const std::shared_ptr<GXMapping>& mapping) override;
    std::uint64_t pushLayer(const std::shared_ptr<GXMapping>& mapping) override;
    void popLayer(std::uint64_t layer) override;
    std::uint64_t startTimer(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancelTimer(std::uint64_t timer) override;

    void mappingListWillChange(const GXMappingListChange& change) override;
    void mappingListDidChange(const GXMappingListChange&) override {}

private:
    explicit GXInputController(GXInputControllerServices services);
    void start();

    void runOutputForNode(const GXInput& node);
    void applicationDidBecomeActive();
    void releaseAllOutputs();
    void releaseOutput(GXOutput& output);
    void releaseOutputsOfMapping(const GXMapping& mapping);
    void releaseOutputsOfDevice(const GXInputPathElement& node);
    // Releases what the engaged inputs hold, those holding layers too with `layersToo`, and
    // leaves the inputs waiting for rest.
    void releaseEngagedOutputs(bool layersToo);
    // Inputs that engaged `output` wait for rest instead (their binding changed).
    void latchEngagementsOf(const GXOutput& output);
    void stopFrameClock();

    // An input that engaged an output and is not yet back at rest; no output: it engages
    // nothing until it is.
    struct Engagement {
        const GXInput* input;
        std::shared_ptr<GXOutput> output;
    };

    GXInputControllerServices services_;
    std::unique_ptr<FrameClock> frameClock_;
    std::unique_ptr<GXHIDManager> hidManager_;
    std::unique_ptr<GXMappingList> mappingList_;
    std::vector<std::shared_ptr<GXOutput>> continousOutputs_;
    std::vector<std::shared_ptr<GXOutput>> frameSnapshot_;
    std::vector<std::shared_ptr<GXDevice>> devices_;
    std::vector<Engagement> engaged_;
    bool simulatingEvents_ = false;
    std::weak_ptr<GXInputControllerDelegate> delegate_;
    Point mouseLoc_;
    PointerMotion pointerMotion_;
    Observation didBecomeActive_;
    Observation didResignActive_;
};

}  // namespace garvish
