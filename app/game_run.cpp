/*
 * Brings a game run up as a chain of steps, each answering false with a sentence in `error` and a
 * kind in `_failure`, and takes it down through one close(). open() puts a Java side in place,
 * then has openServices(), startRecording() and startScene() run in that order, before, during or
 * after the platform's set-up depending on the display and the start. A failed step leads to
 * close(), which copes with a half-opened run by checking what exists. The two scene makers seed
 * the random generator from the run's clock, so the services must have set that clock first.
 */
#include "game_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "JniBriage.h"
#include "ZuGameScene.h"
#include "ZuPlayerInfo.h"
#include "ZuWorld.h"
#include "bridge_answers.h"
#include "ct/audio/audio_engine.h"
#include "ct/base/log.h"
#include "ct/headless/headless_platform.h"
#include "ct/headless/recording_native_alert_presenter.h"
#include "ct/headless/recording_static_method_backend.h"
#include "ct/platform/clock.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/static_method_lookup.h"
#include "ct/scene/scene.h"
#include "ct/sdl/sdl_audio.h"
#include "ct/sdl/sdl_platform.h"
#include "ct/storage/file_search.h"
#include "ct/ttf/ttf_fonts.h"
#include "desktop_java_side.h"
#include "driver_recording.h"

namespace chronotap {

// The file is looked up before the generator is seeded, so a missing world leaves the random
// sequence untouched.
ct::Scene* createWorldScene(const std::string& worldFile) {
    if (!ct::FileSearch::getInstance()->isFileExist(worldFile)) {
        return nullptr;
    }
    // On its own the world has no girl to seed the generator: seed it as she does.
    srand48(static_cast<long>(ct::Clock::now()));
    return ZuWorld::Scene(worldFile);
}

ct::Scene* createLevelScene(const std::string& name, std::string& error) {
    if (name == ZuPlayerInfo::kPresentLevelName) {
        error = "The level '" + name + "' is the present year, which is never played.";
        return nullptr;
    }
    // Reads the loaded level configuration, which is why startScene() calls prepare() before
    // coming here.
    ZuLevelInfo* level = ZuPlayerInfo::getInstance()->getLevelInfo(name);
    if (level == nullptr) {
        error = "The level '" + name + "' is not in " + ZuPlayerInfo::kLevelConfigFile + ".";
        return nullptr;
    }
    // The cast drops the fraction of a second: a clock of 1000.9 seeds with 1000. Two runs opened
    // at the same virtual time therefore draw the same random numbers.
    srand48(static_cast<long>(ct::Clock::now()));
    return ZuGameScene::sceneWith(level);
}

std::string defaultResourceDirectory() {
    const char* fromEnvironment = std::getenv("CHRONOTAP_RES");
    // A variable that is set but empty counts as unset: CHRONOTAP_RES="" gives "res". The null
    // test has to come first, as the second test reads the string.
    return fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? fromEnvironment : "res";
}

// Defined here rather than in the header, where the types held by several unique_ptr members are
// only declared and could not be destroyed.
GameRun::GameRun() = default;

GameRun::~GameRun() {
    close();
}

// Answers false every time, so that a step can set the kind and the sentence and leave in one
// statement.
bool GameRun::fail(Failure failure, std::string sentence, std::string& error) {
    _failure = failure;
    error = std::move(sentence);
    return false;
}

bool GameRun::open(Options options, std::string& error) {
    close();
    // Set before anything is built: close() does nothing on a run that is not open, so a failure
    // further down would otherwise leave its half-opened parts behind.
    _open = true;
    _failure = Failure::None;
    _storeOpened = ct::KeyValueStore::OpenResult::Opened;
    _frameSize = options.frameSize;
    if (options.resourceDirectory.empty()) {
        options.resourceDirectory = defaultResourceDirectory();
    }
    std::error_code ec;
    // With the error code passed in, a folder that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::is_directory(options.resourceDirectory, ec)) {
        close();
        return fail(Failure::Other,
                    "The resource folder '" + options.resourceDirectory + "' does not exist.",
                    error);
    }

    // 1. The Java side, and where the addresses the game asks for go.
    if (options.javaSide == JavaSide::Desktop) {
        _desktop = std::make_unique<DesktopJavaSide>();
        // The backend that was in place is kept so that close() can put it back.
        _previousJavaSide = _desktop->install();
        _desktop->setPresentsNativeAlerts(true);
        if (options.bannerPresenter) {
            _desktop->setBannerPresenter(std::move(options.bannerPresenter));
        }
    } else {
        _driverJava = std::make_unique<ct::RecordingStaticMethodBackend>();
        answerEveryBridgeMethod(*_driverJava);
        _previousJavaSide = _driverJava->install();
        _alerts = std::make_unique<ct::RecordingNativeAlertPresenter>();
    }
    // Has to happen before openServices(), which hands the clock to the services. A clock given by
    // the caller is kept.
    if (!options.recordPath.empty() && !options.clock) {
        using namespace std::chrono;
        options.clock = duration<double>(system_clock::now().time_since_epoch()).count();
    }

    // 4. The platform; for a launch or a world, the rest runs alongside a window's renderer
    // being made (most of the time a window takes to open on a software rasteriser).
    if (options.display == Display::None) {
        if (!openServices(options, error)) {
            close();
            return false;
        }
        _headless = std::make_unique<ct::HeadlessPlatform>(
            ct::HeadlessPlatform::Options{options.frameSize, "chronotap"});
        if (std::string why; !_headless->init(&why)) {
            close();
            return fail(Failure::Other, why, error);
        }
        // The recorder comes first, and the || stops at its failure, so no scene starts when a
        // required recording could not.
        if (!startRecording(options, error) || !startScene(options, error)) {
            close();
            return false;
        }
        return true;
    }

    _sdl = std::make_unique<ct::sdl::SdlPlatform>();
    if (_desktop && !options.bannerPresenter) {
        // Its own strip under the frame, as a phone's banner is outside the game's view.
        _desktop->setBannerPresenter([this](ct::Node* banner) {
            if (_sdl) {
                _sdl->setBottomStrip(banner, DesktopJavaSide::kBannerHeight);
            }
        });
    }
    ct::sdl::SdlPlatform::Options platformOptions;
    platformOptions.headless = options.display == Display::Offscreen;
    platformOptions.frameSize = options.frameSize;
    platformOptions.fitToScreen = options.fitToScreen;
    // A level or a scene given by the caller takes the sequential path instead: services before
    // init(), recorder and scene after it.
    const bool alongside = !options.firstScene && options.start.kind != DriverStart::Kind::Level;
    bool openedAlongside = false;
    std::string alongsideError;
    // Captures the locals of open() by reference, so it may run only while init() does. Its
    // failure sentence goes to a string of its own and is copied to `error` once init() has
    // returned.
    const std::function<void()> openAlongside = [&] {
        openedAlongside = openServices(options, alongsideError) &&
                          startRecording(options, alongsideError) &&
                          startScene(options, alongsideError);
        if (openedAlongside) {
            _sdl->decodeFirstPictures();
        }
    };
    if (!alongside && !openServices(options, error)) {
        close();
        return false;
    }
    std::string why;
    const bool initialized =
        _sdl->init(platformOptions, alongside ? openAlongside : std::function<void()>(), &why);
    // Tells two failures apart. If a step run alongside failed, `_failure` is set and its sentence
    // is the one to report; if init() gave up before running them, `_failure` is still None and
    // the platform's own reason is reported below.
    if (alongside && !openedAlongside && _failure != Failure::None) {
        error = alongsideError;
        close();
        return false;
    }
    if (!initialized) {
        close();
        return fail(Failure::Other, why, error);
    }
    // The platform's size replaces the requested one, since a window may have been shrunk to fit
    // the screen.
    _frameSize = _sdl->getFrameSize();
    if (!alongside && (!startRecording(options, error) || !startScene(options, error))) {
        close();
        return false;
    }
    _sdl->setDelegate(&_services.application());
    return true;
}

// Moves the audio backend and the URL opener out of `options`, so it can run only once for a given
// set of options.
bool GameRun::openServices(Options& options, std::string& error) {
    GameServices::Options services;
    services.resourceDirectory = options.resourceDirectory;
    services.storePath = options.storePath;
    services.clock = options.clock;
    // Label heights decide scroll times: every run measures text as the window draws it.
    services.fontMetrics = &ct::ttf::TtfFonts::instance();
    // The plain pointer is taken before the move, which leaves `options.audio` null. close() needs
    // it to reach the sound device.
    _audio = options.audio.get();
    services.audio = std::move(options.audio);
    // Every address is written down; only an opener given opens it.
    services.urlOpener = [this, open = std::move(options.urlOpener)](std::string_view url) {
        // Written down before it is opened, so the list holds the address whatever the opener
        // does.
        _openedURLs.emplace_back(url);
        if (open) {
            open(url);
        }
    };
    // Kept in a member before it is judged, and not reset by close(), so storeOpened() still tells
    // the result after a failed open.
    _storeOpened = _services.open(std::move(services));
    // A game on a store in memory would lose every turn played: a save that cannot be opened
    // stops the run, and unsaved play is asked for by name (":memory:"). A damaged save was
    // set aside (Recovered, logged by the store): the game plays on a fresh one.
    if (_storeOpened != ct::KeyValueStore::OpenResult::Opened &&
        _storeOpened != ct::KeyValueStore::OpenResult::Recovered) {
        return fail(Failure::Store,
                    "The store '" + options.storePath +
                        "' could not be opened: " + ct::KeyValueStore::getOpenProblem() + ".",
                    error);
    }
    JniBriage::registerNatives();

    // 3. A replay's recorded store, into an empty one.
    if (options.storeEntries) {
        ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
        // A single key is enough to refuse: with 3 keys the run fails as Refused, the sentence
        // says 3, and nothing has been written to the store.
        if (const size_t keys = store->entries().size(); keys > 0) {
            return fail(Failure::Refused,
                        "The store " + options.storePath + " holds " + std::to_string(keys) +
                            " keys; a replay starts from the recorded store, in an empty one.",
                        error);
        }
        for (const auto& entry : *options.storeEntries) {
            store->setValueForKey(entry.key, entry.type, entry.value);
        }
    }
    if (options.servicesOpened) {
        options.servicesOpened();
    }
    return true;
}

// True does not mean that a recorder exists: `_recorder` stays null when no path was given, or
// when an optional recording could not be started.
bool GameRun::startRecording(const Options& options, std::string& error) {
    if (options.recordPath.empty()) {
        return true;
    }
    RecordingHeader header;
    // Read after the services have set the clock, and before the first scene, so this is the time
    // the run starts from.
    header.clock = ct::Clock::now();
    // The frame the game is laid out for, whatever size a window shows it at.
    header.frameWidth = static_cast<int>(options.frameSize.width);
    header.frameHeight = static_cast<int>(options.frameSize.height);
    header.start = options.start;
    header.javaSide = options.javaSide == JavaSide::Desktop ? RecordingHeader::JavaSide::Desktop
                                                            : RecordingHeader::JavaSide::Driver;
    std::string why;
    _recorder = InputRecorder::start(options.recordPath, header, why);
    if (!_recorder) {
        if (!options.recordingRequired) {
            ct::logLevel(ct::LogLevel::Warning, "%s; this session is not recorded", why.c_str());
            return true;
        }
        return fail(Failure::Other, why, error);
    }
    return true;
}

bool GameRun::startScene(const Options& options, std::string& error) {
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    // A scene given by the caller wins over `options.start`, which is then not looked at, and
    // neither launch() nor prepare() is called.
    if (options.firstScene) {
        manager->runWithScene(options.firstScene());
        return true;
    }
    const DriverStart& start = options.start;
    switch (start.kind) {
        case DriverStart::Kind::Launch:
            if (!_services.launch()) {
                return fail(Failure::Other, "The launch sequence failed (the log says why).",
                            error);
            }
            return true;
        case DriverStart::Kind::World: {
            // Found as the launch would find it: through "res" behind the other search paths.
            ct::FileSearch* files = ct::FileSearch::getInstance();
            const auto& paths = files->getSearchPaths();
            // Added only when missing, so the path is not listed twice.
            if (std::find(paths.begin(), paths.end(), "res") == paths.end()) {
                files->addSearchPath("res");
            }
            ct::Scene* world = createWorldScene(start.argument);
            if (world == nullptr) {
                return fail(
                    Failure::Other,
                    "The world file '" + start.argument + "' is not in the resource folder.",
                    error);
            }
            manager->runWithScene(world);
            return true;
        }
        case DriverStart::Kind::Level: {
            _services.prepare();
            std::string why;
            ct::Scene* level = createLevelScene(start.argument, why);
            if (level == nullptr) {
                // Usage is kept apart from the other kinds because runGame() answers it with the
                // usage text and exit status 2.
                return fail(Failure::Usage, why, error);
            }
            manager->runWithScene(level);
            return true;
        }
    }
    return false;
}

// Only sets a flag, which close() reads and then clears, so it has to be called on the open run
// before close().
void GameRun::leaveOpenAtExit() {
    _leaveOpenAtExit = true;
}

// Needs an open run: before open() and after close() neither platform exists, and there is nothing
// to refer to.
ct::Platform& GameRun::platform() const {
    if (_sdl) {
        return *_sdl;
    }
    return *_headless;
}

uint64_t GameRun::runFrames(uint64_t frames, const ct::FrameHook& beforeFrame) {
    return ct::runFrames(platform(), frames, beforeFrame);
}

// Leaves `_failure` and `_storeOpened` alone, so a caller can still ask why after a failed open()
// has cleaned up. A second call does nothing.
void GameRun::close() {
    if (!_open) {
        return;
    }
    _open = false;
    // The end line first, while the frame count is there.
    _recorder.reset();
    if (_leaveOpenAtExit) {
        // Done while the audio engine still owns a live backend. The cast gives null for no
        // backend or one of another type, and both are passed over.
        if (auto* device = dynamic_cast<ct::sdl::SdlAudioBackend*>(_audio)) {
            device->leaveDeviceOpenAtExit();
        }
        // An offscreen platform is shut down in full even when the flag is set.
        if (_sdl && !_sdl->isHeadless()) {
            _sdl->leaveOpenAtExit();
        }
    }
    _audio = nullptr;
    // The scenes' teardown may still reach the Java side, audio and the store.
    _services.close();
    if (_sdl) {
        _sdl->shutdown();
    }
    _sdl.reset();
    if (_headless) {
        _headless->shutdown();
    }
    _headless.reset();
    ct::StaticMethodLookup::setNativeCallObserver({});
    // A run that failed on its resource folder never installed a Java side. Without this test it
    // would replace the current backend with null.
    if (_desktop || _driverJava) {
        ct::StaticMethodLookup::setBackend(std::exchange(_previousJavaSide, nullptr));
    }
    // Destroyed only now that calls no longer go to them through the lookup.
    _desktop.reset();
    _driverJava.reset();
    _alerts.reset();
    // The addresses go with the run, so a caller reads openedURLs() before closing, as runGame()
    // does.
    _openedURLs.clear();
    _leaveOpenAtExit = false;
}

}  // namespace chronotap
