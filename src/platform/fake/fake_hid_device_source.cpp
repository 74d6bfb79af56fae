/*
 * Plays the part of a HID device source from an in-memory table of devices. Those present at
 * open() are announced later from the run loop, while attach(), detach() and sendReport() call the
 * listener directly. Reports pass only between startReports() and the release, detach or close
 * that ends them.
 */
#include "platform/fake/fake_hid_device_source.h"

namespace garvish {

FakeHIDDeviceSource::FakeHIDDeviceSource(RunLoop& loop) : loop_(loop) {}

FakeHIDDeviceSource::~FakeHIDDeviceSource() { close(); }

Result<void> FakeHIDDeviceSource::open(HIDDeviceSourceListener& listener) {
    if (openFailure_) {
        Error error = std::move(*openFailure_);
        // The failure is used up here, so it affects one open() only.
        openFailure_.reset();
        return error;
    }
    listener_ = &listener;
    ++openCount_;
    // Only the token's lifetime matters, not its number: close() or another open() drops it, which
    // cancels announcements still queued.
    session_ = std::make_shared<int>(0);
    std::weak_ptr<int> session = session_;
    for (const auto& [id, device] : attached_) {
        loop_.post([this, session, id = id] {
            // The session is tested first because this object may be gone by now; the second test
            // skips a device unplugged while its announcement waited.
            if (session.expired() || !attached_.count(id)) return;
            listener_->hidDeviceAttached(attached_.at(id));
        });
    }
    return success();
}

void FakeHIDDeviceSource::close() {
    listener_ = nullptr;
    session_.reset();
    reading_.clear();
}

void FakeHIDDeviceSource::startReports(std::uint64_t id) {
    if (listener_ && attached_.count(id)) reading_.insert(id);
}

void FakeHIDDeviceSource::release(std::uint64_t id) { reading_.erase(id); }

std::uint64_t FakeHIDDeviceSource::attach(HIDDeviceProperties properties,
                                          std::vector<std::uint8_t> descriptor,
                                          std::optional<Error> openError) {
    // Ids start at 1 and are not reused, so a stale id cannot reach a device attached later.
    const std::uint64_t id = nextId_++;
    HIDSourceDevice device{id, std::move(properties), std::move(descriptor), std::move(openError)};
    attached_.emplace(id, std::move(device));
    if (listener_) listener_->hidDeviceAttached(attached_.at(id));
    return id;
}

void FakeHIDDeviceSource::detach(std::uint64_t id) {
    if (!attached_.erase(id)) return;
    reading_.erase(id);
    if (listener_) listener_->hidDeviceDetached(id);
}

bool FakeHIDDeviceSource::sendReport(std::uint64_t id, std::vector<std::uint8_t> report) {
    if (!listener_ || !reading_.count(id)) return false;
    listener_->hidInputReport(id, report);
    return true;
}

}  // namespace garvish
