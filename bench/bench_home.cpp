// The home screen with the game's content in its heaviest state: the eco picture over the girl,
// so two bars, two level selections and two albums of 27 entries each. Building it with its
// layouts already parsed, and a steady frame while nothing is tapped. Nothing is drawn.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AppDelegate.h"
#include "FrontLayer.h"
#include "JniBriage.h"
#include "ZuPlayerInfo.h"
#include "engine/base/ref.h"
#include "engine/layout/layout_loader.h"
#include "engine/platform.h"
#include "engine/platform/static_method_lookup_recorder.h"
#include "engine/scene.h"
#include "engine/storage/file_search.h"
#include "engine/storage/key_value_store.h"

#include "bench_res.h"
#include "steady_frames.h"

namespace {

namespace fs = std::filesystem;

// Later launches with 2012 half done: no guide, the eco picture and its second bar.
bool prepare(benchmark::State& state) {
    if (!fs::exists(ct::bench::resourceDirectory() / FrontLayer::kBarFile)) {
        state.SkipWithError("no home content in res/");
        return false;
    }
    ct::FileSearch::getInstance()->setSearchPaths({ct::bench::resourceDirectory().string()});
    ct::KeyValueStore::open(":memory:");
    ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
    store->setBoolForKey("FiveSwitch", true);
    store->setBoolForKey(FrontLayer::kNotFirstTimeKey, true);
    store->setIntegerForKey("2012StageSaveKey", 1);
    auto* manager = ct::SceneManager::getInstance();
    manager->setAnimationInterval(1.0 / 60.0);
    manager->setDesignResolutionSize(AppDelegate::kDesignWidth, AppDelegate::kDesignHeight,
                                     ct::ResolutionPolicy::FixedWidth);
    srand48(2015);
    return true;
}

void tearDown() {
    ct::SceneManager::destroyInstance();
    ZuPlayerInfo::destroyInstance();
    ct::LayoutLoader::destroyInstance();
    ct::KeyValueStore::close();
}

// A Java side that answers every method of the bridge, as a phone's does.
struct JavaSide {
    JavaSide() {
        for (const JniBriage::Method& method : JniBriage::kStaticMethods) {
            if (method.signature == "()F") {
                java.answer(JniBriage::kClassName, method.name, method.signature, 1.0f);
            } else {
                java.answer(JniBriage::kClassName, method.name, method.signature);
            }
        }
        java.install();
    }
    ~JavaSide() { ct::StaticMethodLookup::setBackend(nullptr); }
    ct::StaticMethodRecorder java;
};

void BM_HomeSteadyFrame(benchmark::State& state) {
    if (!prepare(state)) {
        return;
    }
    JavaSide java;
    auto* manager = ct::SceneManager::getInstance();
    manager->runWithScene(FrontLayer::Scene());
    // Warm-up: the bars have slid in, the banner was asked for, the girl blinks.
    ct::bench::measureSteadyFrames(state, manager, 1, 10 * 60, "time_per_frame");
    tearDown();
}

void BM_HomeBuild(benchmark::State& state) {
    if (!prepare(state)) {
        return;
    }
    JavaSide java;
    // Once, so that every layout is parsed and cached.
    ct::RefPtr<ct::Scene> first = FrontLayer::Scene();
    ct::AutoreleasePool::getInstance().drain();
    for (auto _ : state) {
        ct::RefPtr<ct::Scene> scene = FrontLayer::Scene();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        ct::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    first.reset();
    tearDown();
}

}  // namespace

BENCHMARK(BM_HomeSteadyFrame);
BENCHMARK(BM_HomeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
