#include "hid/hid_report_cutter.h"

#include <algorithm>
#include <cstdlib>

#include "hid/hid_usages.h"

namespace garvish {
namespace {

// Reads `size` (1 to 32) bits from bit `offset` of `payload`, least significant bit first
// (HID 1.11, section 8.4: little-endian fields packed without alignment).
inline std::int64_t readField(const std::uint8_t* payload, std::uint32_t offset, std::uint8_t size,
                              bool isSigned) {
    const std::uint8_t* p = payload + (offset >> 3);
    const unsigned shift = offset & 7;
    const unsigned byteCount = (shift + size + 7) >> 3;  // at most 5
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < byteCount; ++i) bits |= std::uint64_t{p[i]} << (8 * i);
    bits = (bits >> shift) & ((std::uint64_t{1} << size) - 1);
    if (isSigned && (bits >> (size - 1)) & 1) bits |= ~std::uint64_t{0} << size;
    return static_cast<std::int64_t>(bits);
}

// An element at rest reads 0, except one whose null state means "at rest" while 0 is a
// position (a hat switch 0..7 with 0 up): its rest is the null value past its range.
std::int64_t restValue(const HIDElement& element) {
    const bool zeroIsAPosition = element.logicalMin <= 0 && element.logicalMax >= 0;
    return element.hasNullState && zeroIsAPosition ? element.logicalMax + 1 : 0;
}

// An axis (a range wider than on or off, and no null state) has no one value that means "at
// rest" for every device: a stick rests in the middle, a trigger at its minimum, whether that
// is 0 or the bottom of a signed range. An axis found at its minimum or near its middle (where
// neither half counts as engaged) when the first report comes is at rest there; anywhere
// else it is being moved, and that is a change.
bool isAxis(const HIDElement& element) {
    return !element.hasNullState && element.usagePage != hid::kButtonPage &&
           element.logicalMax - element.logicalMin > 1;
}

}  // namespace

bool HIDReportCutter::Field::restsAt(std::int64_t value) const {
    if (value == logicalMin) return true;
    // Twice the distance from the middle, against 0.3 of the whole span: no overflow for
    // any 32-bit range.
    const std::int64_t fromMiddle = 2 * value - logicalMin - logicalMax;
    return std::abs(fromMiddle) * 10 <= (logicalMax - logicalMin) * 3;
}

HIDReportCutter::HIDReportCutter(const std::vector<HIDElement>& elements, bool usesReportIds)
    : usesReportIds_(usesReportIds) {
    const std::size_t prefix = usesReportIds ? 1 : 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const HIDElement& element = elements[i];
        if (!element.isInput() || element.reportBitSize == 0 || element.reportId > 255) continue;
        Report& report = reports_[element.reportId];
        report.declared = true;
        report.fields.push_back(
            Field{static_cast<std::uint32_t>(i), element.reportBitOffset,
                  static_cast<std::uint8_t>(std::min<std::uint32_t>(element.reportBitSize, 32)),
                  element.logicalMin < 0, restValue(element), isAxis(element), element.logicalMin,
                  element.logicalMax});
        const std::size_t endByte =
            (std::size_t{element.reportBitOffset} + element.reportBitSize + 7) / 8;
        report.length = std::max(report.length, prefix + endByte);
    }
    reset();
}

HIDReportCutter::Outcome HIDReportCutter::cut(std::span<const std::uint8_t> report,
                                              std::vector<HIDElementChange>& changes) {
    changes.clear();
    if (report.empty()) return Outcome::Empty;
    const std::uint8_t id = usesReportIds_ ? report[0] : 0;
    Report& layout = reports_[id];
    if (!layout.declared) return Outcome::UnknownId;
    if (report.size() < layout.length) return Outcome::TooShort;
    const std::uint8_t* payload = report.data() + (usesReportIds_ ? 1 : 0);
    const bool first = !layout.seen;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& field = layout.fields[i];
        const std::int64_t value =
            readField(payload, field.bitOffset, field.bitSize, field.isSigned);
        if (layout.last[i] != value) {
            layout.last[i] = value;
            if (!(first && field.isAxis && field.restsAt(value)))
                changes.push_back(HIDElementChange{field.elementIndex, value});
        }
    }
    layout.seen = true;
    return Outcome::Cut;
}

std::size_t HIDReportCutter::reportLength(std::uint32_t reportId) const {
    if (reportId > 255 || !reports_[reportId].declared) return 0;
    return reports_[reportId].length;
}

void HIDReportCutter::reset() {
    for (Report& report : reports_) {
        report.seen = false;
        report.last.resize(report.fields.size());
        for (std::size_t i = 0; i < report.fields.size(); ++i)
            report.last[i] = report.fields[i].rest;
    }
}

}  // namespace garvish
