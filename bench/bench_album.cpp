// The data-file album with the game's content: building it (27 entries, the layouts already
// parsed) with one reached status, as on a first play-through, and with all 27, each entry then
// holding a girl; and a steady frame of the open album with its girls blinking. Nothing is drawn
// (headless).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ContentHelpers.h"
#include "DataFileView.h"
#include "GameServices.h"
#include "bench_res.h"
#include "ct/base/ref.h"
#include "ct/layout/layout_loader.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "ct/ttf/ttf_fonts.h"
#include "steady_frames.h"

namespace {

namespace fs = std::filesystem;

// The store as the launch leaves it, with `reached` statuses reached; false without the content.
bool prepare(benchmark::State& state, int reached) {
    if (!fs::exists(ct::bench::resourceDirectory() / "DataFileItem.csb")) {
        state.SkipWithError("no album content in res/");
        return false;
    }
    ct::FileSearch::getInstance()->setSearchPaths({ct::bench::resourceDirectory().string()});
    ct::KeyValueStore::open(":memory:");
    ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
    for (int n = 0; n < reached; ++n) {
        store->setBoolForKey(getStatusString(n / 9, n / 3 % 3, n % 3), true);
    }
    GameServices::setUpSceneManager();
    return true;
}

void tearDown() {
    ct::SceneManager::destroyInstance();
    ct::LayoutLoader::destroyInstance();
    ct::KeyValueStore::close();
}

void BM_AlbumCreateWithFile(benchmark::State& state) {
    const ct::ttf::InstalledFonts fonts;
    if (!prepare(state, static_cast<int>(state.range(0)))) {
        return;
    }
    // Once, so that every layout is parsed and cached.
    ct::RefPtr<DataFileView> first(DataFileView::createWithFile("tex_background.png"));
    ct::AutoreleasePool::getInstance().drain();
    for (auto _ : state) {
        ct::RefPtr<DataFileView> album(DataFileView::createWithFile("tex_background.png"));
        benchmark::DoNotOptimize(album.get());
        state.PauseTiming();
        album.reset();
        ct::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    first.reset();
    tearDown();
}

void BM_AlbumSteadyFrame(benchmark::State& state) {
    const ct::ttf::InstalledFonts fonts;
    const auto reached = static_cast<int>(state.range(0));
    if (!prepare(state, reached)) {
        return;
    }
    auto* manager = ct::SceneManager::getInstance();
    ct::Scene* scene = ct::Scene::create();
    manager->runWithScene(scene);
    ct::Layer* home = ct::Layer::create();
    scene->addChild(home);
    // Open, as the home screen leaves it after its album button.
    DataFileView* album = DataFileView::createWithFile("tex_background.png");
    home->addChild(album, 3);
    album->addTouchLayer();
    ct::bench::measureSteadyFrames(state, manager, reached, 600, "time_per_girl");
    tearDown();
}

}  // namespace

BENCHMARK(BM_AlbumCreateWithFile)->Arg(1)->Arg(27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumSteadyFrame)->Arg(1)->Arg(27);
BENCHMARK_MAIN();
