#pragma once

#include <memory>
#include <string>

#include "driver_options.h"

namespace ct {
class ApplicationDelegate;
class Scene;
}  // namespace ct

namespace chronotap {

// The scene of one world on its own, with the random generator seeded from the clock (there is no
// girl to seed it); null when `worldFile` is not found through the search paths.
[[nodiscard]] ct::Scene* createWorldScene(const std::string& worldFile);

// Starts a session's first scene: the game's whole launch sequence, a world on its own or the
// game scene of one level.
class DriverScenes {
  public:
    DriverScenes();
    ~DriverScenes();
    DriverScenes(const DriverScenes&) = delete;
    DriverScenes& operator=(const DriverScenes&) = delete;

    // False with a sentence in `error` when the scene cannot be started.
    bool start(const DriverStart& start, std::string& error);

  private:
    // Lives as long as the session: the engine calls it back (background, foreground).
    std::unique_ptr<ct::ApplicationDelegate> _delegate;
};

}  // namespace chronotap
