// The main window's work for one HID value while it is in front: the touched input is
// opened and selected in the tree and its binding shown, with 8 pads of 200 buttons each.
// It runs on the main thread between two reports, so it must stay well under 1 ms.
// (Values that come within a frame of the last one shown only wait for the frame to end.)
#ifdef GARVISH_BENCH_WITH_QT
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <thread>

#include "foundation/user_defaults.h"
#include "gui/mapper_window_rig.h"
#include "temp_dir.h"
#include "ui/device_view_controller.h"
#include "ui_mappings/mappings_ui.h"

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

// A thousand small mapping files handed over by a later start, into a list saved in a real
// settings file (written and synced as a user's is): they must all be in the list within 2 s,
// in one stretch of the main loop short enough that the window goes on answering.
void BM_OpenAThousandFiles(benchmark::State& state) {
    application();
    for (auto _ : state) {
        state.PauseTiming();
        TempDir dir;
        NotificationCenter center;
        auto defaults = std::make_shared<JsonFileUserDefaults>(dir.path() / "defaults.json");
        GXMappingList list(defaults, center, nullptr, nullptr);
        QWidget window;
        MappingsUiServices services;
        services.list = &list;
        services.window = &window;
        services.center = &center;
        services.restoreToForeground = [] {};
        services.presentError = [](const Error&) {};
        auto ui = MappingsUi::create(std::move(services));
        QList<QByteArray> files;
        for (int i = 0; i < 1000; ++i) {
            const auto path = dir.path() / ("m" + std::to_string(i) + ".garvish");
            if (!GXMapping("Mapping " + std::to_string(i)).writeToURL(path)) std::abort();
            files << QByteArray::fromStdString(path.string());
        }
        state.ResumeTiming();
        ui->openFiles(files);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (list.mappings().size() != 1001) state.SkipWithError("not all files came in");
        ui.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace garvish
#endif
