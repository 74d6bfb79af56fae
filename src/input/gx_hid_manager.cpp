/*
 * Turns what a HID device source reports into delegate calls about the devices that match a set of
 * criteria. start() opens the source with the manager as its listener; an announced device is then
 * built, matched and either kept in devices_ or released, and its later reports are cut into
 * element changes that reach the delegate one by one. stop() closes the source and forgets the
 * devices. Since a delegate may stop or restart the manager from inside a callback, session_
 * changes with each start and stop, and the attach and report handlers compare it before going on.
 */
#include "input/gx_hid_manager.h"

#include "foundation/log.h"
#include "input/hid_device.h"

namespace garvish {
namespace {
// Completes the log sentence "To allow it, %s." in hidDeviceAttached, hence the lower-case start
// and the lack of a full stop.
const char* kAccessFix =
    "install resources/udev/71-garvish-hidraw.rules into /etc/udev/rules.d (with "
    "garvish-hid-classify), run 'udevadm control --reload' and 'udevadm trigger', and log in again";
}

GXHIDManager::GXHIDManager(std::shared_ptr<HIDDeviceSource> source,
                           std::optional<HIDMatchingCriteria> criteria,
                           std::weak_ptr<GXHIDManagerDelegate> delegate)
    : source_(std::move(source)), delegate_(std::move(delegate)) {
    setCriteria(std::move(criteria));
}

GXHIDManager::~GXHIDManager() { stop(); }

void GXHIDManager::setRunning(bool running) {
    if (running) {
        start();
    } else {
        stop();
    }
}

void GXHIDManager::start() {
    if (running_) return;
    // A failed open is followed by close() and leaves running_ false, so a later start() tries
    // again.
    if (const Result<void> opened = source_->open(*this); !opened) {
        source_->close();
        if (auto delegate = delegate_.lock()) delegate->HIDManagerDidError(*this, opened.error());
        logf(LogLevel::Error, "Error starting HID manager: %s.",
             opened.error().localizedDescription.c_str());
        return;
    }
    // Set before the delegate is told, so a start() from inside its callback returns at once.
    // Devices announced while running_ is still false are ignored.
    running_ = true;
    ++session_;
    if (auto delegate = delegate_.lock()) delegate->HIDManagerDidStart(*this);
    logInfo("Started HID manager.");
}

void GXHIDManager::stop() {
    if (!running_) return;
    source_->close();
    // No removal is announced for the devices still attached: the delegate drops them all.
    devices_.clear();
    // The state is settled before the delegate hears of the stop: a nested stop() does nothing and
    // a nested start() begins with an empty device list.
    running_ = false;
    ++session_;
    if (auto delegate = delegate_.lock()) delegate->HIDManagerDidStop(*this);
    logInfo("Stopped HID manager.");
}

// Absent criteria become an empty list, which matches no device. Devices are judged only on
// attachment, so a running manager drops its devices and reopens the source under the new
// criteria; equal criteria leave it undisturbed.
void GXHIDManager::setCriteria(std::optional<HIDMatchingCriteria> criteria) {
    HIDMatchingCriteria next = criteria ? std::move(*criteria) : HIDMatchingCriteria{};
    if (next == criteria_) return;
    const bool wasRunning = running_;
    stop();
    criteria_ = std::move(next);
    if (wasRunning) start();
}

bool GXHIDManager::deviceMatchesCriteria(const HIDDevice& device,
                                         const HIDMatchingCriteria& criteria) {
    for (const auto& dictionary : criteria) {
        bool matches = true;
        for (const auto& [key, wanted] : dictionary) {
            // The usage keys match any of the device's application collections.
            if (key == "DeviceUsagePage" || key == "DeviceUsage") continue;
            if (device.integerProperty(key) != wanted) {
                matches = false;
                break;
            }
        }
        if (!matches) continue;
        const auto page = dictionary.find("DeviceUsagePage");
        const auto usage = dictionary.find("DeviceUsage");
        if (page == dictionary.end() && usage == dictionary.end()) return true;
        // Page and usage must agree on the same pair: {page 1, usage 5} accepts a device with the
        // pairs (1, 4) and (1, 5), but not one with (1, 4) and (9, 5). A missing key accepts any
        // value.
        for (const auto& pair : device.applicationUsages()) {
            if ((page == dictionary.end() || page->second == pair.usagePage) &&
                (usage == dictionary.end() || usage->second == pair.usage)) {
                return true;
            }
        }
    }
    return false;
}

void GXHIDManager::hidDeviceAttached(const HIDSourceDevice& announced) {
    if (!running_) return;
    auto built = makeHIDDevice(announced.properties, announced.reportDescriptor);
    if (!built) {
        logf(LogLevel::Warning, "Ignoring HID device %s: %s", announced.properties.location.c_str(),
             built.error().localizedDescription.c_str());
        source_->release(announced.id);
        return;
    }
    if (!deviceMatchesCriteria(**built, criteria_)) {
        source_->release(announced.id);
        return;
    }
    // Checked after the criteria, so the error is logged only for a device the manager wants.
    if (announced.openError) {
        logf(LogLevel::Error, "Cannot read the game controller \"%s\" at %s: %s. To allow it, %s.",
             announced.properties.product.value_or("").c_str(),
             announced.properties.location.c_str(),
             announced.openError->localizedDescription.c_str(), kAccessFix);
        source_->release(announced.id);
        return;
    }
    auto [entry, inserted] = devices_.insert_or_assign(
        announced.id,
        OpenDevice{*built, HIDReportCutter((*built)->elements(), (*built)->usesReportIds())});
    (void)inserted;
    // Copied out of the map, because the delegate call below may erase the entry.
    const HIDDeviceRef device = entry->second.device;
    const std::uint64_t session = session_;
    // The delegate builds its model of the device before any value of it is delivered.
    if (auto delegate = delegate_.lock()) delegate->HIDManagerDeviceAdded(*this, device);
    // running_ alone would not reveal a restart: if the delegate calls setCriteria() here,
    // session_ goes from 1 to 3 while running_ is true again, and this attachment belongs to the
    // closed session.
    if (session != session_ || !devices_.count(announced.id)) return;
    source_->startReports(announced.id);
}

void GXHIDManager::hidDeviceDetached(std::uint64_t id) {
    auto found = devices_.find(id);
    // Devices that were released on attachment or dropped by stop() have no entry, so their
    // removal stays silent.
    if (found == devices_.end()) return;
    const HIDDeviceRef device = found->second.device;
    devices_.erase(found);
    if (auto delegate = delegate_.lock()) delegate->HIDManagerDeviceRemoved(*this, device);
}

void GXHIDManager::hidInputReport(std::uint64_t id, std::span<const std::uint8_t> report) {
    auto found = devices_.find(id);
    if (found == devices_.end()) return;
    OpenDevice& open = found->second;
    switch (open.cutter.cut(report, changes_)) {
        case HIDReportCutter::Outcome::Cut:
            break;
        case HIDReportCutter::Outcome::Empty:
            return;
        case HIDReportCutter::Outcome::UnknownId:
            logf(LogLevel::Debug, "Ignoring a report with the unknown ID %u from %s.", report[0],
                 open.device->properties().location.c_str());
            return;
        case HIDReportCutter::Outcome::TooShort:
            logf(LogLevel::Debug, "Ignoring a report of %zu bytes from %s: it is too short.",
                 report.size(), open.device->properties().location.c_str());
            return;
    }
    // From here on `open` must not be used: the first delegate call may erase the entry it refers
    // to.
    const HIDDeviceRef device = open.device;
    const std::uint64_t session = session_;
    for (const HIDElementChange& change : changes_) {
        auto delegate = delegate_.lock();
        if (!delegate) return;
        delegate->HIDManagerValueChanged(
            *this, HIDValue{device, &device->elements()[change.elementIndex], change.value});
        // The delegate may have stopped the manager or lost the device meanwhile.
        if (session != session_ || !devices_.count(id)) return;
    }
}

}  // namespace garvish
