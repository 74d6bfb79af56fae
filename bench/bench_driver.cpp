// The driver's cost per input report: one 18-byte report through handlePacket, trace
// included (written to a discarding stream), with the game pad's states going to a
// published device that only counts them. A controller sends a report every 4 ms or more;
// a report must not allocate, and must reach the published device exactly once.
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

namespace {

using namespace garvish;

class CountingBrindleDevice final : public BrindleDevice {
public:
    explicit CountingBrindleDevice(std::size_t* count) : count_(count) {}
    void updateHIDState(const std::vector<std::uint8_t>& report) override {
        benchmark::DoNotOptimize(report.data());
        ++*count_;
    }

private:
    std::size_t* count_;
};

void BM_HandleInputReport(benchmark::State& state) {
    ScopedLogSink quiet(std::make_shared<RecordingLogSink>());
    std::FILE* discard = std::fopen("/dev/null", "w");
    ManualRunLoop loop;
    FakeUsbBus bus(loop);
    MemoryUserDefaults defaults;
    NotificationCenter center;
    ManualClock clock;
    XboxOneController controller({bus, defaults, center, clock, {discard, discard}},
                                 kDefaultVendorId, kDefaultProductId);
    std::size_t reports = 0;
    auto frontEnd =
        ZuzorozOderez::create(controller, center, defaults,
                              [&reports](const std::vector<std::uint8_t>&, const std::string&) {
                                  return std::make_unique<CountingBrindleDevice>(&reports);
                              });
    frontEnd->publishGamepad();  // as a started controller has it

    // Two reports in turn, so that every pass changes buttons, triggers and both sticks.
    const std::array<std::array<std::uint8_t, 18>, 2> packets = {{
        {0x20, 0x00, 0x01, 0x0e, 0x10, 0x01, 0x00, 0x02, 0x80, 0x00, 0x00, 0x40, 0x00, 0xC0, 0x00,
         0x30, 0x00, 0x20},
        {0x20, 0x00, 0x02, 0x0e, 0x00, 0x00, 0x10, 0x00, 0xFF, 0x03, 0x00, 0x20, 0x00, 0xE0, 0x00,
         0x90, 0x00, 0x10},
    }};
    // One pass of each first, so that storage kept from one report to the next exists.
    handlePacket(controller, packets[0].data(), packets[0].size());
    handlePacket(controller, packets[1].data(), packets[1].size());
    reports = 0;
    std::size_t i = 0;
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        handlePacket(controller, packets[i & 1].data(), packets[i & 1].size());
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
BENCHMARK(BM_HandleInputReport);

}  // namespace
