// The driver's cost per input report. A controller sends a report every 4 ms or more; a
// report must not allocate, and must reach the published device exactly once.
//   BM_ReportToUinput     what comes before the uinput write: decoding into the game pad's
//                         state, its input report, the evdev events made of it (with
//                         SYN_REPORT); the notification after the write included.
//   BM_ReportTrace        the report's trace text, built and written (to a discarding
//                         stream): what follows the write when standard output is read.
//   BM_HandleInputReport  the two together, as a traced report runs through handlePacket.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

#include "allocation_counter.h"
#include "driver/xbox_one_controller.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/log.h"
#include "foundation/manual_run_loop.h"
#include "platform/fake/fake_usb.h"
#include "platform/linux/uinput/gamepad_event_encoder.h"

namespace {

using namespace garvish;

// Does what the uinput device does up to its write, and counts the reports.
class CountingBrindleDevice final : public BrindleDevice {
public:
    CountingBrindleDevice(const std::vector<std::uint8_t>& descriptor, std::size_t* count)
        : count_(count), encoder_(*GamepadEventEncoder::fromDescriptor(descriptor)) {}
    void updateHIDState(const std::vector<std::uint8_t>& report) override {
        const auto events = encoder_.encode(report);
        benchmark::DoNotOptimize(events.data());
        benchmark::DoNotOptimize(events.size());
        ++*count_;
    }

private:
    std::size_t* count_;
    GamepadEventEncoder encoder_;
};

// Two reports in turn, so that every pass changes buttons, triggers and both sticks.
const std::array<std::array<std::uint8_t, 18>, 2> kPackets = {{
    {0x20, 0x00, 0x01, 0x0e, 0x10, 0x01, 0x00, 0x02, 0x80, 0x00, 0x00, 0x40, 0x00, 0xC0, 0x00, 0x30,
     0x00, 0x20},
    {0x20, 0x00, 0x02, 0x0e, 0x00, 0x00, 0x10, 0x00, 0xFF, 0x03, 0x00, 0x20, 0x00, 0xE0, 0x00, 0x90,
     0x00, 0x10},
}};

// Reports through handlePacket, with or without the packet trace.
void runReports(benchmark::State& state, bool packetTrace) {
    ScopedLogSink quiet(std::make_shared<RecordingLogSink>());
    std::FILE* discard = std::fopen("/dev/null", "w");
    ManualRunLoop loop;
    FakeUsbBus bus(loop);
    MemoryUserDefaults defaults;
    NotificationCenter center;
    ManualClock clock;
    XboxOneController controller({bus, defaults, center, clock, {discard, discard, packetTrace}},
                                 kDefaultVendorId, kDefaultProductId);
    std::size_t reports = 0;
    auto frontEnd = ZuzorozOderez::create(
        controller, center, defaults,
        [&reports](const std::vector<std::uint8_t>& descriptor, const std::string&,
                   const std::vector<std::uint8_t>&) {
            return std::make_unique<CountingBrindleDevice>(descriptor, &reports);
        });
    frontEnd->publishGamepad();  // as a started controller has it

    // One pass of each first, so that storage kept from one report to the next exists.
    handlePacket(controller, kPackets[0].data(), kPackets[0].size());
    handlePacket(controller, kPackets[1].data(), kPackets[1].size());
    reports = 0;
    std::size_t i = 0;
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        handlePacket(controller, kPackets[i & 1].data(), kPackets[i & 1].size());
        ++i;
    }
    const std::uint64_t allocations = bench::allocationCount() - before;
    state.counters["states"] =
        benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_report"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (reports != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a report did not reach the published device exactly once");
    frontEnd.reset();
    std::fclose(discard);
}

void BM_ReportToUinput(benchmark::State& state) { runReports(state, false); }
BENCHMARK(BM_ReportToUinput);

void BM_ReportTrace(benchmark::State& state) {
    std::FILE* discard = std::fopen("/dev/null", "w");
    std::size_t i = 0;
    for (auto _ : state) {
        traceInputReport(discard, "INPUT ", kPackets[i & 1].data(), kPackets[i & 1].size());
        ++i;
    }
    std::fclose(discard);
}
BENCHMARK(BM_ReportTrace);

void BM_HandleInputReport(benchmark::State& state) { runReports(state, true); }
BENCHMARK(BM_HandleInputReport);

}  // namespace
