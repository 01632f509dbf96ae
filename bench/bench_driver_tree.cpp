// The driver's `tree` and `find` answers for a play-field-sized scene of N nodes: 30 characters
// of 9 nodes each (a touch target with a picture, a text and game state on its parts) under a
// layer, plus the remaining nodes as decoration. The goal for 300 nodes: under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "ct/events.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "driver_session.h"

namespace {

// What a character's parts show: a picture, a text, a few props.
class Part : public ct::Node {
  public:
    static Part* create() { return ct::createAutoreleased<Part>(); }
    std::optional<std::string_view> getInspectorText() const override { return text; }
    std::optional<std::string_view> getInspectorImage() const override { return image; }
    // The two positions are read from the node at each call, the other two props are constants.
    void describeProps(ct::ValueMap& props) const override {
        props["status"] = 2;
        props["x"] = getPositionX();
        props["y"] = getPositionY();
        props["moveDirection"] = 5;
    }
    std::string text = "2015";
    std::string image = "chara/sub_walking_0.png";
};

// Builds a scene of `nodes` nodes, counting the scene and the layer. With 300, 30 characters bring
// the count from 2 to 272 and 28 decorations fill the rest. With 20 there are two characters and
// no decoration. Below 2 the scene and layer are still made.
ct::Scene* buildScene(int nodes) {
    ct::Scene* scene = ct::Scene::create();
    ct::Node* layer = ct::Node::create();
    layer->setName("ZuWorld");
    scene->addChild(layer);
    int made = 2;
    // A character is added only if all 9 of its nodes fit, so the count never overshoots.
    for (int c = 0; made + 9 <= nodes && c < 30; ++c) {
        ct::Node* chara = ct::Node::create();
        chara->setName("chara");
        chara->setPosition(static_cast<float>(20 * c), static_cast<float>(15 * c));
        chara->setContentSize({80, 120});
        chara->setAnchorPoint({0.5f, 0});
        // The order falls as the height grows, from 900 down to 465, so characters higher up are
        // drawn behind lower ones.
        layer->addChild(chara, 900 - 15 * c);
        auto* listener = ct::TouchListener::create();
        listener->onTouchBegan = [](ct::Touch*, ct::Event*) { return true; };
        ct::SceneManager::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(listener, chara);
        for (int p = 0; p < 8; ++p) {
            Part* part = Part::create();
            part->setName("part" + std::to_string(p));
            part->setPosition(static_cast<float>(p), static_cast<float>(2 * p));
            part->setContentSize({40, 40});
            // Odd parts are mirrored on both axes, so the scene has negative scales too.
            part->setScale(p % 2 ? -1.0f : 1.0f);
            chara->addChild(part, p);
        }
        made += 9;
    }
    for (; made < nodes; ++made) {
        ct::Node* decoration = ct::Node::create();
        decoration->setName("decoration");
        decoration->setContentSize({10, 10});
        layer->addChild(decoration, -1);
    }
    return scene;
}

// A driver session already running the built scene. A constructor has no status to return, so a
// failed start throws.
struct Session {
    explicit Session(int nodes) {
        chronotap::DriverOptions options;
        options.time = 0;
        session = std::make_unique<chronotap::DriverSession>(options);
        std::string error;
        if (!session->startWithScene(buildScene(nodes), error)) {
            throw std::runtime_error(error);
        }
    }
    std::unique_ptr<chronotap::DriverSession> session;
};

// Times one request, repeated on an unchanging scene. Session and scene are built before the loop
// and stay out of both the time and the allocation count.
void run(benchmark::State& state, const std::string& request) {
    Session s(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    const uint64_t allocationsBefore = ct::bench::allocationCount();
    for (auto _ : state) {
        const std::string answer = s.session->handle(request);
        bytes = answer.size();
        benchmark::DoNotOptimize(answer.data());
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
    // The average per request, with the answer string's own allocations included: 5000 over 100
    // iterations shows as 50.
    state.counters["allocs"] =
        static_cast<double>(ct::bench::allocationCount() - allocationsBefore) /
        static_cast<double>(state.iterations());
    state.SetComplexityN(state.range(0));
}

void BM_Tree(benchmark::State& state) {
    run(state, R"({"cmd":"tree"})");
}

// At 300 nodes, 30 carry this name; parts and decorations have others.
void BM_FindByName(benchmark::State& state) {
    run(state, R"({"cmd":"find","name":"chara"})");
}

}  // namespace

// Both sizes hold 30 characters, so the step from 300 to 3000 adds only decorations, 28 against
// 2728, and the linear fit mostly shows the cost of a plain node.
BENCHMARK(BM_Tree)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FindByName)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
