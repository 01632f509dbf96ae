#pragma once
// Shared test helpers: a fresh headless engine per test on virtual time with real fonts, touch
// injection and a log recorder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ct/actions.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/headless/headless_platform.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/ttf/ttf_fonts.h"

namespace ct::test {

// Records every log line while alive; restores the previous sink after.
class LogCapture {
  public:
    LogCapture() {
        // The sink holds this object's address, so the capture must stay where it was built;
        // nested captures must end in reverse order to restore the right sink.
        _previous = setLogSink([this](LogLevel level, std::string_view text) {
            _lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { setLogSink(std::move(_previous)); }

    struct Line {
        LogLevel level;
        std::string text;
    };
    [[nodiscard]] const std::vector<Line>& lines() const { return _lines; }
    [[nodiscard]] int count(std::string_view needle) const {
        int n = 0;
        for (const Line& line : _lines) {
            // Adds one per matching line, however often the needle occurs in it: "aa" counts once
            // for "a".
            n += line.text.find(needle) != std::string::npos;
        }
        return n;
    }
    [[nodiscard]] bool contains(std::string_view needle) const { return count(needle) > 0; }

  private:
    LogSink _previous;
    std::vector<Line> _lines;
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager = SceneManager::getInstance();
        manager->setAnimationInterval(1.0 / 60.0);
        manager->setDesignResolutionSize(640, 900, ResolutionPolicy::FixedWidth);
        scene = Scene::create();
        manager->runWithScene(scene);
    }
    void TearDown() override {
        SceneManager::destroyInstance();
        Clock::useSystemTime();
    }

    // The qualified name is needed because this member hides the free function.
    uint64_t advance(double seconds) { return ct::advance(platform, seconds); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            manager->stepFrame();
        }
    }
    void touch(TouchPhase phase, Vec2 at, int id = 0) {
        manager->queueTouch(phase, id, at);
        manager->stepFrame();
    }
    // Takes two frames, so the press is stepped before the release is queued.
    void tapAt(Vec2 at, int id = 0) {
        touch(TouchPhase::Began, at, id);
        touch(TouchPhase::Ended, at, id);
    }

    // Text measured as a run of the game measures it (label heights decide scroll times), from
    // before SetUp to after TearDown, around whatever a derived fixture opens.
    ttf::InstalledFonts fonts;
    HeadlessPlatform platform;
    SceneManager* manager = nullptr;
    Scene* scene = nullptr;
};

// A node that counts what happens to it and can run a hook in its update.
class ProbeNode : public Node {
  public:
    static ProbeNode* create() { return createAutoreleased<ProbeNode>(); }

    void update(float dt) override {
        ++updates;
        Node::update(dt);
        // The hook runs last, when `updates` already includes this call.
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
    }
    void draw(Renderer&, const AffineTransform&) override {
        if (drawLog) {
            drawLog->push_back(getName());
        }
    }

    int updates = 0;
    int enters = 0;
    int exits = 0;
    std::function<void(ProbeNode&)> onUpdate;
    // Not owned, so it must outlive drawing; probes sharing one vector record their names in draw
    // order, and null records nothing.
    std::vector<std::string>* drawLog = nullptr;
};

}  // namespace ct::test
