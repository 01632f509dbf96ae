#pragma once
// What the launch sets up before any screen, for the benchmarks of whole screens: the game's
// content, a store in memory with the launch's flag, the design resolution and a fixed random
// sequence; and its teardown.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "AppDelegate.h"
#include "ZuPlayerInfo.h"
#include "bench_res.h"
#include "engine/base/ref.h"
#include "engine/layout/layout_loader.h"
#include "engine/platform/scene_manager.h"
#include "engine/scene/scene.h"
#include "engine/storage/file_search.h"
#include "engine/storage/key_value_store.h"

namespace ct::bench {

// False, and the benchmark skipped, when `contentFile` is not in the content.
inline bool prepareGame(benchmark::State& state, const char* contentFile) {
    if (!std::filesystem::exists(resourceDirectory() / contentFile)) {
        state.SkipWithError("no such content in res/");
        return false;
    }
    FileSearch::getInstance()->setSearchPaths({resourceDirectory().string()});
    KeyValueStore::open(":memory:");
    KeyValueStore::getInstance()->setBoolForKey("FiveSwitch", true);
    SceneManager* manager = SceneManager::getInstance();
    manager->setAnimationInterval(1.0 / 60.0);
    manager->setDesignResolutionSize(AppDelegate::kDesignWidth, AppDelegate::kDesignHeight,
                                     ResolutionPolicy::FixedWidth);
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
    SceneManager::destroyInstance();
    ZuPlayerInfo::destroyInstance();
    LayoutLoader::destroyInstance();
    KeyValueStore::close();
}

}  // namespace ct::bench
