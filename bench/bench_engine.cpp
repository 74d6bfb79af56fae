// The engine's hot paths: one HID value of a bound button to its posted key event (also
// with a layer held), and one display frame with four pointer movers. A frame must not allocate: it runs at the display's
// refresh rate for as long as a stick is held.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "engine/gx_input_controller.h"
#include "mapping/output_context.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_move.h"
#include "platform/fake/manual_frame_clock.h"

namespace garvish {
namespace {

// Records what it is asked to post without growing anything.
class LastEventPoster final : public EventPoster {
public:
    void postKeyboardEvent(const KeyboardEvent& event) override {
        lastKey = event;
        ++count;
    }
    void postMouseEvent(const MouseEvent& event) override {
        lastMouse = event;
        ++count;
    }
    void postScrollWheelEvent(const ScrollWheelEvent&) override { ++count; }
    bool buttonState(std::uint32_t) const override { return false; }
    std::optional<Point> lastPostedLocation() const override { return lastMouse.location; }

    KeyboardEvent lastKey;
    MouseEvent lastMouse;
    std::uint64_t count = 0;
};

class FixedScreen final : public PointerScreen {
public:
    Result<Point> mouseLocation() override { return Point{960, 540}; }
    Result<Rect> mainScreenFrame() override { return Rect{{0, 0}, {1920, 1080}}; }
    Result<std::uint32_t> pressedMouseButtons() override { return std::uint32_t{0}; }
};

// Two buttons, cookies 1 and 2.
HIDDeviceRef benchPad() {
    std::vector<HIDElement> buttons(2);
    for (std::uint32_t i = 0; i < 2; ++i) {
        buttons[i].cookie = i + 1;
        buttons[i].type = HIDElementType::InputButton;
        buttons[i].usagePage = 9;
        buttons[i].usage = i + 1;
        buttons[i].logicalMax = buttons[i].physicalMax = 1;
    }
    HIDDeviceProperties properties;
    properties.product = "Bench Pad";
    properties.vendorId = 1118;
    properties.productId = 721;
    return std::make_shared<const HIDDevice>(properties, std::move(buttons));
}

struct BenchEngine {
    std::shared_ptr<LastEventPoster> poster = std::make_shared<LastEventPoster>();
    ScopedOutputContext context{
        std::make_shared<OutputContext>(poster, std::make_shared<FixedScreen>(), nullptr)};
    NotificationCenter center;
    std::shared_ptr<GXInputController> engine;

    BenchEngine() {
        GXInputControllerServices services;
        services.frameClock = std::make_unique<ManualFrameClock>();
        services.center = &center;
        engine = GXInputController::create(std::move(services));
        engine->setSimulatingEvents(true);
    }
};

// One button's values to its key, with `state.range(0)` held: 0 none, 1 the second button
// holding a layer whose mapping binds the first.
void BM_DispatchButtonValue(benchmark::State& state) {
    BenchEngine bench;
    const HIDDeviceRef pad = benchPad();
    bench.engine->HIDManagerDeviceAdded(bench.engine->HIDManager(), pad);
    std::shared_ptr<GXMapping> keys = bench.engine->currentMapping();
    if (state.range(0) == 1) {
        keys = std::make_shared<GXMapping>("Layer");
        bench.engine->mappingList().addMapping(keys);
        auto layer = std::make_shared<GXOutputMappingWhileHeld>();
        layer->setMapping(keys);
        bench.engine->currentMapping()->setOutputForUID(layer, "1118:721:1~Button 2");
        bench.engine->HIDManagerValueChanged(bench.engine->HIDManager(),
                                             HIDValue{pad, pad->elementWithCookie(2), 1});
        if (bench.engine->currentMapping() != keys) state.SkipWithError("the layer is not held");
    }
    keys->setOutputForUID(std::make_shared<GXOutputKeyPress>(12), "1118:721:1~Button 1");
    const HIDValue press{pad, pad->elementWithCookie(1), 1};
    const HIDValue release{pad, pad->elementWithCookie(1), 0};
    // One press and release first: what is built once per input (its UID) is built here.
    bench.engine->HIDManagerValueChanged(bench.engine->HIDManager(), press);
    bench.engine->HIDManagerValueChanged(bench.engine->HIDManager(), release);
    bench.poster->count = 0;
    bool down = false;
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        down = !down;
        bench.engine->HIDManagerValueChanged(bench.engine->HIDManager(), down ? press : release);
        benchmark::DoNotOptimize(bench.poster->lastKey);
    }
    if (bench.poster->count != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("a value did not post its key event");
    state.counters["allocs_per_dispatch"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DispatchButtonValue)->ArgName("layer_held")->Arg(0)->Arg(1);

void BM_FrameFourMovers(benchmark::State& state) {
    BenchEngine bench;
    // Four different movers, engaged far enough never to leave the frame list; each pair of
    // opposite ones leaves two whole points a frame, so every frame posts one motion.
    for (std::int32_t axis = 0; axis < 4; ++axis) {
        auto mover = std::make_shared<GXOutputMouseMove>(axis, axis % 2 == 0 ? 1.0f : 3.0f);
        mover->setMagnitude(1.0f);
        mover->setRunning(true, *bench.engine);
        bench.engine->addRunningOutput(mover);
    }
    if (bench.engine->continousOutputs().size() != 4) state.SkipWithError("movers not listed");
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        bench.engine->updateContinuousOutputs();
        benchmark::DoNotOptimize(bench.poster->lastMouse);
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
    // The four steps go out together, as one diagonal motion a frame.
    if (bench.poster->count != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("a frame did not post one motion of every pointer mover");
}
BENCHMARK(BM_FrameFourMovers);

}  // namespace
}  // namespace garvish
