#include "runner.h"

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

namespace chronotap {
namespace {

constexpr double kDefaultHeadlessSeconds = 10;
// Headless autoplay without --quit-after plays until its turns are done (or for ever).
constexpr double kAutoplayForever = 1e7;

struct Options {
    bool headless = false;
    double quitAfter = 0;  // 0: until the window is closed (windowed) or the default (headless)
    bool quitAfterGiven = false;
    int frameWidth = 720;
    int frameHeight = 1280;
    std::string screenshot;
    std::string res;
    std::string store;
    DriverStart start;
    std::string record;
    std::string replay;
    bool autoplay = false;
    int autoplayTurns = 0;  // 0: until quit
};

void printUsage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: chronotap [--headless] [--frame-size WxH] [--quit-after SECONDS]\n"
        "                 [--screenshot PATH] [--res DIR] [--store PATH] [--start START]\n"
        "                 [--record FILE]\n"
        "                 [--autoplay [--autoplay-turns N]]\n"
        "       chronotap --replay FILE [--res DIR] [--store PATH] [--screenshot PATH]\n"
        "       chronotap store ...   inspect or edit a saved game (chronotap store --help)\n"
        "       chronotap --drive     the automation driver (JSON lines on standard input)\n"
        "  --headless            draw offscreen with the software renderer, on virtual time\n"
        "                        (as fast as the CPU allows); no display needed\n"
        "  --frame-size WxH      frame size in pixels (default 720x1280); a window is scaled\n"
        "                        down to fit the screen\n"
        "  --quit-after SECONDS  quit after this time: real seconds in a window (default: when\n"
        "                        the window is closed), virtual seconds headless (default %g)\n"
        "  --screenshot PATH     write a PNG of the last frame to PATH when quitting\n"
        "  --res DIR             the content folder (default: $CHRONOTAP_RES if set, else res\n"
        "                        in the working directory)\n"
        "  --store PATH          the saved game (default: %s)\n"
        "  --start START         the first scene: launch (default, the home screen),\n"
        "                        world:FILE (a level's play field, from its world file) or\n"
        "                        level:NAME (the game scene of that level, as the level\n"
        "                        selection opens it: level:2012)\n"
        "  --record FILE         write what comes in from outside (touches, the Java side's\n"
        "                        answers) to FILE, for --replay\n"
        "  --replay FILE         play a recording back headless on virtual time, from its\n"
        "                        recorded store (into an empty --store, default in memory);\n"
        "                        exit status 2 when the recording is refused, 1 when the\n"
        "                        replay went another way\n"
        "  --autoplay            a built-in player plays: the guide, the level selection, the\n"
        "                        stages and the boxes, turn after turn, by touches as a person\n"
        "                        would (in a window at real speed; headless as fast as it can,\n"
        "                        until --quit-after if given)\n"
        "  --autoplay-turns N    with --autoplay: quit once N play-throughs are finished and the\n"
        "                        home screen is back (default: play until quit)\n"
        "Without a display and without --headless, the game runs headless for --quit-after\n"
        "seconds and writes a screenshot of its last frame to a path it prints.\n",
        kDefaultHeadlessSeconds, ct::KeyValueStore::defaultPath().c_str());
}

// False, with what was wrong in `problem`, for a bad command line.
bool parseOptions(int argc, char** argv, Options& options, std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            std::exit(0);
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--quit-after" && hasValue) {
            char* end = nullptr;
            options.quitAfter = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(options.quitAfter >= 0) || options.quitAfter > 1e7) {
                problem =
                    std::string("--quit-after needs a number of seconds, not '") + argv[i] + "'";
                return false;
            }
            options.quitAfterGiven = true;
        } else if (arg == "--frame-size" && hasValue) {
            char tail = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &options.frameWidth, &options.frameHeight,
                            &tail) != 2 ||
                options.frameWidth <= 0 || options.frameHeight <= 0 || options.frameWidth > 16384 ||
                options.frameHeight > 16384) {
                problem = std::string("--frame-size needs WxH in pixels, not '") + argv[i] + "'";
                return false;
            }
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (arg == "--res" && hasValue) {
            options.res = argv[++i];
        } else if (arg == "--store" && hasValue) {
            options.store = argv[++i];
        } else if (arg == "--record" && hasValue) {
            options.record = argv[++i];
        } else if (arg == "--replay" && hasValue) {
            options.replay = argv[++i];
        } else if (arg == "--start" && hasValue) {
            const auto start = parseDriverStart(argv[++i]);
            if (!start) {
                problem = std::string("--start needs launch, world:FILE or level:NAME, not '") +
                          argv[i] + "'";
                return false;
            }
            options.start = *start;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--autoplay-turns" && hasValue) {
            char* end = nullptr;
            const long turns = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || end == argv[i] || turns < 1 || turns > 1000000) {
                problem = std::string("--autoplay-turns needs a number of play-throughs, not '") +
                          argv[i] + "'";
                return false;
            }
            options.autoplayTurns = static_cast<int>(turns);
        } else {
            // Only an option that takes a value can lack one; anything else is unknown.
            static constexpr std::string_view kTakeValues[] = {
                "--quit-after", "--frame-size", "--screenshot", "--res",           "--store",
                "--record",     "--replay",     "--start",      "--autoplay-turns"};
            const bool takesValue = std::find(std::begin(kTakeValues), std::end(kTakeValues),
                                              arg) != std::end(kTakeValues);
            problem = takesValue ? "'" + arg + "' needs a value" : "unknown option '" + arg + "'";
            return false;
        }
    }
    if (options.autoplayTurns > 0 && !options.autoplay) {
        problem = "--autoplay-turns needs --autoplay";
        return false;
    }
    return true;
}

std::string defaultScreenshotPath() {
    std::error_code error;
    std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    if (error) {
        directory = ".";
    }
    std::string own = (directory / "chronotap-XXXXXX").string();  // a folder of this run's own
    return ((::mkdtemp(own.data()) != nullptr ? std::filesystem::path(own) : directory) /
            "chronotap-last-frame.png")
        .string();
}

// Empty when `res` holds what the launch reads first; else why not, in one line. Without them
// the game would start black, with an error for every file it asks for.
std::string contentFolderProblem(const std::string& res) {
    std::error_code error;
    if (!std::filesystem::is_directory(res, error)) {
        return "the content folder '" + res + "' does not exist";
    }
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
    Options options;
    std::string problem;
    if (!parseOptions(argc, argv, options, problem)) {
        std::fprintf(stderr, "chronotap: %s\n", problem.c_str());
        printUsage(stderr);
        return 2;
    }
    if (!options.replay.empty()) {
        return runReplay({options.replay, options.res,
                          options.store.empty() ? ":memory:" : options.store, options.screenshot});
    }
    if (options.res.empty()) {
        options.res = defaultResourceDirectory();
    }
    if (const std::string contentProblem = contentFolderProblem(options.res);
        !contentProblem.empty()) {
        std::fprintf(stderr, "chronotap: %s\n", contentProblem.c_str());
        return 1;
    }
    if (!options.headless) {
        std::string reason;
        if (!ct::sdl::SdlPlatform::hasDisplay(&reason)) {
            options.headless = true;
            if (!options.quitAfterGiven) {
                options.quitAfter = kDefaultHeadlessSeconds;
            }
            if (options.screenshot.empty()) {
                options.screenshot = defaultScreenshotPath();
            }
            std::printf("chronotap: no display (%s); running headless for %g s instead\n",
                        reason.c_str(), options.quitAfter);
        }
    } else if (!options.quitAfterGiven) {
        options.quitAfter = kDefaultHeadlessSeconds;
    }

    if (options.autoplay && options.headless && !options.quitAfterGiven) {
        options.quitAfter = kAutoplayForever;
    }

    if (options.store.empty()) {
        options.store = ct::KeyValueStore::defaultPath();
    }
    GameRun::Options run;
    run.resourceDirectory = options.res;
    run.storePath = options.store;
    run.allowUnsavedStore = true;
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
    GameRun game;
    std::string error;
    const bool opened = game.open(std::move(run), error);
    switch (game.storeOpened()) {
        case ct::KeyValueStore::OpenResult::Locked:
            std::fprintf(stderr,
                         "chronotap: %s is in use by another chronotap; progress is not saved\n",
                         options.store.c_str());
            break;
        case ct::KeyValueStore::OpenResult::Busy:
            std::fprintf(stderr,
                         "chronotap: %s is held by another program; progress is not saved\n",
                         options.store.c_str());
            break;
        case ct::KeyValueStore::OpenResult::Failed:
            std::fprintf(stderr, "chronotap: %s could not be opened; progress is not saved\n",
                         options.store.c_str());
            break;
        default:
            break;
    }
    if (!opened) {
        if (game.failure() == GameRun::Failure::Usage) {
            std::fprintf(stderr, "chronotap: --start level:%s: %s\n",
                         options.start.argument.c_str(), error.c_str());
            printUsage(stderr);
            return 2;
        }
        std::fprintf(stderr, "chronotap: %s\n", error.c_str());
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
        for (const std::string& url : game.urls()->getURLs()) {
            std::printf("chronotap: the game asked to open %s (not opened: headless)\n",
                        url.c_str());
        }
    } else {
        frames = lineAtFirstFrame ? app.runLoop(options.quitAfter, frameShown)
                                  : app.runLoop(options.quitAfter);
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
