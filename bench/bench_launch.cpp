// The whole launch, headless, against the content in res/: reading the configurations,
// preloading every sound, the first scene, and all of it through the application delegate the
// native start hook creates.
// Goal: the whole launch under 150 ms.
//
// Sound goes through SDL_mixer with SDL's dummy audio driver (unless SDL_AUDIODRIVER says
// otherwise): every effect and voice is really decoded; opening the device is not timed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FrontLayer.h"
#include "GameServices.h"
#include "PreLoading.h"
#include "ZuPlayerInfo.h"
#include "ct/audio/audio_engine.h"
#include "ct/base/log.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/sdl/sdl_audio.h"
#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "ct/ttf/ttf_fonts.h"
#include "game_process_main.h"

#include "bench_res.h"

namespace {

namespace fs = std::filesystem;

// A store file in a temporary folder, as on a device; it outlives every process start.
class StoreFile {
  public:
    StoreFile() {
        char pattern[] = "/tmp/chronotap-bench-launch-XXXXXX";
        if (mkdtemp(pattern)) {
            _dir = pattern;
        }
    }
    ~StoreFile() {
        std::error_code ignored;
        fs::remove_all(_dir, ignored);
    }
    [[nodiscard]] std::string path() const {
        return _dir.empty() ? ":memory:" : (_dir / "store.sqlite").string();
    }

  private:
    fs::path _dir;
};

// A process start: the services closed and opened again, so no engine, no player progress, no
// loaded sounds; the store file remains.
void freshProcess(GameServices& services, const std::string& storePath = ":memory:") {
    GameServices::Options options;
    options.resourceDirectory = ct::bench::resourceDirectory().string();
    options.storePath = storePath;
    options.fontMetrics = &ct::ttf::TtfFonts::instance();
    options.audio = std::make_unique<ct::sdl::SdlAudioBackend>();
    services.open(std::move(options));
}

// Content errors and missing files would flood the output at every iteration.
void quietLog() {
    ct::setMinimumLogLevel(ct::LogLevel::Error);
    ct::setLogSink([](ct::LogLevel, std::string_view) {});
}

void reportContent(benchmark::State& state) {
    const bool present =
        fs::exists(ct::bench::resourceDirectory() / ZuPlayerInfo::kLevelConfigFile);
    state.SetLabel(present ? "res: " + ct::bench::resourceDirectory().string()
                           : "res has no content yet: " + ct::bench::resourceDirectory().string());
    state.counters["levels"] =
        static_cast<double>(ZuPlayerInfo::getInstance()->getLevelInfos().size());
    state.counters["effects_loaded"] =
        static_cast<double>(ct::AudioEngine::getInstance()->getLoadedEffectCount());
}

void BM_LaunchWhole(benchmark::State& state) {
    StoreFile store;
    GameServices services;
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess(services, store.path());
        ct::SceneManager::getInstance()->setView(ct::View::create("bench", {720, 1280}));
        state.ResumeTiming();
        benchmark::DoNotOptimize(services.launch());
        ct::SceneManager::getInstance()->stepFrame();
    }
    reportContent(state);
}
// Fixed counts: the untimed set-up of each iteration (a sound device opened) outweighs the timed
// part.
BENCHMARK(BM_LaunchWhole)->Unit(benchmark::kMillisecond)->Iterations(30);

// Phase 1: the player-progress singleton reads both configurations and every level record.
void BM_LaunchReadConfigurations(benchmark::State& state) {
    StoreFile store;
    GameServices services;
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess(services, store.path());
        ct::FileSearch::getInstance()->addSearchPath("res");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ZuPlayerInfo::getInstance());
    }
    reportContent(state);
}
BENCHMARK(BM_LaunchReadConfigurations)->Unit(benchmark::kMillisecond)->Iterations(30);

// Phase 2: every voice, effect and music file preloaded.
void BM_LaunchPreloading(benchmark::State& state) {
    GameServices services;
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess(services);
        ct::FileSearch::getInstance()->addSearchPath("res");
        state.ResumeTiming();
        benchmark::DoNotOptimize(PreLoading().loading());
    }
    reportContent(state);
}
BENCHMARK(BM_LaunchPreloading)->Unit(benchmark::kMillisecond)->Iterations(30);

// Phase 3: the home screen built and run as the first scene, through its first frame.
void BM_LaunchFirstScene(benchmark::State& state) {
    StoreFile store;
    GameServices services;
    quietLog();
    for (auto _ : state) {
        state.PauseTiming();
        freshProcess(services, store.path());
        ct::FileSearch::getInstance()->addSearchPath("res");
        ZuPlayerInfo::getInstance();
        state.ResumeTiming();
        ct::SceneManager* manager = ct::SceneManager::getInstance();
        manager->runWithScene(FrontLayer::Scene());
        manager->stepFrame();
    }
}
BENCHMARK(BM_LaunchFirstScene)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    return ct::bench::runAsTheGameProcess(argc, argv);
}
