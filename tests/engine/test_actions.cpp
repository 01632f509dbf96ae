/*
 * Runs actions on nodes one frame at a time and checks the frame on which each takes effect and
 * the value it has reached by then. The fixture puts an empty node into the running scene; a test
 * attaches an action, steps the manager through frames, advance or frameWhen, and reads the node
 * back. At 60 frames per second, expectations convert directly between frames and time: 15 frames
 * are 0.25 s.
 */
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace ct {
namespace {

class ActionTest : public test::EngineTest {
  protected:
    // The base SetUp has to come first because it supplies the scene and manager used here. The
    // node is added to the scene at once, since actions make no progress on a node that is not
    // running.
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    // Steps frames until `done` or `limit` frames; answers the frame number it became true.
    int frameWhen(const std::function<bool()>& done, int limit = 1000) {
        // Counts from the call, not from the start of the test, and checks after each step, so a
        // condition that already holds answers 1. Running out of frames answers -1, which matches
        // no expected frame.
        for (int frame = 1; frame <= limit; ++frame) {
            manager->stepFrame();
            if (done()) {
                return frame;
            }
        }
        return -1;
    }
    Node* node = nullptr;
};

struct DelayCase {
    double delay;
    int frame;  // at 60 frames per second
    friend void PrintTo(const DelayCase& c, std::ostream* os) {
        *os << c.delay << " s, frame " << c.frame;
    }
};

class DelayThenCall : public ActionTest, public ::testing::WithParamInterface<DelayCase> {};

// Starting an action does not run it, so even a zero delay needs one step. A delay shorter than a
// frame ends on the first one: 0.01 s is less than 1/60 s.
TEST_P(DelayThenCall, FiresOnTheFrameThatCompletesTheDelay) {
    bool called = false;
    node->runAction(Sequence::create(
        {DelayTime::create(GetParam().delay), CallFunc::create([&] { called = true; })}));
    EXPECT_EQ(frameWhen([&] { return called; }), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(AtSixtyFps, DelayThenCall,
                         ::testing::Values(DelayCase{0.0, 1}, DelayCase{1.0 / 60, 1},
                                           DelayCase{0.5, 30}, DelayCase{1.0, 60},
                                           DelayCase{2.0, 120}, DelayCase{0.01, 1}),
                         [](const auto& info) {
                             // The name has to be unique and free of punctuation, so the
                             // milliseconds are cut to a whole number: 1/60 s gives 16msOnFrame1.
                             const auto ms = static_cast<int>(info.param.delay * 1000);
                             return std::to_string(ms) + "msOnFrame" +
                                    std::to_string(info.param.frame);
                         });

TEST_F(ActionTest, SequenceCarriesLeftoverTimeIntoTheNextAction) {
    std::vector<uint64_t> calls;
    // The frame being stepped is not in the total yet, hence the + 1: in the 15th frame the
    // counter still reads 14.
    auto mark = [&] { calls.push_back(manager->getTotalFrames() + 1); };
    node->runAction(
        Sequence::create({DelayTime::create(0.25), CallFunc::create(mark), DelayTime::create(0.25),
                          CallFunc::create(mark), CallFunc::create(mark)}));
    frames(40);
    EXPECT_EQ(calls, (std::vector<uint64_t>{15, 30, 30}));
}

TEST_F(ActionTest, SpawnRunsSideBySideAndEndsWithTheLongest) {
    node->setPosition(0, 0);
    bool after = false;
    node->runAction(Sequence::create(
        {Spawn::create({MoveTo::create(0.5, {100, 0}), ScaleTo::create(1.0, 3.0f)}),
         CallFunc::create([&] { after = true; })}));
    // A quarter second in, the half-second move is halfway, at 50, and the one-second scale from 1
    // to 3 is at 1 + 2 * 0.25 = 1.5.
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(node->getScale(), 1.5f, 1e-3);
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_FALSE(after);
    EXPECT_EQ(frameWhen([&] { return after; }), 30);
    EXPECT_NEAR(node->getScale(), 3.0f, 1e-4);
}

TEST_F(ActionTest, RepeatForeverRestartsWithoutDrift) {
    int ticks = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { ++ticks; })})));
    // 600 frames hold twenty rounds of 30; time lost at each restart would push the last tick out.
    advance(10.0);
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, BlinkTogglesVisibilityAndRestoresIt) {
    node->runAction(Blink::create(1.0, 2));
    std::vector<bool> seen;
    for (int frame = 1; frame <= 60; ++frame) {
        manager->stepFrame();
        // Samples frames 8, 23, 38 and 53, the middle of each quarter second, well away from the
        // frames where visibility flips.
        if (frame % 15 == 8) {
            seen.push_back(node->isVisible());
        }
    }
    // Each of the two slices shows the node in its second half.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    node->setVisible(false);
    node->runAction(Blink::create(1.0, 2))->setTag(7);
    // Frame 20 lies in the shown half of the first 30-frame slice, so the stop has to hide the
    // node again.
    frames(20);
    node->stopActionByTag(7);
    EXPECT_FALSE(node->isVisible()) << "stopping restores the visibility it started with";
}

TEST_F(ActionTest, FadeActionsReachTheirOpacity) {
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.5));
    frames(15);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    frames(15);
    EXPECT_EQ(node->getOpacity(), 255);
    node->runAction(FadeTo::create(0.25, 100));
    frames(15);
    EXPECT_EQ(node->getOpacity(), 100);
    node->runAction(FadeOut::create(0));
    frames(1);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    node->runAction(MoveTo::create(1, {100, 0}))->setTag(3);
    node->runAction(ScaleTo::create(1, 2.0f))->setTag(4);
    EXPECT_NE(node->getActionByTag(3), nullptr);
    node->stopActionByTag(3);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_NEAR(node->getScale(), 1.5f, 1e-3);
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsNotRunning) {
    auto* offstage = Node::create();
    // The 30 frames before the node joins the scene must not count; afterwards 15 of 30 frames
    // give half of 60.
    offstage->runAction(MoveTo::create(0.5, {60, 0}));
    frames(30);
    EXPECT_EQ(offstage->getPositionX(), 0);
    scene->addChild(offstage);
    frames(15);
    EXPECT_NEAR(offstage->getPositionX(), 30, 1e-3);
}

TEST_F(ActionTest, ACallThatRemovesItsTargetIsSafe) {
    // Static because a local class cannot use the function's automatic variables; the reset below
    // covers repeated runs in one process.
    static int destroyed = 0;
    destroyed = 0;
    class Counted : public Node {
      public:
        ~Counted() override { ++destroyed; }
    };
    auto* target = createAutoreleased<Counted>();
    scene->addChild(target);
    bool afterRemoval = false;
    target->runAction(Sequence::create({CallFunc::create([target] { target->removeFromParent(); }),
                                        CallFunc::create([&] { afterRemoval = true; })}));
    frames(3);
    EXPECT_FALSE(afterRemoval) << "cleanup stops the rest of the sequence";
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager->getActionManager()->getTargetCount(), 0u);
}

}  // namespace
}  // namespace ct
