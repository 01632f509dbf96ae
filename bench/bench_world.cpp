// One frame of a level's world with N wandering characters: each steps its movement, redraws
// its position and takes its drawing order from its height.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ZuWorld.h"
#include "alloc_counter.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/storage/file_search.h"
#include "engine/storage/property_list.h"

namespace {

namespace fs = std::filesystem;

// A scratch content folder with a world of `count` wandering characters that never spawns.
fs::path writeContent(int count) {
    const fs::path dir =
        fs::temp_directory_path() / ("chronotap_bench_world_" + std::to_string(count));
    fs::create_directories(dir);
    const ct::ValueMap character{{"Status", 2}, {"Render", ct::ValueMap{{"csd", ""}}}};
    ct::PropertyList::writeFile((dir / "sub.plist").string(), character);
    ct::PropertyList::writeFile((dir / "mainChara.plist").string(),
                                {{"Status", 3}, {"notTouch", true}, {"Render", ct::ValueMap{}}});
    ct::PropertyList::writeFile((dir / "world.plist").string(), {{"bgm", "none.mp3"},
                                                                 {"subCharacter", "sub.plist"},
                                                                 {"countDefault", count},
                                                                 {"countMax", count},
                                                                 {"interval", 1e6}});
    return dir;
}

void BM_WorldFrame(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const fs::path dir = writeContent(count);
    ct::FileSearch::getInstance()->setSearchPaths({dir.string()});
    srand48(2015);

    auto* manager = ct::SceneManager::getInstance();
    manager->setAnimationInterval(1.0 / 60.0);
    manager->setDesignResolutionSize(640, 900, ct::ResolutionPolicy::FixedWidth);
    manager->runWithScene(ZuWorld::Scene("world.plist"));
    for (int i = 0; i < 10; ++i) {
        manager->stepFrame();  // warm-up: every character has its speed, buffers their size
    }

    const uint64_t allocationsBefore = ct::bench::allocationCount();
    for (auto _ : state) {
        manager->stepFrame();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(ct::bench::allocationCount() - allocationsBefore) / frames;
    // Seconds per character per frame, shown with an SI prefix ("90n" is 90 ns).
    state.counters["time_per_character"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(count);
    ct::SceneManager::destroyInstance();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace

BENCHMARK(BM_WorldFrame)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
