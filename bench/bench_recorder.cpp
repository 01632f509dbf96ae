// The flight recorder's cost in a windowed frame: a frame of an empty scene that takes N
// touches (a drag sends one moved touch a frame with a 60 Hz mouse, up to 17 with a 1000 Hz
// one), with the run recording and without; `share_of_frame` is the recorded frame's extra
// time as a share of the 1/60 s a window's frame has.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_res.h"
#include "ct/platform/scene_manager.h"
#include "ct/scene/scene.h"
#include "game_run.h"

namespace {

constexpr double kWindowFrameSeconds = 1.0 / 60.0;

void runFrames(benchmark::State& state, bool recorded) {
    const int touches = static_cast<int>(state.range(0));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "chronotap-bench-recorder.jsonl";
    chronotap::GameRun run;
    chronotap::GameRun::Options options;
    options.resourceDirectory = ct::bench::resourceDirectory().string();
    options.clock = 1000;
    options.firstScene = [] { return ct::Scene::create(); };
    if (recorded) {
        options.recordPath = file.string();
    }
    std::string error;
    if (!run.open(std::move(options), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    manager->queueTouch(ct::TouchPhase::Began, 0, {320, 480});
    run.runFrames(1);
    float x = 320;
    for (auto _ : state) {
        for (int i = 0; i < touches; ++i) {
            x = x > 600 ? 20 : x + 0.5f;
            manager->queueTouch(ct::TouchPhase::Moved, 0, {x, 480});
        }
        run.runFrames(1);
    }
    run.close();
    if (recorded) {
        state.counters["file_bytes_per_frame"] =
            static_cast<double>(std::filesystem::file_size(file)) /
            static_cast<double>(state.iterations());
        std::filesystem::remove(file);
    }
}

void BM_FrameWithTouches(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_FrameWithTouches)->Arg(1)->Arg(17);

void BM_RecordedFrameWithTouches(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_RecordedFrameWithTouches)->Arg(1)->Arg(17);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The recorder's extra per frame, against a window's frame, once both ran.
    struct Reporter : benchmark::ConsoleReporter {
        std::map<int64_t, double> plain;
        void ReportRuns(const std::vector<Run>& runs) override {
            for (Run run : runs) {
                const std::string name = run.benchmark_name();
                const int64_t touches = std::stoll(name.substr(name.find('/') + 1));
                const double seconds = run.GetAdjustedRealTime() / 1e9;
                if (name.rfind("BM_FrameWithTouches", 0) == 0) {
                    plain[touches] = seconds;
                } else if (plain.count(touches) != 0) {
                    run.counters["share_of_frame"] =
                        (seconds - plain[touches]) / kWindowFrameSeconds;
                }
                ConsoleReporter::ReportRuns({run});
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
