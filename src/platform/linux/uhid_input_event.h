#pragma once

#include <linux/uhid.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace garvish {

// The UHID_INPUT2 event of the published game pad, kept from one report to the next:
// cleared once, then each report fills only the size and its own bytes. /dev/uhid takes
// an event shorter than the whole structure (it clears the rest of its copy), so what is
// written is the header and the report, a few dozen bytes instead of four kilobytes.
class UhidInputEvent {
public:
    // Four kilobytes, zeroed once.
    UhidInputEvent() : event_(std::make_unique<uhid_event>()) { event_->type = UHID_INPUT2; }

    // Puts `report` (cut at UHID_DATA_MAX) into the event; answers how many bytes of the
    // event to write.
    std::size_t fill(const std::vector<std::uint8_t>& report) {
        const std::size_t size = report.size() < UHID_DATA_MAX ? report.size() : UHID_DATA_MAX;
        event_->u.input2.size = static_cast<__u16>(size);
        if (size > 0) std::memcpy(event_->u.input2.data, report.data(), size);
        return kHeaderSize + size;
    }
    const uhid_event& event() const { return *event_; }

    static constexpr std::size_t kHeaderSize = offsetof(uhid_event, u.input2.data);

private:
    std::unique_ptr<uhid_event> event_;
};

}  // namespace garvish
