/*
 * Turns the start a session asks for into a running scene: the full launch, one world or one
 * level. The launch leaves its scenes to the services, while the other two kinds build a scene
 * here and hand it to the scene manager. A level is looked up in the player progress, so the
 * services are prepared before that. A failure comes back as false, with its sentence in the
 * caller's string.
 */
#include "driver_scenes.h"

#include <algorithm>
#include <cstdlib>

#include "GameServices.h"
#include "ZuGameScene.h"
#include "ZuPlayerInfo.h"
#include "ZuWorld.h"
#include "ct/platform/clock.h"
#include "ct/platform/scene_manager.h"
#include "ct/scene/scene.h"
#include "ct/storage/file_search.h"

namespace chronotap {

ct::Scene* createWorldScene(const std::string& worldFile) {
    if (!ct::FileSearch::getInstance()->isFileExist(worldFile)) {
        return nullptr;
    }
    // On its own the world has no girl to seed the generator: seed it as she does.
    srand48(static_cast<long>(ct::Clock::now()));
    return ZuWorld::Scene(worldFile);
}

ct::Scene* createLevelScene(const std::string& name, std::string& error) {
    // Tested before the lookup, so this name gets its own sentence whether or not the
    // configuration defines it.
    if (name == ZuPlayerInfo::kPresentLevelName) {
        error = "The level '" + name + "' is the present year, which is never played.";
        return nullptr;
    }
    ZuLevelInfo* level = ZuPlayerInfo::getInstance()->getLevelInfo(name);
    if (level == nullptr) {
        error = "The level '" + name + "' is not in " + ZuPlayerInfo::kLevelConfigFile + ".";
        return nullptr;
    }
    // Seeded before the scene is built, so random draws made while building it already follow this
    // seed. The cast drops the fraction: clocks of 100.2 and 100.9 seed alike.
    srand48(static_cast<long>(ct::Clock::now()));
    return ZuGameScene::sceneWith(level);
}

bool DriverScenes::start(const DriverStart& start, GameServices& services, std::string& error) {
    switch (start.kind) {
        case DriverStart::Kind::Launch:
            if (!services.launch()) {
                error = "The launch sequence failed (the log says why).";
                return false;
            }
            return true;
        case DriverStart::Kind::World: {
            // Found as the launch would find it: through "res" behind the other search paths.
            ct::FileSearch* files = ct::FileSearch::getInstance();
            const auto& paths = files->getSearchPaths();
            // Added only when absent, so a second start does not list it twice.
            if (std::find(paths.begin(), paths.end(), "res") == paths.end()) {
                files->addSearchPath("res");
            }
            ct::Scene* world = createWorldScene(start.argument);
            if (world == nullptr) {
                error = "The world file '" + start.argument + "' is not in the resource folder.";
                return false;
            }
            ct::SceneManager::getInstance()->runWithScene(world);
            return true;
        }
        case DriverStart::Kind::Level: {
            services.prepare();
            ct::Scene* level = createLevelScene(start.argument, error);
            if (level == nullptr) {
                // Set on this path alone: a missing world file or a failed launch leaves it false.
                _usageError = true;
                return false;
            }
            ct::SceneManager::getInstance()->runWithScene(level);
            return true;
        }
    }
    return false;
}

}  // namespace chronotap
