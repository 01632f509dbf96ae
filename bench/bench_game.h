#pragma once
// What the launch sets up before any screen, for the benchmarks of whole screens: the game's
// content, a store in memory with the launch's flag, the design resolution (the game's services,
// GameServices) and a fixed random sequence; and its teardown.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "GameServices.h"
#include "bench_res.h"
#include "ct/base/ref.h"
#include "ct/platform/scene_manager.h"
#include "ct/scene/scene.h"
#include "ct/storage/key_value_store.h"
#include "ct/ttf/ttf_fonts.h"

namespace ct::bench {

// The services of the benchmark running now.
inline GameServices& gameServices() {
    static GameServices services;
    return services;
}

// False, and the benchmark skipped, when `contentFile` is not in the content.
inline bool prepareGame(benchmark::State& state, const char* contentFile) {
    if (!std::filesystem::exists(resourceDirectory() / contentFile)) {
        state.SkipWithError("no such content in res/");
        return false;
    }
    GameServices::Options options;
    options.searchPaths = {resourceDirectory().string()};
    options.fontMetrics = &ttf::TtfFonts::instance();
    gameServices().open(std::move(options));
    KeyValueStore::getInstance()->setBoolForKey("FiveSwitch", true);
    srand48(2015);
    return true;
}

// One iteration per scene `make` builds, its layouts already parsed and cached by a first build;
// tearing each down is not timed.
inline void measureSceneBuilds(benchmark::State& state, const std::function<Scene*()>& make) {
    RefPtr<Scene> first = make();
    AutoreleasePool::getInstance().drain();
    for (auto _ : state) {
        RefPtr<Scene> scene = make();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}

inline void tearDownGame() {
    gameServices().close();
}

}  // namespace ct::bench
