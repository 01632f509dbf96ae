// A tap (began and ended) on a scene of characters, each with a swallowing listener tied to its
// node as the game's characters have. The tap lands on empty ground, so every listener is asked
// and none claims it: the most work a tap can cause. The floor calls the same began handlers
// from a plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "alloc_counter.h"
#include "ct/base/ref.h"
#include "ct/events.h"
#include "ct/platform.h"
#include "ct/scene.h"

namespace {

constexpr int kPartsPerCharacter = 4;

// What a character's touch handler does: hit-test its node, claim the touch when inside.
struct Character {
    ct::Node* node = nullptr;
    int taps = 0;
    bool began(ct::Touch* touch) {
        const ct::Vec2 local = node->convertTouchToNodeSpace(touch);
        const ct::Size& size = node->getContentSize();
        const bool inside = ct::Rect(0, 0, size.width, size.height).containsPoint(local);
        taps += inside;
        return inside;
    }
};

struct World {
    ct::Scene* scene = nullptr;
    std::vector<Character> characters;
    std::vector<ct::RefPtr<ct::TouchListener>> listeners;
};

// `count` characters of a few parts each on the ground of a running scene.
void buildWorld(World& world, int64_t count) {
    ct::SceneManager* manager = ct::SceneManager::getInstance();
    manager->setDesignResolutionSize(640, 900, ct::ResolutionPolicy::FixedWidth);
    world.scene = ct::Scene::create();
    manager->runWithScene(world.scene);
    manager->stepFrame();
    world.characters.resize(static_cast<std::size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        ct::Node* node = ct::Node::create();
        node->setContentSize(ct::Size(60, 100));
        node->setPosition(static_cast<float>(i % 10) * 60, static_cast<float>(i % 37) * 10);
        for (int p = 0; p < kPartsPerCharacter; ++p) {
            node->addChild(ct::Node::create(), p - 1);
        }
        world.scene->addChild(node, static_cast<int>(1000 - (i % 37) * 10));
        Character& character = world.characters[static_cast<std::size_t>(i)];
        character.node = node;
        ct::TouchListener* listener = ct::TouchListener::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [&character](ct::Touch* touch, ct::Event*) {
            return character.began(touch);
        };
        listener->onTouchMoved = [&character](ct::Touch*, ct::Event*) { ++character.taps; };
        listener->onTouchEnded = [&character](ct::Touch*, ct::Event*) { ++character.taps; };
        listener->onTouchCancelled = [&character](ct::Touch*, ct::Event*) { ++character.taps; };
        manager->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        world.listeners.emplace_back(listener);
    }
    ct::AutoreleasePool::getInstance().drain();
}

// Above every character: nobody claims it.
const ct::Vec2 kEmptyGround(320, 800);

void perTap(benchmark::State& state, int64_t listeners, uint64_t allocationsBefore) {
    const auto taps = static_cast<double>(state.iterations());
    state.counters["allocs_per_tap"] =
        static_cast<double>(ct::bench::allocationCount() - allocationsBefore) / taps;
    // Seconds per tap, shown with an SI prefix ("20u" is 20 µs).
    state.counters["time_per_tap"] = benchmark::Counter(
        1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["listeners"] = static_cast<double>(listeners);
    state.SetComplexityN(listeners);
}

// `moveOne`: before each tap one character changes its z-order, as walking characters do, so
// the order of the listeners has to be worked out again.
void tapBenchmark(benchmark::State& state, bool moveOne) {
    const int64_t count = state.range(0);
    World world;
    buildWorld(world, count);
    ct::EventDispatcher* dispatcher = ct::SceneManager::getInstance()->getEventDispatcher();
    ct::RefPtr<ct::Touch> touch(ct::Touch::create(0, kEmptyGround));
    // Warm up: buffers reach their steady size.
    for (int i = 0; i < 3; ++i) {
        dispatcher->dispatchTouch(ct::TouchPhase::Began, touch.get(), world.scene);
        dispatcher->dispatchTouch(ct::TouchPhase::Ended, touch.get(), world.scene);
    }
    int z = 0;
    const uint64_t allocationsBefore = ct::bench::allocationCount();
    for (auto _ : state) {
        if (moveOne) {
            world.characters[0].node->setLocalZOrder(++z % 1000);
        }
        touch->setTouchInfo(0, kEmptyGround, true);
        dispatcher->dispatchTouch(ct::TouchPhase::Began, touch.get(), world.scene);
        dispatcher->dispatchTouch(ct::TouchPhase::Ended, touch.get(), world.scene);
    }
    perTap(state, count, allocationsBefore);
    world.listeners.clear();
    ct::SceneManager::destroyInstance();
}

void BM_Tap(benchmark::State& state) {
    tapBenchmark(state, false);
}

void BM_TapAfterAZOrderChange(benchmark::State& state) {
    tapBenchmark(state, true);
}

// The same began handlers, called from a plain loop over std::function objects.
void BM_HandlerLoopFloor(benchmark::State& state) {
    const int64_t count = state.range(0);
    World world;
    buildWorld(world, count);
    std::vector<std::function<bool(ct::Touch*, ct::Event*)>> handlers;
    for (auto& listener : world.listeners) {
        handlers.push_back(listener->onTouchBegan);
    }
    ct::RefPtr<ct::Touch> touch(ct::Touch::create(0, kEmptyGround));
    ct::Event event(ct::TouchPhase::Began);
    const uint64_t allocationsBefore = ct::bench::allocationCount();
    for (auto _ : state) {
        touch->setTouchInfo(0, kEmptyGround, true);
        for (auto& handler : handlers) {
            if (handler(touch.get(), &event)) {
                break;
            }
        }
        benchmark::ClobberMemory();
    }
    perTap(state, count, allocationsBefore);
    world.listeners.clear();
    ct::SceneManager::destroyInstance();
}

}  // namespace

BENCHMARK(BM_Tap)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TapAfterAZOrderChange)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandlerLoopFloor)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
