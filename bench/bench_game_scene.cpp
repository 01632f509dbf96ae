// The game scene of a level with the game's content: the world, both bars (the radar's timeline
// looping) and the closed level selection. A steady frame while nothing is tapped, and building
// the scene with its layouts already parsed. Nothing is drawn (headless).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "AppDelegate.h"
#include "ZuGameScene.h"
#include "ZuPlayerInfo.h"
#include "bench_game.h"
#include "ct/base/ref.h"
#include "ct/layout/layout_loader.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "steady_frames.h"

namespace {

namespace fs = std::filesystem;

void BM_GameSceneSteadyFrame(benchmark::State& state) {
    if (!ct::bench::prepareGame(state, "world_2012.plist")) {
        return;
    }
    ZuLevelInfo* level = ZuPlayerInfo::getInstance()->getLevelInfo("2012");
    // Entered before: no introduction panel over the field.
    level->diveInto();
    auto* manager = ct::SceneManager::getInstance();
    manager->runWithScene(ZuGameScene::sceneWith(level));
    // Warm-up: the date rolls have settled, the field is full and the banner was asked for.
    const int itemsOnField = 1;
    ct::bench::measureSteadyFrames(state, manager, itemsOnField, 60 * 60, "time_per_frame");
    ct::bench::tearDownGame();
}

void BM_SceneWith(benchmark::State& state) {
    if (!ct::bench::prepareGame(state, "world_2012.plist")) {
        return;
    }
    ZuLevelInfo* level = ZuPlayerInfo::getInstance()->getLevelInfo("2012");
    level->diveInto();
    ct::bench::measureSceneBuilds(state, [&] { return ZuGameScene::sceneWith(level); });
    ct::bench::tearDownGame();
}

}  // namespace

BENCHMARK(BM_GameSceneSteadyFrame);
BENCHMARK(BM_SceneWith)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
