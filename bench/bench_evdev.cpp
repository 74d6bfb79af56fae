// An event node's hot path: one SYN_REPORT frame of a pad read through evdev, from its
// events to the values the engine dispatches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "allocation_counter.h"
#include "hid/hid_descriptor_parser.h"
#include "hid/hid_report_cutter.h"
#include "platform/linux/pads/evdev_report_encoder.h"

namespace {

// A wired Xbox 360 pad as xpad publishes it.
garvish::EvdevCapabilities xbox360() {
    garvish::EvdevCapabilities pad;
    pad.buttons = {BTN_A,      BTN_B,     BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                   BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
    for (std::uint16_t stick : {ABS_X, ABS_Y, ABS_RX, ABS_RY})
        pad.axes.push_back({stick, -32768, 32767, 0});
    for (std::uint16_t trigger : {ABS_Z, ABS_RZ}) pad.axes.push_back({trigger, 0, 255, 0});
    for (std::uint16_t hat : {ABS_HAT0X, ABS_HAT0Y}) pad.axes.push_back({hat, -1, 1, 0});
    std::sort(pad.axes.begin(), pad.axes.end(),
              [](const auto& a, const auto& b) { return a.code < b.code; });
    return pad;
}

// Frames alternate between pressing A with the stick right and the pad right, and letting
// go of all three: three changed values per frame, as while the pad is used.
void BM_EvdevFrameToValues(benchmark::State& state) {
    garvish::EvdevReportEncoder encoder(xbox360());
    const auto parsed = garvish::parseHIDReportDescriptor(encoder.descriptor());
    if (!parsed) {
        state.SkipWithError("the descriptor does not parse");
        return;
    }
    garvish::HIDReportCutter cutter(parsed->elements, parsed->usesReportIds);
    std::vector<garvish::HIDElementChange> changes;
    changes.reserve(parsed->elements.size());
    cutter.cut(encoder.takeReport(), changes);  // the state read at open
    bool press = true;
    const std::uint64_t before = garvish::bench::allocationCount();
    for (auto _ : state) {
        encoder.apply(EV_KEY, BTN_A, press ? 1 : 0);
        encoder.apply(EV_ABS, ABS_X, press ? 20000 : 0);
        encoder.apply(EV_ABS, ABS_HAT0X, press ? 1 : 0);
        // SYN_REPORT
        if (encoder.changed()) {
            auto outcome = cutter.cut(encoder.takeReport(), changes);
            benchmark::DoNotOptimize(outcome);
        }
        benchmark::DoNotOptimize(changes.data());
        press = !press;
    }
    state.counters["values"] = static_cast<double>(changes.size());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(garvish::bench::allocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EvdevFrameToValues);

}  // namespace
