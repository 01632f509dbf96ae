/*
 * Checks how the manager fits a design size to a frame, hands over from one scene to the next and
 * orders the work within one frame. The tests step the frame loop by hand, frames() by count and
 * advance() by seconds, at 60 frames per second, so a time in seconds is also an exact frame
 * number. A call to replaceScene only asks for the change; a frame has to run before its effects
 * can be checked.
 */
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace ct {
namespace {

using test::EngineTest;
using test::ProbeNode;

// One frame size with the scale and visible height expected for a design width of 640. For 1080 x
// 1920 the scale is 1080 / 640 = 1.6875 and the height 1920 / 1.6875 = 1137.8, rounded up to 1138.
struct ResolutionCase {
    float frameWidth;
    float frameHeight;
    float scale;
    float visibleHeight;
    // GoogleTest finds this friend by argument-dependent lookup and prints a failing case as
    // 1080x1920 instead of its raw bytes.
    friend void PrintTo(const ResolutionCase& c, std::ostream* os) {
        *os << c.frameWidth << "x" << c.frameHeight;
    }
};

class DesignResolution : public EngineTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(DesignResolution, FixedWidthKeepsTheWidthAndRoundsTheHeightUp) {
    const ResolutionCase& c = GetParam();
    manager->setView(View::create("test", {c.frameWidth, c.frameHeight}));
    // The scale comes from the width alone, so the 900 asked for does not hold the height: 720 x
    // 960 shows 960 / 1.125 = 853.3, rounded up to 854.
    manager->setDesignResolutionSize(640, 900, ResolutionPolicy::FixedWidth);
    EXPECT_FLOAT_EQ(manager->getScale(), c.scale);
    EXPECT_EQ(manager->getVisibleSize(), (Size{640, c.visibleHeight}));
    EXPECT_EQ(manager->getWinSize(), manager->getVisibleSize());
}

INSTANTIATE_TEST_SUITE_P(Screens, DesignResolution,
                         ::testing::Values(ResolutionCase{1080, 1920, 1.6875f, 1138},
                                           ResolutionCase{720, 960, 1.125f, 854},
                                           ResolutionCase{640, 900, 1.0f, 900},
                                           ResolutionCase{720, 1280, 1.125f, 1138}),
                         [](const auto& info) {
                             // Test names may not hold a dot, and without the int casts to_string
                             // would write 1080.000000.
                             return "Frame" + std::to_string(int(info.param.frameWidth)) + "x" +
                                    std::to_string(int(info.param.frameHeight));
                         });

TEST_F(EngineTest, FramePixelsMapToDesignPointsFromTheBottomLeft) {
    manager->setView(View::create("test", {1080, 1920}));
    manager->setDesignResolutionSize(640, 900, ResolutionPolicy::FixedWidth);
    // Pixel rows count down from the top, design points up from the bottom. Row 1920 is the bottom
    // edge, so y is 0, and x is 540 / 1.6875 = 320. Subtracting from the rounded height of 1138
    // instead would leave y at about 0.2.
    const Vec2 p = manager->convertFrameToDesign({540, 1920});
    EXPECT_FLOAT_EQ(p.x, 320);
    EXPECT_FLOAT_EQ(p.y, 0);
}

TEST_F(EngineTest, ReplaceSceneTakesEffectAtTheStartOfTheNextFrame) {
    RefPtr<Scene> first = scene;
    auto* next = Scene::create();
    auto* probe = ProbeNode::create();
    next->addChild(probe);
    manager->replaceScene(next);
    EXPECT_EQ(manager->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
    frames(1);
    EXPECT_EQ(manager->getRunningScene(), next);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(probe->enters, 1);
}

TEST_F(EngineTest, FadeTransitionSwapsScenesAtItsMidpointWithInputOff) {
    // Held by a reference because the outgoing scene may be let go at the midpoint, and the probe
    // is asked about its state after that.
    RefPtr<ProbeNode> outgoing = ProbeNode::create();
    scene->addChild(outgoing);
    auto* next = Scene::create();
    auto* incoming = ProbeNode::create();
    next->addChild(incoming);
    auto* fade = TransitionFade::create(2.0, next, Color3B::WHITE);
    manager->replaceScene(fade);

    // The frame that puts the fade in place is also its first step, so 1 + 58 frames make 59.
    frames(1);
    EXPECT_EQ(manager->getRunningScene(), fade);
    EXPECT_FALSE(manager->getEventDispatcher()->isEnabled());
    frames(58);  // 59 frames: just before the midpoint at 1.0 s
    EXPECT_TRUE(outgoing->isRunning());
    EXPECT_EQ(incoming->enters, 0);
    EXPECT_EQ(fade->getShownScene(), static_cast<Scene*>(scene));
    // The overlay climbs to 255 over 60 frames, so frame 59 gives about 59 / 60 * 255 = 250.
    EXPECT_GT(fade->getOverlayOpacity(), 245);

    frames(1);  // frame 60
    EXPECT_FALSE(outgoing->isRunning());
    EXPECT_EQ(incoming->enters, 1);
    EXPECT_EQ(fade->getShownScene(), next);
    EXPECT_EQ(fade->getOverlayOpacity(), 255);

    frames(59);
    EXPECT_EQ(manager->getRunningScene(), fade);
    frames(1);  // frame 120: 2.0 s
    EXPECT_EQ(manager->getRunningScene(), next);
    EXPECT_TRUE(manager->getEventDispatcher()->isEnabled());
    EXPECT_TRUE(incoming->isRunning());
    // The scene entered at the midpoint and must not enter a second time when the fade hands over
    // to it.
    EXPECT_EQ(incoming->enters, 1);
    frames(1);
    EXPECT_EQ(incoming->updates, 0) << "no update was scheduled";
}

// A punch or a closing animation switches input off and relies on a call of its own to switch
// it on; when its scene is replaced first, that call never comes.
TEST_F(EngineTest, InputSwitchedOffByALeavingSceneComesBackWhenTheNextSceneHasEntered) {
    for (const bool throughFade : {false, true}) {
        SCOPED_TRACE(throughFade ? "through a fade" : "replaced directly");
        manager->getEventDispatcher()->setEnabled(false);
        auto* next = Scene::create();
        manager->replaceScene(
            throughFade ? static_cast<Scene*>(TransitionFade::create(2.0, next, Color3B::WHITE))
                        : next);
        frames(1);
        if (throughFade) {
            EXPECT_FALSE(manager->getEventDispatcher()->isEnabled()) << "off for the whole fade";
            // One frame of the fade has already run, so these 120 frames go one past its end.
            advance(2.0);
        }
        EXPECT_EQ(manager->getRunningScene(), next);
        EXPECT_TRUE(manager->getEventDispatcher()->isEnabled());
    }
}

TEST_F(EngineTest, FrameRunsInputBeforeUpdatesBeforeActions) {
    std::vector<std::string> order;
    auto* probe = ProbeNode::create();
    scene->addChild(probe);
    probe->scheduleUpdate();
    probe->onUpdate = [&](ProbeNode&) { order.push_back("update"); };
    probe->runAction(CallFunc::create([&] { order.push_back("action"); }));
    // The listener is added after the update and the action, so "input" can come first only
    // through the order of the frame itself, not the order of registration.
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        order.push_back("input");
        return false;
    };
    manager->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    manager->queueTouch(TouchPhase::Began, 0, {1, 1});
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "update", "action"}));
}

TEST_F(EngineTest, ClockIsVirtualOnceSetAndMovesWithFrames) {
    Clock::setCurrentTime(1000.0);
    // 1.5 s is 90 frames, and each moves the clock by 1/60 s.
    advance(1.5);
    EXPECT_NEAR(Clock::now(), 1001.5, 1e-9);
    EXPECT_EQ(advance(0.5), 30u);
    manager->stopAnimation();
    EXPECT_EQ(advance(1.0), 0u) << "a stopped frame loop runs no frames";
    EXPECT_NEAR(Clock::now(), 1002.0, 1e-9);
}

}  // namespace
}  // namespace ct
