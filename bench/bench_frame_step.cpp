// One frame of the engine with N nodes, each moving (a move-to) and updated every frame.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/actions.h"
#include "engine/platform.h"
#include "engine/scene.h"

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
    for (int i = 0; i < 3; ++i) {
        manager->stepFrame();  // warm-up: buffers reach their steady size
    }

    const uint64_t allocationsBefore = ct::bench::allocationCount();
    for (auto _ : state) {
        manager->stepFrame();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(ct::bench::allocationCount() - allocationsBefore) / frames;
    // Seconds per node per frame, shown with an SI prefix ("25n" is 25 ns).
    state.counters["time_per_node"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(count);
    ct::SceneManager::destroyInstance();
}

}  // namespace

BENCHMARK(BM_FrameStep)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
