#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"
#include "input/gx_device.h"
#include "input/gx_hid_manager.h"
#include "mapping/mapping.h"
#include "mapping/output.h"
#include "mapping/output_engine.h"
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
// User information: kMappingListKey (std::vector<std::shared_ptr<GXMapping>>) and
// kMappingKey (std::shared_ptr<GXMapping>, the current mapping).
inline constexpr const char* kMappingListChangedNotification = "Garvish.MappingListChanged";
// User information: kMappingKey (the mapping now in effect) and kMappingIndexKey
// (std::uint64_t, its position, or kMappingNotFound as unsigned when it is not listed).
inline constexpr const char* kMappingChangedNotification = "Garvish.MappingChanged";
inline constexpr const char* kMappingListKey = "Garvish.MappingList";
inline constexpr const char* kMappingKey = "Garvish.Mapping";
inline constexpr const char* kMappingIndexKey = "Garvish.MappingIndex";

// Settings keys of the mapping list.
inline constexpr const char* kMappingsDefaultsKey = "mappings";
inline constexpr const char* kSelectedDefaultsKey = "selected";

// The position answered for a mapping that is not in the list.
inline constexpr std::int64_t kMappingNotFound = std::numeric_limits<std::int64_t>::max();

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
    // The frame timer; none when it could not be made, `frameClockError` saying why.
    std::unique_ptr<FrameClock> frameClock;
    std::optional<Error> frameClockError;
    std::shared_ptr<ApplicationActivity> activity;
    std::shared_ptr<UserDefaults> defaults;
    // Where the application names of automatic switching come from; none: no window titles.
    std::shared_ptr<Workspace> workspace;
    NotificationCenter* center = &NotificationCenter::defaultCenter();
};

// The mapper's engine. It runs the HID manager while the application is active or event
// simulation is on, and routes every HID value: while simulating in the background it drives
// the outputs that the current mapping binds to the touched input, otherwise it only reports
// the touched input to the delegate. Continuous outputs are updated once per display frame.
// It also keeps the ordered list of mappings, stores it in the settings and switches the
// current mapping, by hand, by mapping-switch outputs or by the application in front.
//
// Outputs that are running are released whenever they lose their input: before the current
// mapping changes, when their device goes away, when the HID manager stops, and when the
// application comes to the front (its values are then only shown). Otherwise a key held at
// that moment would stay down with nothing left to release it.
class GXInputController final : public GXHIDManagerDelegate,
                                public GXOutputEngine,
                                public std::enable_shared_from_this<GXInputController> {
public:
    // init. Also makes itself the engine of the installed output context.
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
    void addRunningOutput(const std::shared_ptr<GXOutput>& output);
    // One frame: refreshes mouseLoc, updates every continuous output, drops those that are
    // done, and stops the clock when none is left.
    void updateContinuousOutputs();
    const std::vector<std::shared_ptr<GXOutput>>& continousOutputs() const {
        return continousOutputs_;
    }

    Point mouseLoc() const override { return mouseLoc_; }
    void setMouseLoc(Point location) override { mouseLoc_ = location; }

    // --- The mapping list ---

    const std::vector<std::shared_ptr<GXMapping>>& mappings() const { return mappings_; }
    const std::shared_ptr<GXMapping>& currentMapping() const { return currentMapping_; }
    const std::shared_ptr<GXMapping>& manualMapping() const { return manualMapping_; }

    // The first mapping named exactly `name`, or none.
    std::shared_ptr<GXMapping> mappingForKey(std::string_view name) const;
    // The position of that very mapping, or kMappingNotFound.
    std::int64_t indexOfMapping(const GXMapping* mapping) const;

    // Makes `mapping` (none: the manual mapping) current and manual; nothing if current.
    void activateMapping(const std::shared_ptr<GXMapping>& mapping) override;
    // Makes `mapping` current and announces it, even when it already was.
    void activateMappingForcibly(const std::shared_ptr<GXMapping>& mapping);
    // Chooses the mapping for the application that came to the front.
    void activateMappingForProcess(const RunningApplication& application);

    void addMapping(const std::shared_ptr<GXMapping>& mapping);
    void insertMappingAtIndex(const std::shared_ptr<GXMapping>& mapping, std::int64_t index);
    void removeMappingAtIndex(std::int64_t index);
    void moveMoveMappingFromIndex(std::int64_t from, std::int64_t to);
    void renameMappingTo(const std::shared_ptr<GXMapping>& mapping, std::string name);
    void mergeMappingIntoMapping(const std::shared_ptr<GXMapping>& source,
                                 const std::shared_ptr<GXMapping>& target);

    void save();
    void load();
    void postLoadProcess();
    void mappingsSet();
    void mappingsChanged();

private:
    explicit GXInputController(GXInputControllerServices services);
    void start();

    void runOutputForNode(const GXInput& node);
    void applicationDidBecomeActive();
    void releaseAllOutputs();
    void releaseOutput(GXOutput& output);
    void releaseOutputsOfMapping(const GXMapping& mapping);
    void releaseOutputsOfDevice(const GXInputPathElement& node);
    void stopFrameClock();

    GXInputControllerServices services_;
    std::unique_ptr<GXHIDManager> hidManager_;
    std::vector<std::shared_ptr<GXOutput>> continousOutputs_;
    std::vector<std::shared_ptr<GXOutput>> frameSnapshot_;
    std::vector<std::shared_ptr<GXDevice>> devices_;
    std::vector<std::shared_ptr<GXMapping>> mappings_;
    std::shared_ptr<GXMapping> manualMapping_;
    std::shared_ptr<GXMapping> currentMapping_;
    bool simulatingEvents_ = false;
    std::weak_ptr<GXInputControllerDelegate> delegate_;
    Point mouseLoc_;
    Observation didBecomeActive_;
    Observation didResignActive_;
};

}  // namespace garvish
