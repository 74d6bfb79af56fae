/*
 * Merges several device sources into one by folding the source's index into each device id.
 * Attachments, detachments and reports travel up through one forwarder per source, which rewrites
 * the id; startReports() and release() travel down and split the id again to find the source. Both
 * directions rely on the number and order of sources staying as they were at construction.
 */
#include "platform/combined_hid_device_source.h"

namespace garvish {

// Passes one source's calls on with its ids made unique: inner id × count + index.
class CombinedHIDDeviceSource::Forwarder final : public HIDDeviceSourceListener {
public:
    Forwarder(std::uint64_t index, std::uint64_t count) : index_(index), count_(count) {}
    HIDDeviceSourceListener* listener = nullptr;

    // With 2 sources, device 3 of source 1 becomes 3 * 2 + 1 = 7; going back, 7 % 2 gives source 1
    // and 7 / 2 gives device 3.
    std::uint64_t outer(std::uint64_t id) const { return id * count_ + index_; }

    void hidDeviceAttached(const HIDSourceDevice& device) override {
        if (!listener) return;
        HIDSourceDevice renamed = device;
        renamed.id = outer(device.id);
        listener->hidDeviceAttached(renamed);
    }
    void hidDeviceDetached(std::uint64_t id) override {
        if (listener) listener->hidDeviceDetached(outer(id));
    }
    void hidInputReport(std::uint64_t id, std::span<const std::uint8_t> report) override {
        if (listener) listener->hidInputReport(outer(id), report);
    }

private:
    std::uint64_t index_, count_;
};

CombinedHIDDeviceSource::CombinedHIDDeviceSource(
    std::vector<std::shared_ptr<HIDDeviceSource>> sources)
    : sources_(std::move(sources)) {
    for (std::size_t i = 0; i < sources_.size(); ++i)
        forwarders_.push_back(std::make_unique<Forwarder>(i, sources_.size()));
}

CombinedHIDDeviceSource::~CombinedHIDDeviceSource() { close(); }

Result<void> CombinedHIDDeviceSource::open(HIDDeviceSourceListener& listener) {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        forwarders_[i]->listener = &listener;
        if (auto opened = sources_[i]->open(*forwarders_[i]); !opened) {
            // This also closes sources that were not opened yet, so a source's close() has to
            // accept that.
            close();
            return opened;
        }
    }
    return success();
}

void CombinedHIDDeviceSource::close() {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        // Cleared first, so that whatever a source still reports while closing is dropped.
        forwarders_[i]->listener = nullptr;
        sources_[i]->close();
    }
}

void CombinedHIDDeviceSource::startReports(std::uint64_t id) {
    // Without sources the modulo below would divide by zero.
    if (sources_.empty()) return;
    sources_[id % sources_.size()]->startReports(id / sources_.size());
}

void CombinedHIDDeviceSource::release(std::uint64_t id) {
    if (sources_.empty()) return;
    sources_[id % sources_.size()]->release(id / sources_.size());
}

}  // namespace garvish
