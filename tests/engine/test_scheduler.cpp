#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace ct {
namespace {

class SchedulerTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    uint64_t frame() const { return manager->getTotalFrames() + 1; }
    Node* node = nullptr;
};

TEST_F(SchedulerTest, RepeatingScheduleFiresEveryInterval) {
    std::vector<uint64_t> fired;
    node->schedule([&](float) { fired.push_back(frame()); }, 0.5f, "spawn");
    advance(2.0);
    EXPECT_EQ(fired, (std::vector<uint64_t>{30, 60, 90, 120}));
}

TEST_F(SchedulerTest, HandlerMayCancelItsOwnSchedule) {
    int fired = 0;
    node->schedule(
        [&](float) {
            ++fired;
            node->unschedule("punch");
        },
        2.0f, "punch");
    advance(10.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(node->isScheduled("punch"));
}

TEST_F(SchedulerTest, SchedulingAPendingKeyAgainKeepsItsPendingTime) {
    std::vector<uint64_t> fired;
    auto timer = [&](float) {
        fired.push_back(frame());
        node->unschedule("punch");
    };
    node->schedule(timer, 2.0f, "punch");
    advance(1.5);
    node->schedule(timer, 2.0f, "punch");  // a second punch while the first is pending
    advance(2.0);
    EXPECT_EQ(fired, (std::vector<uint64_t>{120}));

    node->schedule(timer, 2.0f, "punch");  // once it has fired, a new one starts afresh
    advance(2.0);
    EXPECT_EQ(fired, (std::vector<uint64_t>{120, 210 + 120}));
}

TEST_F(SchedulerTest, RescheduleInsideTheHandlerReplacesTheCallbackSafely) {
    int first = 0;
    int second = 0;
    node->schedule(
        [&](float) {
            ++first;
            node->schedule([&](float) { ++second; }, 0.1f, "tick");
        },
        0.1f, "tick");
    advance(0.5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 4);
}

TEST_F(SchedulerTest, ScheduleOnceFiresAfterItsDelayOnly) {
    std::vector<uint64_t> fired;
    node->scheduleOnce([&](float) { fired.push_back(frame()); }, 0.25f, "once");
    advance(2.0);
    EXPECT_EQ(fired, (std::vector<uint64_t>{15}));
}

TEST_F(SchedulerTest, TimerScheduledFromAnUpdateStartsCountingNextFrame) {
    // The world's punch timer is scheduled from a character's update: 2 s must be 120 frames.
    auto* probe = test::ProbeNode::create();
    scene->addChild(probe);
    uint64_t scheduledOn = 0;
    std::vector<uint64_t> fired;
    probe->onUpdate = [&](test::ProbeNode& self) {
        if (scheduledOn == 0 && frame() == 10) {
            scheduledOn = frame();
            self.scheduleOnce([&](float) { fired.push_back(frame()); }, 2.0f, "punch");
        }
    };
    probe->scheduleUpdate();
    advance(4.0);
    EXPECT_EQ(fired, (std::vector<uint64_t>{scheduledOn + 120}));
}

TEST_F(SchedulerTest, TimersAndUpdatesWaitWhileTheNodeIsNotRunning) {
    RefPtr<test::ProbeNode> offstage = test::ProbeNode::create();
    int fired = 0;
    offstage->schedule([&](float) { ++fired; }, 0.0f, "every frame");
    offstage->scheduleUpdate();
    frames(5);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(offstage->updates, 0);
    scene->addChild(offstage);
    frames(5);
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(offstage->updates, 5);
}

TEST_F(SchedulerTest, CleanupOfARemovedNodeStopsItsSchedules) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0.0f, "tick");
    frames(2);
    node->removeFromParent();
    frames(2);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(manager->getScheduler()->getTimerCount(), 0u);
}

}  // namespace
}  // namespace ct
