#pragma once
// One run of the game in this process, whatever starts it (the window, headless, the driver, a
// replay, a benchmark, a test): the Java side with its test doubles, the game's services
// (GameServices), the platform and the first scene, opened in one order and closed in the
// reverse. The start switch (launch, a world on its own, a level's game scene) is here and
// nowhere else.
//
// Opened, in this order:
//   1. the Java side: the desktop's overlays, or the driver's recording doubles (every bridge
//      method answered, alerts written down);
//   2. the services (file search, store, clock, audio, the fonts, the URL opener that writes
//      every address down and opens it when an opener is given, the game's start hook, scene
//      manager);
//      a recording makes the clock virtual from now on, so that its replay sees the same one;
//   3. the store's recorded entries (a replay), into a store that must be empty;
//   4. the platform: none (the driver's headless frames), an offscreen frame or a window;
//      for a launch or a world, 2, 3, 5 and 6 run alongside the window's renderer being made;
//   5. the recorder, when a recording is asked for: it sees everything from the first frame;
//   6. the first scene.
// Closed in the reverse: the recorder's end line, the services (the scene manager first), the
// platform, the Java side put back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameServices.h"
#include "ct/base/geometry.h"
#include "ct/platform/open_url.h"
#include "ct/platform/platform.h"
#include "ct/storage/key_value_store.h"
#include "desktop_java_side.h"
#include "driver_options.h"

namespace ct {
class AudioBackend;
class HeadlessPlatform;
class RecordingNativeAlertPresenter;
class RecordingStaticMethodBackend;
class Scene;
class StaticMethodBackend;
namespace sdl {
class SdlPlatform;
}  // namespace sdl
}  // namespace ct

namespace chronotap {

class InputRecorder;

// The scene of one world on its own, with the random generator seeded from the clock (there is no
// girl to seed it); null when `worldFile` is not found through the search paths.
[[nodiscard]] ct::Scene* createWorldScene(const std::string& worldFile);

// The game scene of the level `name`, with the record the level selection would hand it (from
// the player progress) and the random generator seeded from the clock, as for a world. Needs
// the launch prepared (GameServices::prepare). Null, with a sentence naming the level in `error`,
// for a name the level configuration does not define and for the present year, never played.
[[nodiscard]] ct::Scene* createLevelScene(const std::string& name, std::string& error);

// The content folder a run reads when none is given: $CHRONOTAP_RES, else "res".
[[nodiscard]] std::string defaultResourceDirectory();

class GameRun {
  public:
    enum class Display {
        None,       // nothing drawn; screenshots through an offscreen frame of their own
        Offscreen,  // SDL's offscreen video and software renderer: the same pixels everywhere
        Window,
    };
    enum class JavaSide {
        Desktop,  // the desktop's overlays, answered by touches on their buttons
        Driver,   // recording doubles: every method there, answers only from the script
    };
    // Why a run did not open.
    enum class Failure {
        None,
        Usage,    // the start names no level that can be played
        Refused,  // the store is not the empty one a replay needs
        Store,    // the store could not be opened (held, read-only, not a file, ...)
        Other,
    };

    struct Options {
        std::string resourceDirectory;  // empty: defaultResourceDirectory()
        // A file store that cannot be opened fails the run (Failure::Store).
        std::string storePath = ":memory:";
        // Virtual time from this moment on; none: the system clock (virtual from now when
        // recording).
        std::optional<double> clock;
        ct::Size frameSize{720, 1280};
        Display display = Display::None;
        // A window shrunk, keeping its shape, until it fits the screen (a page's canvas is
        // scaled by the page instead).
        bool fitToScreen = true;
        JavaSide javaSide = JavaSide::Driver;
        // The desktop Java side's banner shown by the host beside the frame (a page's strip)
        // rather than over the game; none: in the SDL platform's strip under the frame, or
        // along the bottom of the frame without one.
        DesktopJavaSide::BannerPresenter bannerPresenter;
        // None: the engine is silent.
        std::unique_ptr<ct::AudioBackend> audio;
        // None: the addresses are only written down (openedURLs()), never opened.
        ct::URLOpener urlOpener;
        DriverStart start;
        // In place of the start, when given (tests, benchmarks): the first scene, made once
        // the services are open.
        std::function<ct::Scene*()> firstScene;
        // Put into the store before anything runs (a replay's recorded store); the store must
        // be empty then.
        std::optional<std::vector<ct::KeyValueStore::Entry>> storeEntries;
        // Where the run's input is recorded for a replay; empty: not recorded.
        std::string recordPath;
        // False: a recording that cannot be written is logged and the run plays on unrecorded
        // (the window's flight recorder must never keep a player from the game).
        bool recordingRequired = true;
        // Called once the services are open, before the platform and the first scene (to
        // set up a test double the services hold).
        std::function<void()> servicesOpened;
    };

    GameRun();
    // Closes what is open.
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Opens the whole run (closing first what was open); false, with a sentence in `error` and
    // the kind in failure(), when it cannot run. What was opened is closed again then.
    bool open(Options options, std::string& error);
    void close();
    [[nodiscard]] bool isOpen() const { return _open; }
    [[nodiscard]] Failure failure() const { return _failure; }
    // How the store opened (anything but Opened and Recovered fails the run).
    [[nodiscard]] ct::KeyValueStore::OpenResult storeOpened() const { return _storeOpened; }

    // The process ends right after close: the window, its renderer and the sound device are
    // left for the operating system to close (the store is still written and closed).
    void leaveOpenAtExit();

    [[nodiscard]] ct::Platform& platform() const;
    // Null without a display.
    [[nodiscard]] ct::sdl::SdlPlatform* sdlPlatform() const { return _sdl.get(); }
    [[nodiscard]] GameServices& services() { return _services; }
    [[nodiscard]] ct::Size frameSize() const { return _frameSize; }
    // Each is null unless the run's Java side is of that kind.
    [[nodiscard]] DesktopJavaSide* desktopJavaSide() const { return _desktop.get(); }
    [[nodiscard]] ct::RecordingStaticMethodBackend* driverJavaSide() const {
        return _driverJava.get();
    }
    [[nodiscard]] ct::RecordingNativeAlertPresenter* alerts() const { return _alerts.get(); }
    // Every address the game asked to open, oldest first, whether opened or written down.
    [[nodiscard]] const std::vector<std::string>& openedURLs() const { return _openedURLs; }
    // Null when not recording.
    [[nodiscard]] InputRecorder* recorder() const { return _recorder.get(); }
    // The backend the run's sound was given (owned by the audio engine); null for none.
    [[nodiscard]] ct::AudioBackend* audioBackend() const { return _audio; }

    // Virtual time: runs whole frames on the platform (ct::runFrames).
    uint64_t runFrames(uint64_t frames, const ct::FrameHook& beforeFrame = {});

  private:
    bool fail(Failure failure, std::string sentence, std::string& error);
    // Steps 2, 3, 5 and 6 of the opening order; false with the failure set.
    bool openServices(Options& options, std::string& error);
    bool startRecording(const Options& options, std::string& error);
    bool startScene(const Options& options, std::string& error);

    bool _open = false;
    Failure _failure = Failure::None;
    ct::KeyValueStore::OpenResult _storeOpened = ct::KeyValueStore::OpenResult::Opened;
    ct::Size _frameSize;
    bool _leaveOpenAtExit = false;

    std::unique_ptr<DesktopJavaSide> _desktop;
    std::unique_ptr<ct::RecordingStaticMethodBackend> _driverJava;
    std::unique_ptr<ct::RecordingNativeAlertPresenter> _alerts;
    std::vector<std::string> _openedURLs;
    ct::StaticMethodBackend* _previousJavaSide = nullptr;
    ct::AudioBackend* _audio = nullptr;  // owned by the audio engine
    GameServices _services;
    std::unique_ptr<ct::HeadlessPlatform> _headless;
    std::unique_ptr<ct::sdl::SdlPlatform> _sdl;
    std::unique_ptr<InputRecorder> _recorder;
};

}  // namespace chronotap
