// One frame of a level's world with N wandering characters of the game's content (a picture
// from a layout file with its walking timeline): each steps its movement, places its picture,
// takes its drawing order from its height and steps its timeline. Nothing is drawn (headless).
// Its floor, WorldFloorFrame: as many characters' pictures with the same walking timeline, each
// under a node of its own in a scene, stepped by the engine alone (no game logic).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppDelegate.h"
#include "GameServices.h"
#include "ZuWorld.h"
#include "bench_res.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage/file_search.h"
#include "ct/storage/property_list.h"
#include "steady_frames.h"

namespace {

namespace fs = std::filesystem;

// A scratch world of the game's own kind of character that spawns no more of its own; the
// benchmark adds `count` of them itself (content may name at most ZuWorld::kMaxTouchItemLimit).
fs::path writeWorld(int count) {
    const fs::path dir =
        fs::temp_directory_path() / ("chronotap_bench_world_" + std::to_string(count));
    fs::create_directories(dir);
    ct::PropertyList::writeFile((dir / "world.plist").string(),
                                {{"bgm", "bgm_past.mp3"},
                                 {"subCharacter", "field/sub_past.plist"},
                                 {"countDefault", 0},
                                 {"countMax", 0},
                                 {"interval", 1e6}});
    return dir;
}

void BM_WorldFrame(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const fs::path dir = writeWorld(count);
    ct::FileSearch::getInstance()->setSearchPaths(
        {dir.string(), ct::bench::resourceDirectory().string()});
    if (!fs::exists(ct::bench::resourceDirectory() / "field/sub_past.plist")) {
        state.SkipWithError("no play-field content in res/");
        return;
    }
    srand48(2015);

    auto* manager = GameServices::setUpSceneManager();
    ct::Scene* scene = ZuWorld::Scene("world.plist");
    if (auto* world = dynamic_cast<ZuWorld*>(scene->getChildren().at(0))) {
        world->addTouchItemCount(count);
    }
    manager->runWithScene(scene);
    // Warm-up: every character has its speed, buffers their size.
    ct::bench::measureSteadyFrames(state, manager, count, 10, "time_per_character");
    ct::SceneManager::destroyInstance();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// The engine's share of a world frame: the characters' node trees and timelines as the game
// builds them (a picture from the layout file under a node of its own, its walking animation
// looping), spread over the field, with nothing of the game stepping them.
void BM_WorldFloorFrame(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    ct::FileSearch::getInstance()->setSearchPaths({ct::bench::resourceDirectory().string()});
    const std::string layout = "field/sub_past.csb";
    if (!fs::exists(ct::bench::resourceDirectory() / layout)) {
        state.SkipWithError("no play-field content in res/");
        return;
    }
    srand48(2015);

    auto* manager = GameServices::setUpSceneManager();
    ct::Scene* scene = ct::Scene::create();
    ct::Node* field = ct::Node::create();
    scene->addChild(field);
    for (int i = 0; i < count; ++i) {
        ct::Node* character = ct::Node::create();
        field->addChild(character);
        ct::Node* root = ct::LayoutLoader::createNode(layout);
        root->setAnchorPoint(ct::Vec2(0.5f, 0.5f));
        root->setPosition(static_cast<float>(drand48() * AppDelegate::kDesignWidth),
                          static_cast<float>(drand48() * AppDelegate::kDesignHeight));
        character->addChild(root);
        if (ct::Timeline* timeline = ct::LayoutLoader::createTimeline(layout)) {
            root->runAction(timeline);
            timeline->play("walking", true);
        }
    }
    manager->runWithScene(scene);
    ct::bench::measureSteadyFrames(state, manager, count, 10, "time_per_character");
    ct::SceneManager::destroyInstance();
}

}  // namespace

BENCHMARK(BM_WorldFrame)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(BM_WorldFloorFrame)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
