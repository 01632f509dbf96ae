// The home screen with the game's content in its heaviest state: the eco picture over the girl,
// so two bars, two level selections and two albums of 27 entries each. Building it with its
// layouts already parsed, and a steady frame while nothing is tapped. Nothing is drawn.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AppDelegate.h"
#include "ContentHelpers.h"
#include "FrontLayer.h"
#include "ZuPlayerInfo.h"
#include "ct/actions/action_manager.h"
#include "ct/base/ref.h"
#include "ct/layout/layout_loader.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "tests/support/java_side.h"

#include "bench_game.h"
#include "steady_frames.h"

namespace {

namespace fs = std::filesystem;

// Later launches with 2012 half done: no guide, the eco picture and its second bar.
bool prepare(benchmark::State& state) {
    if (!ct::bench::prepareGame(state, FrontLayer::kBarFile)) {
        return false;
    }
    ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
    store->setBoolForKey(FrontLayer::kNotFirstTimeKey, true);
    store->setIntegerForKey("2012StageSaveKey", 1);
    // Every status reached: each album shows 27 girls, 55 with the one at home.
    for (int faces = 0; faces < 3; ++faces) {
        for (int body = 0; body < 3; ++body) {
            for (int personality = 0; personality < 3; ++personality) {
                store->setBoolForKey(getStatusString(faces, body, personality), true);
            }
        }
    }
    return true;
}

void BM_HomeSteadyFrame(benchmark::State& state) {
    if (!prepare(state)) {
        return;
    }
    chronotap::test::CompleteJavaSide java;
    auto* manager = ct::SceneManager::getInstance();
    manager->runWithScene(FrontLayer::Scene());
    // Warm-up: the bars have slid in, the banner was asked for, the girl blinks.
    ct::bench::measureSteadyFrames(state, manager, 1, 10 * 60, "time_per_frame");
    // What a frame steps: nodes with running actions (the girls' and the bars' timelines).
    state.counters["animated_nodes"] =
        static_cast<double>(manager->getActionManager()->getTargetCount());
    ct::bench::tearDownGame();
}

void BM_HomeBuild(benchmark::State& state) {
    if (!prepare(state)) {
        return;
    }
    chronotap::test::CompleteJavaSide java;
    ct::bench::measureSceneBuilds(state, [&] { return FrontLayer::Scene(); });
    ct::bench::tearDownGame();
}

}  // namespace

BENCHMARK(BM_HomeSteadyFrame);
BENCHMARK(BM_HomeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
