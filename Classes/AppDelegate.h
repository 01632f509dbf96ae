#pragma once

#include "ct/base.h"
#include "ct/platform.h"

// The game's application delegate: the launch sequence, and the frame loop stopped in the
// background and restarted in the foreground. It holds no state; any runner (headless, SDL,
// Android) drives it. The runner opens the key-value store and attaches its view before the
// launch; without a view the launch makes one of kDefaultFrameSize.
class AppDelegate : public ct::ApplicationDelegate {
  public:
    static constexpr const char* kWindowTitle = "My Game";
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 900;
    static inline const ct::Size kDefaultFrameSize{640, 900};

    // The launch sequence: prepare(), then the home screen as the first scene; always true.
    bool applicationDidFinishLaunching() override;
    // Everything the launch sets up before any scene: window and design resolution, the "res"
    // search path, the stored flags, the player progress, the preloaded sounds and the volumes.
    // Runners that open another first scene (a level) run it in place of the launch.
    void prepare();
    // Only the frame loop stops and starts again; music and effects go on.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
