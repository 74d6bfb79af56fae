// The main window's work for one HID value while it is in front: the touched input is
// opened and selected in the tree and its binding shown, with 8 pads of 200 buttons each.
// It runs on the main thread between two reports, so it must stay well under 1 ms.
// (Values that come within a frame of the last one shown only wait for the frame to end.)
#ifdef GARVISH_BENCH_WITH_QT
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <thread>

#include "gui/mapper_window_rig.h"
#include "ui/device_view_controller.h"

namespace garvish {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "garvish_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own globals may already be gone, and a QApplication
    // torn down after them crashes the process once the benchmarks have all passed.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A pad with 200 one-bit buttons.
std::vector<std::uint8_t> bigPadDescriptor() {
    return {
        0x05, 0x01,        // Usage Page (Generic Desktop)
        0x09, 0x05,        // Usage (Game Pad)
        0xA1, 0x01,        // Collection (Application)
        0x05, 0x09,        //   Usage Page (Button)
        0x19, 0x01,        //   Usage Minimum (1)
        0x29, 0xC8,        //   Usage Maximum (200)
        0x15, 0x00,        //   Logical Minimum (0)
        0x25, 0x01,        //   Logical Maximum (1)
        0x75, 0x01,        //   Report Size (1)
        0x96, 0xC8, 0x00,  //   Report Count (200)
        0x81, 0x02,        //   Input (Data, Variable, Absolute)
        0xC0,              // End Collection
    };
}

void BM_ShowInputInTree(benchmark::State& state) {
    application();
    guitest::Mapper mapper;
    mapper.launch();
    mapper.window().show();
    mapper.rig.bringToFront();
    constexpr int kPads = 8, kButtons = 200;
    for (int pad = 1; pad <= kPads; ++pad) {
        HIDDeviceProperties properties;
        properties.product = "Big Pad";
        properties.vendorId = 1;
        properties.productId = pad;
        mapper.rig.source->attach(properties, bigPadDescriptor());
    }
    mapper.rig.loop.runPending();
    GXInputController& engine = *mapper.rig.engine;
    if (engine.devices().size() != kPads || engine.devices()[0]->children()->size() != kButtons) {
        state.SkipWithError("the pads were not set up");
        return;
    }
    // Values that press buttons spread over every pad, as a user trying them out would.
    std::vector<HIDValue> values;
    for (int i = 0; i < 64; ++i) {
        const HIDDeviceRef& device = engine.devices()[i % kPads]->device();
        std::vector<const HIDElement*> buttons;
        for (const HIDElement& element : device->elements())
            if (element.type == HIDElementType::InputButton) buttons.push_back(&element);
        values.push_back(HIDValue{device, buttons[(i * 37) % buttons.size()], 1});
    }
    std::size_t next = 0;
    for (auto _ : state) {
        engine.showOutputForValue(values[next]);
        next = (next + 1) % values.size();
        // The window shows one input a display frame; let the frame end, untimed, so that
        // every value timed is one the window shows.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (!mapper.window().deviceView()->selectedHandler()) state.SkipWithError("nothing selected");
    QCoreApplication::processEvents();
}
// A fixed count: each value waits out a display frame untimed.
BENCHMARK(BM_ShowInputInTree)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace garvish
#endif
