#include "engine/gx_input_controller.h"

#include <algorithm>

#include "foundation/log.h"
#include "mapping/output_context.h"

namespace garvish {

namespace {

// Joysticks, game pads and multi-axis controllers of the Generic Desktop page.
HIDMatchingCriteria gamepadCriteria() {
    return {{{"DeviceUsagePage", 1}, {"DeviceUsage", 4}},
            {{"DeviceUsagePage", 1}, {"DeviceUsage", 5}},
            {{"DeviceUsagePage", 1}, {"DeviceUsage", 8}}};
}

// Stands in when the engine is given no HID source: there are simply no game pads.
class NoHIDDevices final : public HIDDeviceSource {
public:
    Result<void> open(HIDDeviceSourceListener&) override { return success(); }
    void close() override {}
    void startReports(std::uint64_t) override {}
    void release(std::uint64_t) override {}
};

}  // namespace

std::shared_ptr<GXInputController> GXInputController::create(GXInputControllerServices services) {
    std::shared_ptr<GXInputController> controller(new GXInputController(std::move(services)));
    controller->start();
    return controller;
}

GXInputController::GXInputController(GXInputControllerServices services)
    : services_(std::move(services)) {
    if (services_.frameClock) frameClock_ = std::move(*services_.frameClock);
    if (!services_.hidSource) services_.hidSource = std::make_shared<NoHIDDevices>();
    if (!services_.activity) services_.activity = std::make_shared<HeadlessApplicationActivity>();
    if (!services_.defaults) services_.defaults = std::make_shared<MemoryUserDefaults>();
    if (!services_.center) services_.center = &NotificationCenter::defaultCenter();
}

void GXInputController::start() {
    devices_.reserve(16);
    engaged_.reserve(64);
    continousOutputs_.reserve(32);
    frameSnapshot_.reserve(32);

    if (frameClock_) {
        std::weak_ptr<GXInputController> weak = weak_from_this();
        frameClock_->setFrameCallback([weak] {
            if (auto self = weak.lock()) self->updateContinuousOutputs();
        });
    } else {
        const Error error = services_.frameClock ? Error::errorWithDomainCodeDescription(
                                                       "NSCocoaErrorDomain", 0, "no frame clock")
                                                 : services_.frameClock.error();
        // Nobody is usually listening yet; the log keeps the reason.
        if (auto delegate = delegate_.lock()) delegate->inputControllerDidError(*this, error);
        logf(LogLevel::Error, "DisplayLink failed creation with error: %s",
             error.localizedDescription.c_str());
    }

    hidManager_ =
        std::make_unique<GXHIDManager>(services_.hidSource, gamepadCriteria(), weak_from_this());

    mappingList_ = std::make_unique<GXMappingList>(services_.defaults, *services_.center,
                                                   services_.workspace, this);
    mappingList_->addListener(std::weak_ptr<GXMappingListListener>(weak_from_this()));

    std::weak_ptr<GXInputController> weak = weak_from_this();
    didResignActive_ = services_.center->addObserver(kApplicationDidResignActiveNotification,
                                                     nullptr, [weak](const Notification&) {
                                                         if (auto self = weak.lock())
                                                             self->stopHidIfDisabled();
                                                     });
    didBecomeActive_ = services_.center->addObserver(kApplicationDidBecomeActiveNotification,
                                                     nullptr, [weak](const Notification&) {
                                                         if (auto self = weak.lock())
                                                             self->applicationDidBecomeActive();
                                                     });
}

GXInputController::~GXInputController() {
    didBecomeActive_.reset();
    didResignActive_.reset();
    // What is held now would stay held after the engine is gone.
    releaseAllOutputs();
    if (frameClock_) {
        frameClock_->stop();
        frameClock_->setFrameCallback(nullptr);
    }
    // The manager must not call back into a half-destroyed engine.
    if (hidManager_) hidManager_->setDelegate({});
    hidManager_.reset();
}

// --- HID manager ---

void GXInputController::startHid() { hidManager_->start(); }

void GXInputController::stopHid() { hidManager_->stop(); }

void GXInputController::setSimulatingEvents(bool simulating) {
    if (simulating == simulatingEvents_) return;
    simulatingEvents_ = simulating;
    services_.center->post(
        simulating ? kEventSimulationStartedNotification : kEventSimulationStoppedNotification,
        this);
    if (simulating || services_.activity->isActive())
        startHid();
    else
        stopHid();
}

void GXInputController::applicationDidBecomeActive() {
    // From now on values are only shown, so nothing would release what is held.
    releaseAllOutputs();
    startHid();
}

void GXInputController::stopHidIfDisabled() {
    if (!simulatingEvents_) stopHid();
}

void GXInputController::HIDManagerDidStart(GXHIDManager&) {
    if (auto delegate = delegate_.lock()) delegate->inputControllerDidStartHID(*this);
}

void GXInputController::HIDManagerDidStop(GXHIDManager&) {
    // No input is left to release what is held now.
    releaseAllOutputs();
    engaged_.clear();
    devices_.clear();
    stopFrameClock();
    if (auto delegate = delegate_.lock()) delegate->inputControllerDidStopHID(*this);
}

void GXInputController::HIDManagerDidError(GXHIDManager&, const Error& error) {
    if (auto delegate = delegate_.lock()) delegate->inputControllerDidError(*this, error);
    setSimulatingEvents(false);
    stopFrameClock();
}

void GXInputController::HIDManagerDeviceAdded(GXHIDManager&, const HIDDeviceRef& device) {
    auto gxDevice = GXDevice::create(device);
    addDevice(gxDevice);
    if (auto delegate = delegate_.lock()) delegate->inputControllerDidAddDevice(*this, gxDevice);
}

void GXInputController::HIDManagerDeviceRemoved(GXHIDManager&, const HIDDeviceRef& device) {
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [&](const auto& listed) { return listed->device() == device; });
    if (it == devices_.end()) return;
    const std::shared_ptr<GXDevice> removed = *it;
    const auto index = static_cast<std::int64_t>(it - devices_.begin());
    releaseOutputsOfDevice(*removed);
    devices_.erase(it);
    if (auto delegate = delegate_.lock())
        delegate->inputControllerDidRemoveDeviceAtIndex(*this, index);
}

// --- Values ---

void GXInputController::HIDManagerValueChanged(GXHIDManager&, const HIDValue& value) {
    if (simulatingEvents_ && !services_.activity->isActive())
        runOutputForValue(value);
    else
        showOutputForValue(value);
}

void GXInputController::runOutputForValue(const HIDValue& value) {
    const std::shared_ptr<GXDevice> device = findDeviceByRef(value.device);
    if (!device) return;
    const std::shared_ptr<GXInput> input = device->inputForEvent(value);
    if (!input) return;
    input->notifyEvent(value);
    // Every half or direction of the control is refreshed, so that moving a stick across
    // releases the side it left in the same step.
    if (const auto& children = input->children()) {
        for (const auto& child : *children) runOutputForNode(static_cast<const GXInput&>(*child));
    } else {
        runOutputForNode(*input);
    }
}

void GXInputController::runOutputForNode(const GXInput& node) {
    const auto engagement = std::find_if(engaged_.begin(), engaged_.end(),
                                         [&](const Engagement& e) { return e.input == &node; });
    const bool wasEngaged = engagement != engaged_.end();
    std::shared_ptr<GXOutput> output;
    if (wasEngaged) {
        // Engaged earlier: the same output until the input rests, whatever is in effect now.
        output = engagement->output;
        if (!node.active()) engaged_.erase(engagement);
        if (!output) return;  // waiting for rest
    } else {
        // Looked up per node: an output of an earlier node may have switched the mapping.
        output = currentMapping()->outputForUID(node.cachedUID());
        if (!output) return;
    }
    const bool engaging = node.active() && !output->running();
    output->setMagnitude(node.magnitude());
    output->setRunning(node.active(), *this);
    if (engaging && output->running() && !wasEngaged) engaged_.push_back(Engagement{&node, output});
    if ((output->running() || output->magnitude() != 0) && output->isContinuous())
        addRunningOutput(output);
}

void GXInputController::showOutputForValue(const HIDValue& value) {
    const std::shared_ptr<GXDevice> device = findDeviceByRef(value.device);
    if (!device) return;
    const std::shared_ptr<GXInput> node = device->handlerForEvent(value);
    if (!node) return;
    if (auto delegate = delegate_.lock()) delegate->inputControllerDidInput(*this, node);
}

// --- Devices ---

void GXInputController::addDevice(const std::shared_ptr<GXDevice>& device) {
    bool collided = true;
    while (collided) {
        collided = false;
        for (const auto& listed : devices_) {
            if (listed->isEqual(*device)) {
                device->setIndex(device->index() + 1);
                collided = true;
            }
        }
    }
    devices_.push_back(device);
}

std::shared_ptr<GXDevice> GXInputController::findDeviceByRef(const HIDDeviceRef& device) const {
    for (const auto& listed : devices_)
        if (listed->device() == device) return listed;
    return nullptr;
}

std::shared_ptr<GXInputPathElement> GXInputController::elementForUID(std::string_view uid) const {
    for (const auto& device : devices_)
        if (auto node = device->elementForUID(uid)) return node;
    return nullptr;
}

// --- Continuous outputs ---

void GXInputController::addRunningOutput(const std::shared_ptr<GXOutput>& output) {
    const bool listed =
        std::any_of(continousOutputs_.begin(), continousOutputs_.end(),
                    [&](const auto& other) { return other == output || other->isEqual(*output); });
    if (!listed) continousOutputs_.push_back(output);
    if (frameClock_ && !frameClock_->isRunning()) frameClock_->start();
}

void GXInputController::updateContinuousOutputs() {
    mouseLoc_ = outputContext().mouseLocation();
    // A snapshot, because outputs leave the list during the pass; its storage is kept from
    // frame to frame so that a frame allocates nothing.
    frameSnapshot_.assign(continousOutputs_.begin(), continousOutputs_.end());
    for (const auto& output : frameSnapshot_) {
        if (output->update(*this)) continue;
        const auto it = std::find(continousOutputs_.begin(), continousOutputs_.end(), output);
        if (it != continousOutputs_.end()) continousOutputs_.erase(it);
    }
    frameSnapshot_.clear();
    pointerMotion_.endFrame(mouseLoc_);
    if (continousOutputs_.empty()) stopFrameClock();
}

void GXInputController::stopFrameClock() {
    if (frameClock_) frameClock_->stop();
}

// --- Releasing outputs that lost their input ---

void GXInputController::releaseOutput(GXOutput& output) { output.release(*this); }

void GXInputController::releaseAllOutputs() {
    // The layers' inputs first: ending a layer puts the mapping under it back in effect.
    releaseEngagedOutputs(true);
    // Values are only shown from now on (or none come): an input released meanwhile would
    // never be seen at rest, and its next press would be lost.
    engaged_.clear();
    if (mappingList_) {
        mappingList_->popAllLayers();
        releaseOutputsOfMapping(*currentMapping());
    }
    for (const auto& output : continousOutputs_) releaseOutput(*output);
}

void GXInputController::releaseEngagedOutputs(bool layersToo) {
    // Copied first: releasing an output may change the mapping in effect, which comes back
    // here.
    std::vector<std::shared_ptr<GXOutput>> held;
    for (Engagement& engagement : engaged_) {
        if (!engagement.output || (!layersToo && engagement.output->holdsLayer())) continue;
        held.push_back(std::move(engagement.output));
    }
    for (const auto& output : held) releaseOutput(*output);
}

void GXInputController::latchEngagementsOf(const GXOutput& output) {
    for (Engagement& engagement : engaged_)
        if (engagement.output.get() == &output) engagement.output.reset();
}

void GXInputController::releaseOutputsOfMapping(const GXMapping& mapping) {
    // Copied first: releasing an output may run code that edits the mapping. What holds a
    // layer stays: its input ends it.
    std::vector<std::shared_ptr<GXOutput>> outputs;
    for (const auto& [uid, output] : mapping.entries())
        if (output && !output->holdsLayer() && (output->running() || output->magnitude() != 0))
            outputs.push_back(output);
    for (const auto& output : outputs) {
        latchEngagementsOf(*output);
        releaseOutput(*output);
    }
}

void GXInputController::releaseOutputsOfDevice(const GXInputPathElement& node) {
    if (node.eid()) {
        if (auto output = currentMapping()->outputForUID(node.uid())) releaseOutput(*output);
    }
    // What its inputs engaged, whichever mapping it came from; the inputs go with the pad.
    for (auto it = engaged_.begin(); it != engaged_.end();) {
        if (static_cast<const GXInputPathElement*>(it->input) != &node) {
            ++it;
            continue;
        }
        const std::shared_ptr<GXOutput> output = std::move(it->output);
        it = engaged_.erase(it);
        if (output) releaseOutput(*output);
    }
    if (const auto& children = node.children())
        for (const auto& child : *children) releaseOutputsOfDevice(*child);
}

// --- The mapping list ---

void GXInputController::activateMapping(const std::shared_ptr<GXMapping>& mapping) {
    mappingList_->activateMapping(mapping);
}

std::uint64_t GXInputController::pushLayer(const std::shared_ptr<GXMapping>& mapping) {
    return mappingList_->pushLayer(mapping);
}

void GXInputController::popLayer(std::uint64_t layer) { mappingList_->popLayer(layer); }

std::uint64_t GXInputController::startTimer(std::chrono::milliseconds delay,
                                            std::function<void()> fire) {
    if (!services_.loop) return 0;
    std::weak_ptr<GXInputController> weak = weak_from_this();
    return services_.loop->postDelayed(delay, [weak, fire = std::move(fire)] {
        if (weak.lock()) fire();
    });
}

void GXInputController::cancelTimer(std::uint64_t timer) {
    if (services_.loop && timer) services_.loop->cancel(timer);
}

void GXInputController::mappingListWillChange(const GXMappingListChange& change) {
    using Kind = GXMappingListChange::Kind;
    // Nothing is held across a change of the mapping in effect: what the inputs hold is
    // released now, and they engage the new mapping's outputs only once pressed again.
    if (change.kind == Kind::Current && change.previous) {
        releaseEngagedOutputs(false);
        releaseOutputsOfMapping(*change.previous);
    }
    // A held output of the current mapping that a merge replaces would lose its input.
    if (change.kind == Kind::Merge && change.source && change.mapping == currentMapping()) {
        for (const auto& [uid, output] : change.source->entries()) {
            const auto replaced = change.mapping->outputForUID(uid);
            if (!replaced || replaced == output) continue;
            latchEngagementsOf(*replaced);
            releaseOutput(*replaced);
        }
    }
    // So would one that an edited binding replaces or removes.
    if (change.kind == Kind::Binding && change.mapping == currentMapping()) {
        const auto replaced = change.mapping->outputForUID(change.uid);
        if (replaced && replaced != change.output) {
            latchEngagementsOf(*replaced);
            releaseOutput(*replaced);
        }
    }
}

}  // namespace garvish
