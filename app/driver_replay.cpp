/*
 * Runs a recorded session again without a window and reports where it differs. runReplay loads the
 * recording, opens the services on an empty store, fills in the recorded entries and starts the
 * scene as the recording side did. It then steps frame by frame, feeding in each event at its
 * frame. Recorded native calls are delivered by the loop for a driver recording; for a desktop one
 * they are expected from the replayed touches, and an observer compares them.
 */
#include "driver_replay.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "GameServices.h"
#include "JniBriage.h"
#include "bridge_answers.h"
#include "ct/audio/audio_engine.h"
#include "ct/headless/recording_native_alert_presenter.h"
#include "ct/headless/recording_static_method_backend.h"
#include "ct/headless/recording_url_opener.h"
#include "ct/platform/clock.h"
#include "ct/platform/native_alert.h"
#include "ct/platform/open_url.h"
#include "ct/platform/scene_manager.h"
#include "ct/platform/static_method_lookup.h"
#include "ct/scene/scene.h"
#include "ct/sdl/sdl_platform.h"
#include "ct/storage/file_search.h"
#include "ct/storage/key_value_store.h"
#include "desktop_java_side.h"
#include "driver_capture.h"
#include "driver_recording.h"
#include "driver_scenes.h"

namespace chronotap {
namespace {

// The Java side the recording was made with.
struct JavaSide {
    // Either `desktop` is filled, or `driver` and `alerts` are, depending on the recording's kind.
    std::optional<DesktopJavaSide> desktop;
    std::optional<ct::RecordingStaticMethodBackend> driver;
    std::optional<ct::RecordingNativeAlertPresenter> alerts;
    // What install() replaced, kept so the destructor can put it back.
    ct::StaticMethodBackend* previous = nullptr;

    explicit JavaSide(RecordingHeader::JavaSide kind) {
        if (kind == RecordingHeader::JavaSide::Desktop) {
            desktop.emplace();
            previous = desktop->install();
            desktop->setPresentsNativeAlerts(true);
            return;
        }
        // As the driver answers: every method there, the two measurements 1.0.
        driver.emplace();
        answerEveryBridgeMethod(*driver);
        previous = driver->install();
        alerts.emplace();
    }
    // The body runs before the members are destroyed, so the lookup is off this backend before the
    // backend goes.
    ~JavaSide() { ct::StaticMethodLookup::setBackend(previous); }
};

// On false, `error` holds the reason. `scenes` is set only for a driver recording; the caller owns
// it and must keep it through the run.
bool startScene(const Recording& recording, GameServices& services,
                std::unique_ptr<DriverScenes>& scenes, std::string& error) {
    const DriverStart& start = recording.header.start;
    if (recording.header.javaSide == RecordingHeader::JavaSide::Driver) {
        // As the driver starts.
        scenes = std::make_unique<DriverScenes>();
        return scenes->start(start, services, error);
    }
    // As the runner starts.
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    // A level start calls prepare() and never launch(). A world start does launch, and then
    // replaces the scene.
    if (start.kind == DriverStart::Kind::Level) {
        services.prepare();
        ct::Scene* level = createLevelScene(start.argument, error);
        if (level == nullptr) {
            return false;
        }
        manager->runWithScene(level);
        return true;
    }
    if (!services.launch()) {
        error = "the game could not start";
        return false;
    }
    if (start.kind == DriverStart::Kind::World) {
        ct::Scene* world = createWorldScene(start.argument);
        if (world == nullptr) {
            error = "the world file '" + start.argument + "' is not in the resource folder";
            return false;
        }
        manager->replaceScene(world);
    }
    return true;
}

}  // namespace

// Returns 2 when the recording or the store can't be used, 1 when the platform or scene fails to
// start, the run diverges or the screenshot isn't saved, and 0 otherwise.
int runReplay(const ReplayOptions& options) {
    std::string error;
    const auto recording = loadRecording(options.recording, error);
    if (!recording) {
        std::fprintf(stderr, "chronotap: --replay: %s\n", error.c_str());
        return 2;
    }
    const RecordingHeader& header = recording->header;

    std::string res = options.resourceDirectory;
    if (res.empty()) {
        const char* fromEnvironment = std::getenv("CHRONOTAP_RES");
        // A variable that is set but empty counts as not set, and "res" is used.
        res = fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? fromEnvironment : "res";
    }
    // The doubles outlive the services: they put back what they replaced when they go.
    ct::RecordingURLOpener urls;  // nothing is opened
    JavaSide javaSide(header.javaSide);
    GameServices services;
    GameServices::Options servicesOptions;
    servicesOptions.resourceDirectory = res;
    servicesOptions.storePath = options.storePath;
    servicesOptions.clock = header.clock;
    if (services.open(std::move(servicesOptions)) != ct::KeyValueStore::OpenResult::Opened) {
        std::fprintf(stderr, "chronotap: --replay: the store %s could not be opened\n",
                     options.storePath.c_str());
        return 2;
    }
    ct::KeyValueStore* store = ct::KeyValueStore::getInstance();
    // The recorded entries are only added to the store, so a key already there could stay visible
    // to the game and change the run.
    if (const size_t keys = store->entries().size(); keys > 0) {
        std::fprintf(stderr,
                     "chronotap: --replay: the store %s holds %zu keys; a replay starts from the "
                     "recorded store, in an empty one\n",
                     options.storePath.c_str(), keys);
        return 2;
    }
    // Done before startScene, so that the first scene can already read the recorded values.
    for (const auto& entry : header.store) {
        store->setValueForKey(entry.key, entry.type, entry.value);
    }

    JniBriage::registerNatives();
    ct::sdl::SdlPlatform app;
    ct::sdl::SdlPlatform::Options appOptions;
    appOptions.headless = true;
    appOptions.frameSize = {static_cast<float>(header.frameWidth),
                            static_cast<float>(header.frameHeight)};
    std::unique_ptr<DriverScenes> scenes;
    // Every exit from here on calls this, including a failed init. The observer is removed first
    // because it refers to local variables of this function.
    const auto shutDown = [&app, &scenes, &services] {
        ct::StaticMethodLookup::setNativeCallObserver({});
        services.close();
        scenes.reset();
        app.shutdown();
    };
    if (!app.init(appOptions, &error)) {
        std::fprintf(stderr, "chronotap: --replay: %s\n", error.c_str());
        shutDown();
        return 1;
    }
    if (!startScene(*recording, services, scenes, error)) {
        std::fprintf(stderr, "chronotap: --replay: %s\n", error.c_str());
        shutDown();
        return 1;
    }

    ct::SceneManager* manager = ct::SceneManager::getInstance();
    // The runner's overlays answer again as their buttons are pressed again: each answer must
    // come in the frame the recording has it in.
    std::deque<const RecordedEvent*> expected;
    const bool deliversNatives = header.javaSide == RecordingHeader::JavaSide::Driver;
    if (!deliversNatives) {
        // The pointers stay good because the recording is const and outlives the queue. For a
        // driver recording the queue stays empty, so nothing is reported as missing later.
        for (const RecordedEvent& event : recording->events) {
            if (event.kind == RecordedEvent::Kind::Native) {
                expected.push_back(&event);
            }
        }
    }
    std::vector<std::string> divergences;
    // Only the front of the queue is compared, by name and frame. A mismatch leaves it there: a
    // call recorded in frame 40 that comes in frame 41 is reported here, and again after the loop
    // as one that never came.
    ct::StaticMethodLookup::setNativeCallObserver([&](std::string_view, std::string_view method) {
        if (deliversNatives) {
            return;
        }
        const uint64_t frame = manager->getTotalFrames();
        if (!expected.empty() && expected.front()->native == method &&
            expected.front()->frame == frame) {
            expected.pop_front();
            return;
        }
        divergences.push_back("frame " + std::to_string(frame) + ": " + std::string(method) +
                              " was called, where the recording has " +
                              (expected.empty()
                                   ? std::string("no further answer")
                                   : expected.front()->native + " in frame " +
                                         std::to_string(expected.front()->frame) + " (line " +
                                         std::to_string(expected.front()->line) + ")"));
    });

    const auto& events = recording->events;
    // Without an end line the run goes just past the last input: one in frame 12 gives 13 frames,
    // 0 to 12. With no events at all, a single frame is run.
    const uint64_t frames =
        recording->frames.value_or(events.empty() ? 1 : events.back().frame + 1);
    size_t next = 0;
    uint64_t run = 0;
    for (; run < frames && !manager->isEndRequested(); ++run) {
        // The frame's events go in before the frame is stepped, in file order. `next` never moves
        // back, which works because parseRecording made sure the events are sorted by frame.
        for (; next < events.size() && events[next].frame == run; ++next) {
            const RecordedEvent& event = events[next];
            switch (event.kind) {
                case RecordedEvent::Kind::Touch:
                    manager->queueTouch(event.phase, event.id, event.location);
                    break;
                case RecordedEvent::Kind::Native:
                    // In a desktop recording the replayed touches bring this call about, so
                    // delivering it as well would make it happen twice.
                    if (deliversNatives) {
                        ct::StaticMethodLookup::callNativeMethod(JniBriage::kClassName,
                                                                 event.native, "()V");
                    }
                    break;
                case RecordedEvent::Kind::StoreSet:
                    store->setValueForKey(event.entry.key, event.entry.type, event.entry.value);
                    break;
            }
        }
        // The last frame goes through the platform, not straight through the scene manager;
        // saveLastFrame is given the same `app` afterwards.
        if (run + 1 == frames) {
            app.presentFrame();
        } else {
            manager->stepFrame();
        }
    }
    // Whatever is still queued had no matching call. This includes calls from frames that weren't
    // reached because the game asked to end early.
    for (const RecordedEvent* missing : expected) {
        divergences.push_back("line " + std::to_string(missing->line) + ": " + missing->native +
                              " in frame " + std::to_string(missing->frame) + " never came");
    }
    int status = 0;
    for (const std::string& divergence : divergences) {
        std::fprintf(stderr, "chronotap: --replay: %s: diverged: %s\n", options.recording.c_str(),
                     divergence.c_str());
        status = 1;
    }
    // Prints the frames really run, which can be fewer than `frames` when an end was requested.
    std::printf("chronotap: replayed %llu frames of %s%s\n", static_cast<unsigned long long>(run),
                options.recording.c_str(), status == 0 ? "" : " (diverged)");
    // Has to come before shutDown(), which shuts `app` down. A failed save gives status 1 even
    // when nothing diverged.
    if (!saveLastFrame(app, options.screenshot)) {
        status = 1;
    }
    shutDown();
    return status;
}

}  // namespace chronotap
