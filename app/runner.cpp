#include "runner.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FrontLayer.h"
#include "PreLoading.h"
#include "ZuPlayerInfo.h"
#include "autoplay.h"
#include "ct/audio/audio_engine.h"
#include "ct/base/allocator.h"
#include "ct/base/log.h"
#include "ct/headless/recording_url_opener.h"
#include "ct/platform.h"
#include "ct/sdl/sdl_audio.h"
#include "ct/sdl/sdl_platform.h"
#include "ct/storage/key_value_store.h"
#include "desktop_java_side.h"
#include "driver_capture.h"
#include "driver_options.h"
#include "driver_recording.h"
#include "driver_replay.h"
#include "game_run.h"
#include "runner_options.h"

namespace chronotap {
namespace {

// Empty when `res` holds what the launch reads first; else why not, in one line. Without them
// the game would start black, with an error for every file it asks for.
std::string contentFolderProblem(const std::string& res) {
    // The error_code overloads keep the file checks from throwing: a path that cannot be examined
    // simply counts as not there.
    std::error_code error;
    if (!std::filesystem::is_directory(res, error)) {
        return "the content folder '" + res + "' does not exist";
    }
    // The names come from the classes that own them, so a file renamed there is followed here. The
    // first one missing ends the check.
    for (const char* name : {ZuPlayerInfo::kLevelConfigFile, ZuPlayerInfo::kPersonalityConfigFile,
                             PreLoading::kGirlConfigFile, FrontLayer::kBarFile}) {
        if (!std::filesystem::is_regular_file(std::filesystem::path(res) / name, error)) {
            return "the content folder '" + res + "' has no " + name +
                   ": it is not the game's content";
        }
    }
    return {};
}

}  // namespace

int runGame(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    RunnerOptions options;
    std::string problem;
    if (!parseRunnerOptions(argc, argv, options, problem)) {
        std::fprintf(stderr, "chronotap: %s\n", problem.c_str());
        printRunnerUsage(stderr);
        return 2;
    }
    if (options.help) {
        printRunnerUsage(stdout);
        return 0;
    }
    // A play-through logs thousands of info lines (every touch the game handles); a player
    // sees the problems only.
    ct::setMinimumLogLevel(options.verbose ? ct::LogLevel::Debug : ct::LogLevel::Warning);
    if (options.res.empty()) {
        options.res = defaultResourceDirectory();
    }
    // A replay too: without the content it would diverge after an error for every file.
    if (const std::string contentProblem = contentFolderProblem(options.res);
        !contentProblem.empty()) {
        std::fprintf(stderr, "chronotap: %s\n", contentProblem.c_str());
        return 1;
    }
    if (!options.replay.empty()) {
        return runReplay({options.replay, options.res,
                          options.store.empty() ? ":memory:" : options.store, options.screenshot});
    }
    if (!options.headless) {
        std::string reason;
        if (!ct::sdl::SdlPlatform::hasDisplay(&reason)) {
            // What was meant for a window, for as long as it says: --quit-after, else the
            // default, else (for autoplay with turns) until those turns are played.
            options.headless = true;
            const bool untilTurns = options.autoplayTurns > 0 && !options.quitAfterGiven;
            if (!options.quitAfterGiven) {
                options.quitAfter = untilTurns ? kAutoplayForever : kDefaultHeadlessSeconds;
            }
            if (untilTurns) {
                std::printf(
                    "chronotap: no display (%s); running headless until %d play-through%s "
                    "finished instead\n",
                    reason.c_str(), options.autoplayTurns,
                    options.autoplayTurns == 1 ? " is" : "s are");
            } else {
                std::printf("chronotap: no display (%s); running headless for %g s instead\n",
                            reason.c_str(), options.quitAfter);
            }
            // Only a picture asked for is written: a folder of its own in /tmp would be left
            // behind by every such run.
            if (options.screenshot.empty()) {
                std::printf("chronotap: --screenshot PATH keeps a picture of the last frame\n");
            }
        }
    } else if (!options.quitAfterGiven) {
        // Headless autoplay plays until its turns are done, or for ever.
        options.quitAfter = options.autoplay ? kAutoplayForever : kDefaultHeadlessSeconds;
    }

    if (options.store.empty()) {
        options.store = ct::KeyValueStore::defaultPath();
    }
    GameRun::Options run;
    run.resourceDirectory = options.res;
    run.storePath = options.store;
    run.frameSize = {static_cast<float>(options.frameWidth),
                     static_cast<float>(options.frameHeight)};
    run.display = options.headless ? GameRun::Display::Offscreen : GameRun::Display::Window;
    // The Java side of the bridge, answered here: message boxes, adverts and sharing as
    // overlays in the game's own window.
    run.javaSide = GameRun::JavaSide::Desktop;
    run.start = options.start;
    run.recordPath = options.record;
    if (!options.headless) {
        // Headless runs go faster than real time: no sound (the engine's default backend)
        // rather than a rush; a window hands the web addresses to the desktop's browser.
        run.audio = std::make_unique<ct::sdl::SdlAudioBackend>();
        run.urlOpener = [](std::string_view url) { ct::sdl::openURLOnDesktop(url); };
        if (run.recordPath.empty()) {
            run.recordPath = flightRecordingPath(options.store);
            run.recordingRequired = false;
        }
    }
    if (!options.headless) {
        // The window's first frame needs no sound: the launch's effects are decoded after it.
        ct::AudioEngine::getInstance()->holdPreloads();
    }
    GameRun game;
    std::string error;
    const bool opened = game.open(std::move(run), error);
    if (!opened) {
        if (game.failure() == GameRun::Failure::Usage) {
            std::fprintf(stderr, "chronotap: --start level:%s: %s\n",
                         options.start.argument.c_str(), error.c_str());
            printRunnerUsage(stderr);
            return 2;
        }
        std::fprintf(stderr, "chronotap: %s\n", error.c_str());
        if (game.failure() == GameRun::Failure::Store && !options.headless) {
            // A player who started the game from a menu never sees standard error.
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "chronotap", error.c_str(), nullptr);
        }
        return 1;
    }
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    const ct::Size frame = game.frameSize();
    const ct::Size visible = manager->getVisibleSize();
    std::printf("chronotap: %s, frame %gx%g, design %gx%g points\n",
                options.headless ? "headless" : "window", frame.width, frame.height, visible.width,
                visible.height);
    if (game.recorder() != nullptr && options.record.empty()) {
        std::printf("chronotap: this session is recorded to %s\n", game.recorder()->path().c_str());
    }

    std::optional<RunnerAutoplay> autoplay;
    if (options.autoplay) {
        autoplay.emplace(*game.desktopJavaSide(), options.autoplayTurns);
        autoplay->start();
    }

    // CHRONOTAP_FIRST_FRAME_LINE=1: in a window, a line once the first frame is shown, for start-up
    // measurements; =quit also quits right there, as a program that only draws one frame would.
    const char* firstFrameLine = std::getenv("CHRONOTAP_FIRST_FRAME_LINE");
    const bool lineAtFirstFrame =
        firstFrameLine != nullptr &&
        (std::string_view(firstFrameLine) == "1" || std::string_view(firstFrameLine) == "quit");
    const bool quitAtFirstFrame = lineAtFirstFrame && std::string_view(firstFrameLine) == "quit";
    bool firstFrameShown = false;
    const auto frameShown = [&] {
        if (!firstFrameShown) {
            firstFrameShown = true;
            const std::chrono::duration<double, std::milli> since =
                std::chrono::steady_clock::now() - processStart;
            std::printf("chronotap: first frame drawn after %.1f ms\n", since.count());
            std::fflush(stdout);
        }
        return !quitAtFirstFrame;
    };

    ct::sdl::SdlPlatform& app = *game.sdlPlatform();
    uint64_t frames = 0;
    if (options.headless) {
        frames = game.runFrames(ct::framesFor(options.quitAfter));
        std::printf("chronotap: ran %llu frames (%.2f s of virtual time), quitting\n",
                    static_cast<unsigned long long>(frames), manager->getTotalTime());
        for (const std::string& url : game.openedURLs()) {
            std::printf("chronotap: the game asked to open %s (not opened: headless)\n",
                        url.c_str());
        }
    } else {
        // Once a second frame is shown (a run that ends after its first needs none of it),
        // what the launch freed goes back to the system and the effects it held are decoded.
        int framesShown = 0;
        frames = app.runLoop(options.quitAfter, [&] {
            const bool goOn = !lineAtFirstFrame || frameShown();
            if (goOn && ++framesShown == 2) {
                ct::giveBackFreePages();
                ct::AudioEngine::getInstance()->startHeldPreloads();
            }
            return goOn;
        });
        std::printf("chronotap: ran %llu frames, quitting\n",
                    static_cast<unsigned long long>(frames));
    }
    if (autoplay) {
        std::printf("chronotap: autoplay finished %d play-throughs (%d stages with a box)\n",
                    autoplay->finishedTurns(), autoplay->clearedStages());
    }
    int status = 0;
    if (!saveLastFrame(app, options.screenshot)) {
        status = 1;
    }
    autoplay.reset();
    // The process ends right after: the sound device and the window are left to its exit (the
    // store is still written and closed).
    game.leaveOpenAtExit();
    game.close();
    return status;
}

}  // namespace chronotap
