// One frame of N bottom bars of the game's content in their steady state: the radar timeline
// looping, no digit rolling. Nothing is drawn (headless).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "ButtomBar.h"
#include "GameServices.h"
#include "bench_res.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage/file_search.h"
#include "ct/ttf/ttf_fonts.h"
#include "steady_frames.h"

namespace {

namespace fs = std::filesystem;

void BM_ButtomBarFrame(benchmark::State& state) {
    const ct::ttf::InstalledFonts fonts;
    const auto count = static_cast<int>(state.range(0));
    if (!fs::exists(ct::bench::resourceDirectory() / ButtomBar::kLayoutFile)) {
        state.SkipWithError("no ButtomBar.csb in res/");
        return;
    }
    ct::FileSearch::getInstance()->setSearchPaths({ct::bench::resourceDirectory().string()});
    auto* manager = GameServices::setUpSceneManager();
    auto* scene = ct::Scene::create();
    manager->runWithScene(scene);
    for (int i = 0; i < count; ++i) {
        ButtomBar* bar = ButtomBar::create();
        bar->setTime(2015, 4, 1);
        bar->setBattery(6);
        scene->addChild(bar);
    }
    // Warm-up past the loop's end, so the timeline has wrapped at least once.
    ct::bench::measureSteadyFrames(state, manager, count, 200, "time_per_bar");
    ct::SceneManager::destroyInstance();
}

}  // namespace

BENCHMARK(BM_ButtomBarFrame)->Arg(1)->Arg(10)->Arg(100)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
