// Mapping files are read at start-up and on import; outputs fire on every input change.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "mapping/mapping.h"
#include "mapping/output_context.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mouse_button.h"
#include "unit/mapping/output_test_context.h"

namespace {

// A mapping of `entries` key presses and mouse buttons, as a pad with many inputs has.
std::shared_ptr<garvish::GXMapping> makeMapping(int entries) {
    auto mapping = std::make_shared<garvish::GXMapping>("Bench");
    for (int i = 0; i < entries; ++i) {
        const std::string uid = "1118:721:1~Button " + std::to_string(i + 1);
        if (i % 2)
            mapping->setOutputForUID(std::make_shared<garvish::GXOutputKeyPress>(i % 120), uid);
        else
            mapping->setOutputForUID(std::make_shared<garvish::GXOutputMouseButton>(i % 3), uid);
    }
    return mapping;
}

void BM_ReadMappingFile(benchmark::State& state) {
    const std::string text = makeMapping(static_cast<int>(state.range(0)))->serialize().dump(4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(garvish::GXMapping::mappingWithData(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadMappingFile)->Arg(16)->Arg(256);

void BM_SerializeMapping(benchmark::State& state) {
    const auto mapping = makeMapping(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(mapping->serialize().dump(4));
}
BENCHMARK(BM_SerializeMapping)->Arg(16)->Arg(256);

void BM_ConflictCheck(benchmark::State& state) {
    const auto mine = makeMapping(static_cast<int>(state.range(0)));
    const auto theirs = makeMapping(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(mine->hasConflictWith(*theirs));
}
BENCHMARK(BM_ConflictCheck)->Arg(16)->Arg(256);

// One press and release of a key, as the engine drives it, with events going nowhere.
void BM_KeyPressEngagement(benchmark::State& state) {
    garvish::GXOutputKeyPress key(49);
    garvish::PointerOnlyEngine engine;
    for (auto _ : state) {
        key.setRunning(true, engine);
        key.setRunning(false, engine);
    }
}
BENCHMARK(BM_KeyPressEngagement);

}  // namespace
