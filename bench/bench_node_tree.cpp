// Taking a node tree apart: what it costs per node at 10 nodes and at 10,000. A tree that is
// torn down or emptied should cost the same per node whatever its size; a cost that grows with
// the size shows up as a growing time_per_node (and in the fitted complexity).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "ct/base.h"
#include "ct/events.h"
#include "ct/platform.h"
#include "ct/scene.h"

namespace {

using Clock = std::chrono::steady_clock;

// Only the removal is timed (manual time): pausing the timer costs more than 10 removals.
template <typename F>
void timed(benchmark::State& state, F&& work) {
    const auto t0 = Clock::now();
    work();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
}

struct Stage {
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    ct::Scene* scene = nullptr;

    Stage() {
        scene = ct::Scene::create();
        manager->runWithScene(scene);
        manager->stepFrame();
    }
    ~Stage() { ct::SceneManager::destroyInstance(); }
};

// A running parent with `count` children, each with a timer and a touch listener, as the play
// field's characters have them.
ct::Node* buildField(ct::Scene* scene, int count, bool withTimerAndListener) {
    auto* field = ct::Node::create();
    scene->addChild(field);
    for (int i = 0; i < count; ++i) {
        auto* child = ct::Node::create();
        field->addChild(child, i % 10);
        if (withTimerAndListener) {
            child->schedule([](float) {}, 1.0f, "blink");
            auto* listener = ct::TouchListener::create();
            listener->onTouchBegan = [](ct::Touch*, ct::Event*) { return false; };
            child->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
        }
    }
    return field;
}

void reportPerNode(benchmark::State& state) {
    state.counters["time_per_node"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

// Removing a field whose children have a timer and a listener, until the nodes are gone.
void BM_TeardownWithTimerAndListener(benchmark::State& state) {
    Stage stage;
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A frame lets the scheduler drop the timers of the round before.
        stage.manager->stepFrame();
        ct::Node* field = buildField(stage.scene, count, true);
        ct::AutoreleasePool::getInstance().drain();
        timed(state, [&] {
            field->removeFromParent();
            ct::AutoreleasePool::getInstance().drain();
        });
    }
    reportPerNode(state);
}
BENCHMARK(BM_TeardownWithTimerAndListener)->Arg(10)->Arg(10000)->UseManualTime()->Complexity();

// Removing the children one by one, each with removeFromParent, in drawing order.
void BM_RemoveChildrenOneByOne(benchmark::State& state) {
    Stage stage;
    const auto count = static_cast<int>(state.range(0));
    std::vector<ct::Node*> children;
    for (auto _ : state) {
        ct::Node* field = buildField(stage.scene, count, false);
        ct::AutoreleasePool::getInstance().drain();
        children.assign(field->getChildren().begin(), field->getChildren().end());
        timed(state, [&] {
            for (ct::Node* child : children) {
                child->removeFromParent();
            }
        });
        field->removeFromParent();
        ct::AutoreleasePool::getInstance().drain();
    }
    reportPerNode(state);
}
BENCHMARK(BM_RemoveChildrenOneByOne)->Arg(10)->Arg(10000)->UseManualTime()->Complexity();

// The same, last child first.
void BM_RemoveChildrenLastFirst(benchmark::State& state) {
    Stage stage;
    const auto count = static_cast<int>(state.range(0));
    std::vector<ct::Node*> children;
    for (auto _ : state) {
        ct::Node* field = buildField(stage.scene, count, false);
        ct::AutoreleasePool::getInstance().drain();
        children.assign(field->getChildren().begin(), field->getChildren().end());
        timed(state, [&] {
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                (*it)->removeFromParent();
            }
        });
        field->removeFromParent();
        ct::AutoreleasePool::getInstance().drain();
    }
    reportPerNode(state);
}
BENCHMARK(BM_RemoveChildrenLastFirst)->Arg(10)->Arg(10000)->UseManualTime()->Complexity();

// removeAllChildren on a field of plain children.
void BM_RemoveAllChildren(benchmark::State& state) {
    Stage stage;
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ct::Node* field = buildField(stage.scene, count, false);
        ct::AutoreleasePool::getInstance().drain();
        timed(state, [&] { field->removeAllChildren(); });
        field->removeFromParent();
        ct::AutoreleasePool::getInstance().drain();
    }
    reportPerNode(state);
}
BENCHMARK(BM_RemoveAllChildren)->Arg(10)->Arg(10000)->UseManualTime()->Complexity();

}  // namespace

BENCHMARK_MAIN();
