// The whole launch, headless, against the content in res/: reading the configurations,
// preloading every sound, the first scene, and all of it through the application delegate.
// Goal: the whole launch under 150 ms.
//
// Sound goes to FileReadingAudio below unless a real decoder is linked in: it reads every
// file it is asked to load, so the cost of finding and reading the files is in the figure,
// decoding is not.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "AppDelegate.h"
#include "FrontLayer.h"
#include "PreLoading.h"
#include "ZuPlayerInfo.h"
#include "engine/audio/audio_engine.h"
#include "engine/backend/headless/headless_app.h"
#include "engine/base/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/storage/file_search.h"
#include "engine/storage/key_value_store.h"

namespace {

namespace fs = std::filesystem;

class FileReadingAudio : public ct::AudioBackend {
  public:
    bool loadEffect(const std::string& fullPath) override { return read(fullPath); }
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 1; }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    bool loadMusic(const std::string& fullPath) override { return read(fullPath); }
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}

  private:
    bool read(const std::string& fullPath) {
        std::ifstream in(fullPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::lock_guard lock(_mutex);
        _bytes += bytes.size();
        return in.good() || in.eof();
    }
    std::mutex _mutex;
    std::size_t _bytes = 0;
};

fs::path resourceDirectory() {
    if (const char* env = std::getenv("CHRONOTAP_RES"); env && *env) {
        return env;
    }
    // bench/ sits next to res/ in the source tree.
    return fs::path(__FILE__).parent_path().parent_path() / "res";
}

// A process start: no engine, no player progress, no loaded sounds; the store file remains.
void freshProcess() {
    ZuPlayerInfo::destroyInstance();
    ct::SceneManager::destroyInstance();
    ct::AudioEngine::destroyInstance();
    ct::AudioEngine::getInstance()->setBackend(std::make_unique<FileReadingAudio>());
    ct::FileSearch* search = ct::FileSearch::getInstance();
    search->setResourceDirectory(resourceDirectory().string());
    search->setSearchPaths({});
    search->purgeCache();
}

// A store file in a temporary folder, as on a device; opened once for the whole run.
class StoreFile {
  public:
    StoreFile() {
        char pattern[] = "/tmp/chronotap-bench-launch-XXXXXX";
        if (mkdtemp(pattern)) {
            _dir = pattern;
            ct::KeyValueStore::open((_dir / "store.sqlite").string());
        }
    }
    ~StoreFile() {
        ct::KeyValueStore::close();
        std::error_code ignored;
        fs::remove_all(_dir, ignored);
    }

  private:
    fs::path _dir;
};

// Content errors and missing files would flood the output at every iteration.
void quietLog() {
    ct::setMinimumLogLevel(ct::LogLevel::Error);
    ct::setLogSink([](ct::LogLevel, std::string_view) {});
}

void reportContent(benchmark::State& state) {
    const bool present = fs::exists(resourceDirectory() / ZuPlayerInfo::kLevelConfigFile);
    state.SetLabel(present ? "res: " + resourceDirectory().string()
                           : "res has no content yet: " + resourceDirectory().string());
    state.counters["levels"] =
        static_cast<double>(ZuPlayerInfo::getInstance()->getLevelInfos().size());
    state.counters["effects_loaded"] =
        static_cast<double>(ct::AudioEngine::getInstance()->getLoadedEffectCount());
}

void BM_LaunchWhole(benchmark::State& state) {
    StoreFile store;
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess();
        ct::SceneManager::getInstance()->setView(ct::View::create("bench", {720, 1280}));
        AppDelegate delegate;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ct::HeadlessApp::launch(delegate));
        ct::SceneManager::getInstance()->stepFrame();
    }
    reportContent(state);
    freshProcess();
}
BENCHMARK(BM_LaunchWhole)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Phase 1: the player-progress singleton reads both configurations and every level record.
void BM_LaunchReadConfigurations(benchmark::State& state) {
    StoreFile store;
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess();
        ct::FileSearch::getInstance()->addSearchPath("res");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ZuPlayerInfo::getInstance());
    }
    reportContent(state);
    freshProcess();
}
BENCHMARK(BM_LaunchReadConfigurations)->Unit(benchmark::kMillisecond);

// Phase 2: every voice, effect and music file preloaded.
void BM_LaunchPreloading(benchmark::State& state) {
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess();
        ct::FileSearch::getInstance()->addSearchPath("res");
        state.ResumeTiming();
        benchmark::DoNotOptimize(PreLoading().loading());
    }
    reportContent(state);
    freshProcess();
}
BENCHMARK(BM_LaunchPreloading)->Unit(benchmark::kMillisecond);

// Phase 3: the home screen built and run as the first scene, through its first frame.
void BM_LaunchFirstScene(benchmark::State& state) {
    StoreFile store;
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess();
        ct::FileSearch::getInstance()->addSearchPath("res");
        ZuPlayerInfo::getInstance();
        state.ResumeTiming();
        ct::SceneManager* manager = ct::SceneManager::getInstance();
        manager->runWithScene(FrontLayer::Scene());
        manager->stepFrame();
    }
    freshProcess();
}
BENCHMARK(BM_LaunchFirstScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
