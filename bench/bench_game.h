#pragma once
// What the launch sets up before any screen, for the benchmarks of whole screens: the game's
// content, a store in memory with the launch's flag, the design resolution and a fixed random
// sequence; and its teardown.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "AppDelegate.h"
#include "ZuPlayerInfo.h"
#include "bench_res.h"
#include "engine/layout/layout_loader.h"
#include "engine/platform/scene_manager.h"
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

inline void tearDownGame() {
    SceneManager::destroyInstance();
    ZuPlayerInfo::destroyInstance();
    LayoutLoader::destroyInstance();
    KeyValueStore::close();
}

}  // namespace ct::bench
