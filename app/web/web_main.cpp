// chronotap in a browser page: the same run of the game as the desktop window, with the
// browser's animation frame as its loop, the save on IndexedDB (written through after every
// committed write) and the page's query parameters as the runner's flags. The page
// (index.html) mounts the save folder, holds the save's lock and starts this.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "autoplay.h"
#include "ct/headless/recording_audio_backend.h"
#include "ct/platform/scene_manager.h"
#include "ct/sdl/sdl_audio.h"
#include "ct/sdl/sdl_platform.h"
#include "ct/storage/key_value_store.h"
#include "game_run.h"
#include "page_driver.h"
#include "runner_options.h"

namespace chronotap {
namespace {

// Where the page mounts IndexedDB, and where the preloaded content lies.
constexpr const char* kSaveFolder = "/save";
constexpr const char* kContentFolder = "/res";
constexpr size_t kAudioCallsKept = 1000;

// The tab lives as long as the game: nothing of the page is ever torn down.
struct Page {
    GameRun game;
    std::optional<RunnerAutoplay> autoplay;
    std::unique_ptr<PageDriver> driver;
};
Page* page = nullptr;

void openInNewTab(std::string_view url) {
    const std::string text(url);
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, text.c_str());
}

// The script's time in animation frames, for the page's benchmark.
struct FrameStats {
    uint64_t callbacks = 0;
    uint64_t frames = 0;
    double scriptMs = 0;
    double longestMs = 0;
};
FrameStats stats;
// --headless in the page: virtual time as fast as the tab allows, one frame drawn a callback.
bool fast = false;
constexpr double kFastBudgetMs = 12;

// The page's animation frame: what came in since the last one, then the frames due by now.
void frame() {
    const double start = emscripten_get_now();
    ct::sdl::SdlPlatform& platform = *page->game.sdlPlatform();
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    platform.pumpEvents();
    if (fast) {
        while (emscripten_get_now() - start < kFastBudgetMs && manager->isAnimating() &&
               !manager->isEndRequested()) {
            platform.stepFrame(false);
            ++stats.frames;
        }
        platform.stepFrame(true);
        ++stats.frames;
    } else {
        stats.frames += platform.stepRealTime(start / 1000.0);
    }
    const double spent = emscripten_get_now() - start;
    ++stats.callbacks;
    stats.scriptMs += spent;
    stats.longestMs = std::max(stats.longestMs, spent);
    if (manager->isEndRequested()) {
        emscripten_cancel_main_loop();
        EM_ASM({ Module.chronotapEnded(); });
    }
}

void fail(const std::string& sentence) {
    std::fprintf(stderr, "chronotap: %s\n", sentence.c_str());
    EM_ASM({ Module.chronotapFailed(UTF8ToString($0)); }, sentence.c_str());
}

}  // namespace
}  // namespace chronotap

extern "C" {

// The animation frames so far: how many, the game frames they ran, the script's time in them.
EMSCRIPTEN_KEEPALIVE const char* chronotap_frame_stats() {
    static std::string answer;
    using chronotap::stats;
    answer = "{\"callbacks\":" + std::to_string(stats.callbacks) +
             ",\"frames\":" + std::to_string(stats.frames) +
             ",\"script_ms\":" + std::to_string(stats.scriptMs) +
             ",\"longest_ms\":" + std::to_string(stats.longestMs) + "}";
    return answer.c_str();
}

// chronotap.drive(line) in the page: the driver's query commands on the running game.
EMSCRIPTEN_KEEPALIVE const char* chronotap_drive(const char* line) {
    static std::string answer;
    using chronotap::page;
    answer = page != nullptr && page->driver
                 ? page->driver->handle(line)
                 : std::string(R"({"ok":false,"error":"The game has not started."})");
    return answer.c_str();
}
}

int main(int argc, char** argv) {
    using namespace chronotap;
    RunnerOptions options;
    std::string problem;
    if (!parseRunnerOptions(argc, argv, options, problem)) {
        fail("the page's address: " + problem);
        return 0;
    }
    page = new Page;
    // Every committed write goes on to IndexedDB at once: a closed tab loses nothing saved.
    ct::KeyValueStore::setCommitObserver(
        [](const std::string&) { EM_ASM({ Module.chronotapPersist(); }); });

    GameRun::Options run;
    run.resourceDirectory = kContentFolder;
    run.storePath = std::string(kSaveFolder) + "/store.sqlite";
    run.frameSize = {static_cast<float>(options.frameWidth),
                     static_cast<float>(options.frameHeight)};
    run.display = GameRun::Display::Window;
    run.fitToScreen = false;  // the page scales the canvas to the window
    run.javaSide = GameRun::JavaSide::Desktop;
    // The advert's banner has a strip of its own under the canvas: never over the game.
    run.bannerPresenter = [](ct::Node* banner) {
        EM_ASM({ Module.chronotapBanner($0); }, banner != nullptr);
    };
    // The page's driver answers `audio` with what the sound was asked to do (the newest calls).
    run.audio = std::make_unique<ct::RecordingAudioBackend>(
        std::make_unique<ct::sdl::SdlAudioBackend>(), kAudioCallsKept);
    run.urlOpener = openInNewTab;
    run.start = options.start;
    std::string error;
    if (!page->game.open(std::move(run), error)) {
        fail(error);
        return 0;
    }
    page->driver = std::make_unique<PageDriver>(page->game);
    fast = options.headless;
    if (options.autoplay) {
        page->autoplay.emplace(*page->game.desktopJavaSide(), options.autoplayTurns);
        page->autoplay->start();
    }
    EM_ASM({ Module.chronotapStarted(); });
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
