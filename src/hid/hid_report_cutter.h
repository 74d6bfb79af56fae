#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "hid/hid_element.h"

namespace garvish {

// The new value of the element at `elementIndex` in the device's element list.
struct HIDElementChange {
    std::uint32_t elementIndex = 0;
    std::int64_t value = 0;
};

// Cuts a device's input reports into one integer value per input element and keeps the last
// values of each report, so that only changes are delivered.
class HIDReportCutter {
public:
    enum class Outcome {
        Cut,        // the report was read; `changes` holds what changed
        Empty,      // a zero-length report
        UnknownId,  // the device declares no input report with this ID
        TooShort,   // the report ends before its last field
    };

    HIDReportCutter() = default;
    HIDReportCutter(const std::vector<HIDElement>& elements, bool usesReportIds);

    // Replaces `changes` with the elements whose value differs from the last report with the
    // same ID. Before the first report every element counts as at rest, as a device that has
    // just been opened reports nothing yet: a button at 0; an element with a null state whose
    // range holds 0 (a hat switch 0..7) at the null state just past its range; an axis where
    // the first report finds it, when that is its minimum (a trigger, also one with a signed
    // range) or near its middle (a stick). A stick, trigger, button or hat at rest in the
    // first report is no change, so it neither selects an input nor fires an output; a button
    // held, a hat held up (0) or a stick pushed away is one. A value is sign-extended
    // when the element's logical minimum is negative. Reads nothing past the end of `report`;
    // extra bytes at its end are ignored.
    Outcome cut(std::span<const std::uint8_t> report, std::vector<HIDElementChange>& changes);

    // The number of bytes an input report with `reportId` needs (the ID byte included), or
    // 0 when the device has no such report.
    std::size_t reportLength(std::uint32_t reportId) const;

    // Forgets the last values: every element counts as at rest again, as before the first
    // report.
    void reset();

private:
    struct Field {
        std::uint32_t elementIndex;
        std::uint32_t bitOffset;
        std::uint8_t bitSize;  // at most 32: wider fields are read as their low 32 bits
        bool isSigned;
        std::int64_t rest;  // the value before the first report
        bool isAxis;        // neither a button nor a field with a null state
        std::int64_t logicalMin;
        std::int64_t logicalMax;
        // Whether an axis's first value after opening is a place it rests: its minimum (a
        // trigger) or near its middle (a stick).
        bool restsAt(std::int64_t value) const;
    };
    struct Report {
        std::vector<Field> fields;
        std::vector<std::int64_t> last;
        std::size_t length = 0;  // bytes, ID byte included
        bool declared = false;
        bool seen = false;  // a report with this ID was read since opening or reset()
    };

    bool usesReportIds_ = false;
    std::array<Report, 256> reports_{};
};

}  // namespace garvish
