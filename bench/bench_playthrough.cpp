// Two whole play-throughs from a fresh store by the built-in player through the driver,
// commands included: wall time, frames, frames per wall second; and per screen the frames per
// wall second of the frames themselves (the commands that ran them, nothing else).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_res.h"
#include "driver_autoplay.h"
#include "driver_session.h"

namespace {

void BM_TwoPlayThroughs(benchmark::State& state) {
    for (auto _ : state) {
        chronotap::DriverOptions options;
        options.resourceDirectory = ct::bench::resourceDirectory().string();
        options.time = 1000;  // the same run every time
        chronotap::DriverSession session(options);
        std::string error;
        if (!session.start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        chronotap::DriverAutoplay autoplay(session);
        const auto started = std::chrono::steady_clock::now();
        if (!autoplay.play(2, 4 * 3600, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(wall.count());
        const double frames = static_cast<double>(autoplay.frames());
        state.counters["frames"] = frames;
        state.counters["commands"] = static_cast<double>(autoplay.commands());
        state.counters["frames_per_s"] = frames / wall.count();
        for (const auto& [screen, figures] : autoplay.screens()) {
            if (figures.frames > 0 && figures.frameSeconds > 0) {
                state.counters["fps_" + (screen.empty() ? std::string("none") : screen)] =
                    static_cast<double>(figures.frames) / figures.frameSeconds;
            }
        }
    }
}
BENCHMARK(BM_TwoPlayThroughs)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
