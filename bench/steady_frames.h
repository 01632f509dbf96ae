#pragma once
// The steady-state frame measurement the frame benchmarks share: whole frames of the running
// scene, with heap allocations per frame and the time per item (node, character) per frame.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "alloc_counter.h"
#include "ct/platform/scene_manager.h"

namespace ct::bench {

// Runs `warmUpFrames` untimed frames (buffers reach their steady size), then one frame per
// iteration. `perItem` names the counter of seconds per item per frame, shown with an SI prefix
// ("25n" is 25 ns).
inline void measureSteadyFrames(benchmark::State& state, SceneManager* manager, int64_t items,
                                int warmUpFrames, const char* perItem) {
    for (int i = 0; i < warmUpFrames; ++i) {
        manager->stepFrame();
    }
    const uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        manager->stepFrame();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationCount() - allocationsBefore) / frames;
    state.counters[perItem] = benchmark::Counter(
        static_cast<double>(items),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(items);
}

}  // namespace ct::bench
