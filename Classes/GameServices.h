#pragma once
// The lifetime of one run of the game in a process (the runner, the driver, a benchmark, a test):
// the engine's services and the game's singletons, opened in one order and closed in the reverse.
//
// Opened, in this order:
//   1. the file search: the content folder and the search paths, its cache and the picture
//      headers read through it empty;
//   2. the font metrics text is measured with (the given ones, or none);
//   3. the key-value store;
//   4. the clock: virtual from a given time, or the system's;
//   5. the audio engine, with its backend (silent when none is given);
//   6. the Java side of the bridge (the static method lookup's backend), the native alert
//      presenter and the URL opener, each when one is given;
//   7. the game: the native start hook creates the application delegate, as on the phone (the
//      player progress follows when the launch first asks for it);
//   8. the scene manager: the launch's frame rate and design resolution.
// Closed in the reverse: the scene manager first (its scenes' teardown may still reach
// everything below), then the game's singletons (the top bar's, the player progress, the
// layout cache, the started application) and what the run left in the game's globals (the
// last message box's callback, the property lists whose errors were named), what step 6
// replaced put back, audio, the system clock, the store, the font metrics put back, the file
// search and the picture headers emptied. Nothing of the run stays in the process: a second
// run reads, names and measures everything afresh.
//
// A platform (ct::Platform) is opened after open and shut down after close; test doubles that
// install themselves while they live (the Recording... classes) are made before open and
// outlive close.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "ct/audio.h"
#include "ct/platform.h"
#include "ct/storage.h"

namespace ct {
class FontMetrics;
class StaticMethodBackend;
}  // namespace ct

class GameServices {
  public:
    struct Options {
        // The folder "res" names; empty leaves it unset (paths relative to the working
        // directory).
        std::string resourceDirectory;
        std::vector<std::string> searchPaths;
        // ":memory:" for a store in memory.
        std::string storePath = ":memory:";
        // Virtual time from this moment on, moving with the frames; none: the system clock.
        std::optional<double> clock;
        // None: no backend, the engine is silent.
        std::unique_ptr<ct::AudioBackend> audio;
        // What text is measured with during the run (not owned; the runner's SDL_ttf fonts):
        // label heights decide scroll times. None: sizes are estimated from the font size.
        ct::FontMetrics* fontMetrics = nullptr;
        // Not owned; each is left as it is when not given.
        ct::StaticMethodBackend* javaSide = nullptr;
        ct::NativeAlertPresenter alertPresenter;
        ct::URLOpener urlOpener;
    };

    GameServices();
    // Closes what is open.
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // Opens everything in order (closing first what was open); answers how the store opened:
    // on Locked, Busy or Failed the store is one in memory and the rest is open all the same.
    ct::KeyValueStore::OpenResult open(Options options);
    [[nodiscard]] bool isOpen() const { return _open; }

    // The launch, as on the phone: the delegate the start hook created finishes launching.
    bool launch();
    // What the launch sets up before its first scene, for runs that open another one (a level).
    void prepare();
    // The delegate the start hook created.
    [[nodiscard]] AppDelegate& application() const;

    void close();

    // Step 8 alone, for runs that need none of the rest (benchmarks of a screen's parts): the
    // scene manager at the launch's frame rate and design resolution.
    static ct::SceneManager* setUpSceneManager();

  private:
    bool _open = false;
    bool _virtualClock = false;
    bool _javaSideSet = false;
    ct::FontMetrics* _previousFontMetrics = nullptr;
    ct::StaticMethodBackend* _previousJavaSide = nullptr;
    std::optional<ct::NativeAlertPresenter> _previousAlertPresenter;
    std::optional<ct::URLOpener> _previousURLOpener;
};
