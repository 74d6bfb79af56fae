// The input model's hot paths: parsing a game pad's descriptor when it is plugged in, and
// cutting each of its input reports into values.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "foundation/atomic_file.h"
#include "hid/hid_descriptor_parser.h"
#include "hid/hid_report_cutter.h"
#include "input/hex_text.h"
#include "input/hid_classifier.h"

namespace {

std::vector<std::uint8_t> dualShock4Descriptor() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / ".." / "tests" / "fixtures" /
                      "hid" / "dualshock4.hex.txt";
    return garvish::parseHexText(garvish::readWholeFile(path, 1 << 20).valueOr({})).valueOr({});
}

void BM_ParseDescriptor(benchmark::State& state) {
    const auto descriptor = dualShock4Descriptor();
    if (descriptor.empty()) state.SkipWithError("dualshock4.hex.txt not found");
    for (auto _ : state) {
        auto result = garvish::parseHIDReportDescriptor(descriptor);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ParseDescriptor);

// One 64-byte report 1 of the DualShock 4; reports alternate between two states that differ
// in both sticks, the hat and a few buttons, as they do while the pad is used.
void BM_ReportToValues(benchmark::State& state) {
    const auto parsed = garvish::parseHIDReportDescriptor(dualShock4Descriptor());
    if (!parsed) {
        state.SkipWithError("the descriptor does not parse");
        return;
    }
    garvish::HIDReportCutter cutter(parsed->elements, parsed->usesReportIds);
    std::vector<std::uint8_t> a(64, 0x80), b(64, 0x80);
    a[0] = b[0] = 0x01;
    a[5] = 0x08;  // hat released, no buttons
    b[1] = 0x20, b[2] = 0xE0, b[3] = 0x10, b[4] = 0xF0, b[5] = 0x23, b[6] = 0x41;
    std::vector<garvish::HIDElementChange> changes;
    changes.reserve(parsed->elements.size());
    bool flip = false;
    for (auto _ : state) {
        auto outcome = cutter.cut(flip ? a : b, changes);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(changes.data());
        flip = !flip;
    }
    state.counters["values"] = static_cast<double>(changes.size());
}
BENCHMARK(BM_ReportToValues);

// The classifier udev runs on every hidraw node that appears, on a hostile descriptor of at
// most 4096 bytes: 4000 one-byte Usage items, then a variable field of 12288 one-bit slots,
// each of which takes the next usage.
void BM_ClassifyManyUsagesManySlots(benchmark::State& state) {
    std::vector<std::uint8_t> descriptor(4000, 0x08);  // Usage (0), no data bytes
    descriptor.insert(descriptor.end(), {0x75, 0x01, 0x96, 0x00, 0x30, 0x81, 0x02});
    for (auto _ : state) {
        const bool controller = garvish::isGameControllerDescriptor(descriptor);
        benchmark::DoNotOptimize(controller);
    }
}
BENCHMARK(BM_ClassifyManyUsagesManySlots)->Unit(benchmark::kMillisecond);

}  // namespace
