// One frame of the engine with N nodes, each moving (a move-to) and updated every frame.
#include <benchmark/benchmark.h>

#include "ct/actions.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "steady_frames.h"

namespace {

class Walker : public ct::Node {
  public:
    static Walker* create() { return ct::createAutoreleased<Walker>(); }
    void update(float dt) override {
        Node::update(dt);
        // What a character does each frame: derive its drawing order from its height.
        setLocalZOrder(static_cast<int>(1500 - getPositionY()));
    }
};

void BM_FrameStep(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto* manager = ct::SceneManager::getInstance();
    manager->setAnimationInterval(1.0 / 60.0);
    auto* scene = ct::Scene::create();
    manager->runWithScene(scene);
    for (int i = 0; i < count; ++i) {
        auto* walker = Walker::create();
        walker->setPosition(static_cast<float>(i % 640), static_cast<float>(i % 900));
        scene->addChild(walker);
        walker->scheduleUpdate();
        // Long enough never to finish during the run: the steady state is what we measure.
        walker->runAction(ct::MoveTo::create(1e6, {320.0f, 450.0f}));
    }
    ct::bench::measureSteadyFrames(state, manager, count, 3, "time_per_node");
    ct::SceneManager::destroyInstance();
}

}  // namespace

BENCHMARK(BM_FrameStep)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
