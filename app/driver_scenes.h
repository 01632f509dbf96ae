#pragma once

#include <string>

#include "driver_options.h"

class GameServices;

namespace ct {
class Scene;
}  // namespace ct

namespace chronotap {

// The scene of one world on its own, with the random generator seeded from the clock (there is no
// girl to seed it); null when `worldFile` is not found through the search paths.
[[nodiscard]] ct::Scene* createWorldScene(const std::string& worldFile);

// The game scene of the level `name`, with the record the level selection would hand it (from
// the player progress) and the random generator seeded from the clock, as for a world. Needs
// the launch prepared (GameServices::prepare). Null, with a sentence naming the level in `error`,
// for a name the level configuration does not define and for the present year, never played.
[[nodiscard]] ct::Scene* createLevelScene(const std::string& name, std::string& error);

// Starts a session's first scene: the game's whole launch sequence (through the started
// application of `services`), a world on its own or the game scene of one level.
class DriverScenes {
  public:
    // False with a sentence in `error` when the scene cannot be started.
    bool start(const DriverStart& start, GameServices& services, std::string& error);
    // After a failed start: the start names no level that can be played, a fault of the
    // command line rather than of the content or the machine.
    [[nodiscard]] bool isUsageError() const { return _usageError; }

  private:
    bool _usageError = false;
};

}  // namespace chronotap
