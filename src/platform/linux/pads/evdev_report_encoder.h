#pragma once

#include <linux/input-event-codes.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace garvish {

class HIDDescriptorWriter;

// One absolute axis of an event node: its code, its range and its value now.
struct EvdevAxis {
    std::uint16_t code = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t value = 0;
};

// What an event node offers and its state when it was opened.
struct EvdevCapabilities {
    std::vector<std::uint16_t> buttons;      // EV_KEY codes at or above BTN_MISC, ascending
    std::vector<std::uint16_t> buttonsDown;  // those held when the node was opened
    std::vector<EvdevAxis> axes;             // EV_ABS codes below ABS_MT_SLOT, ascending
};

// Presents an event node as a HID game pad, so that the input model reads it like any other:
// a report descriptor made from the node's capabilities, and one input report per
// SYN_REPORT. The descriptor is a function of the capabilities alone, so the inputs keep
// their numbers across replug, restart and reboot.
//
// Layout, in descriptor and report order: one 1-bit button per key code (Button page, in
// code order), padded to a byte; one signed 32-bit field per axis with the axis's own range
// (X to Rz for ABS_X to ABS_RZ; the other axes on the vendor page with usages of the same
// span, so that the input tree counts them as axes); then one 8-bit hat switch, counting 1
// to 8 from up clockwise with 0 for centred, per ABS_HATnX/ABS_HATnY pair whose ranges are
// both -1 to 1. A hat code with a wider range (the Steam Deck's trackpads and triggers) is
// an axis. An axis with an empty or inverted range is left out, with a line in `problems()`.
class EvdevReportEncoder {
public:
    explicit EvdevReportEncoder(const EvdevCapabilities& capabilities);

    const std::vector<std::uint8_t>& descriptor() const { return descriptor_; }
    // Why some of the node's controls are not offered; empty when all are.
    const std::vector<std::string>& problems() const { return problems_; }

    // Takes one event into the report; answers whether the report changed. Events of other
    // types and codes the node did not declare are ignored. An axis value outside its range
    // is held at the nearest end.
    bool apply(std::uint16_t type, std::uint16_t code, std::int32_t value);

    // The report as the events so far leave it.
    std::span<const std::uint8_t> report() const { return report_; }

    // Whether the report changed since the last takeReport().
    bool changed() const { return changed_; }
    // The report, marking it delivered.
    std::span<const std::uint8_t> takeReport() {
        changed_ = false;
        return report_;
    }

    // Sets every control to rest: buttons up, hats centred, axes at the middle of their
    // range, where neither half of an axis is engaged. Answers whether the report changed.
    bool releaseAll();

private:
    enum class Slot : std::uint8_t { None, Axis, HatX, HatY };
    struct AbsTarget {
        Slot slot = Slot::None;
        std::uint16_t index = 0;  // axis or hat number, from 0
    };
    struct AxisField {
        std::uint32_t byteOffset;
        std::int32_t minimum, maximum;
    };
    struct HatField {
        std::uint32_t byteOffset;
        std::int32_t x = 0, y = 0;  // the last values of its two codes
    };

    // Describe the axes' and the hats' fields, placed from byte `offset` of the report on;
    // answer the report's length after them.
    std::uint32_t writeAxes(HIDDescriptorWriter& d, const std::vector<const EvdevAxis*>& axes,
                            std::uint32_t offset);
    std::uint32_t writeHats(HIDDescriptorWriter& d, const std::vector<std::uint16_t>& hatPairs,
                            std::uint32_t offset);
    void writeAxis(const AxisField& field, std::int32_t value);
    void writeHat(HatField& hat);

    std::vector<std::uint8_t> descriptor_;
    std::vector<std::string> problems_;
    std::array<std::int16_t, KEY_CNT> buttonBit_;  // key code to button bit, -1 for none
    std::array<AbsTarget, ABS_CNT> absTarget_{};
    std::vector<AxisField> axes_;
    std::vector<HatField> hats_;
    std::vector<std::uint8_t> report_;
    bool changed_ = false;
};

}  // namespace garvish
