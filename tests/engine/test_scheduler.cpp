/*
 * Checks in which frames timers and updates run, with a loop of 60 frames per second. Callbacks
 * note the number of the current frame or raise a counter, and the tests compare this with the
 * interval times 60. A timer belongs to a node and a key, waits while its node is not running, and
 * may be cancelled or replaced from inside its own callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace ct {
namespace {

class SchedulerTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The scene keeps the node alive; this pointer holds no reference. The node has to be in
        // the running scene, or its timers would wait.
        node = Node::create();
        scene->addChild(node);
    }
    // While a frame runs, the total counts only the frames finished before it, so 1 is added to
    // name the current one.
    uint64_t frame() const { return manager->getTotalFrames() + 1; }
    Node* node = nullptr;
};

TEST_F(SchedulerTest, RepeatingScheduleFiresEveryInterval) {
    std::vector<uint64_t> fired;
    // 0.5 s is 30 frames, and the first call comes after one full interval, not at once.
    node->schedule([&](float) { fired.push_back(frame()); }, 0.5f, "spawn");
    advance(2.0);
    EXPECT_EQ(fired, (std::vector<uint64_t>{30, 60, 90, 120}));
}

TEST_F(SchedulerTest, HandlerMayCancelItsOwnSchedule) {
    int fired = 0;
    node->schedule(
        [&](float) {
            ++fired;
            // The timer is removed while its own callback is still running. Left alone, it would
            // fire 5 times in the 10 s.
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
    // This is frame 90. Starting over would move the call to 90 + 120 = 210; keeping the pending
    // time leaves it at 120.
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
            // The new callback takes over the key while the old one is still running. 0.1 s is 6
            // frames, so 0.5 s brings calls in frames 6, 12, 18, 24 and 30: one to the old
            // callback and four to the new.
            node->schedule([&](float) { ++second; }, 0.1f, "tick");
        },
        0.1f, "tick");
    advance(0.5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 4);
}

TEST_F(SchedulerTest, ScheduleOnceFiresAfterItsDelayOnly) {
    std::vector<uint64_t> fired;
    // 0.25 s is 15 frames; the other 105 frames of the 2 s must bring no second call.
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
    // Scheduled in frame 10, the timer is due in frame 130. If the frame it was scheduled in
    // counted too, it would fire in 129.
    EXPECT_EQ(fired, (std::vector<uint64_t>{scheduledOn + 120}));
}

TEST_F(SchedulerTest, TimersAndUpdatesWaitWhileTheNodeIsNotRunning) {
    // The node has no parent yet, so this reference keeps it alive through the frames before it is
    // added.
    RefPtr<test::ProbeNode> offstage = test::ProbeNode::create();
    int fired = 0;
    offstage->schedule([&](float) { ++fired; }, 0.0f, "every frame");
    offstage->scheduleUpdate();
    frames(5);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(offstage->updates, 0);
    scene->addChild(offstage);
    frames(5);
    // An interval of 0 fires every frame. The five frames spent off stage are not made up for, so
    // the count is 5 and not 10.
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
    // The count covers the whole scheduler, so the timer is really gone and not just waiting.
    EXPECT_EQ(manager->getScheduler()->getTimerCount(), 0u);
}

// A node's timers are found by key and as a group: cancelling the first, a middle or the last
// one scheduled, scheduling that key again within the same frame, then cancelling all of the
// node's timers must reach exactly that node's timers.
TEST_F(SchedulerTest, CancelsReachExactlyTheTimersOfTheirOwner) {
    Scheduler& scheduler = *manager->getScheduler();
    for (const std::string cancelled : {"x", "y", "z"}) {
        SCOPED_TRACE(cancelled);
        const std::size_t before = scheduler.getTimerCount();
        Node* other = Node::create();
        scene->addChild(other);
        std::vector<std::string> fired;
        other->schedule([&](float) { fired.push_back("other:x"); }, 0.1f, "x");
        for (const std::string key : {"x", "y", "z"}) {
            // The key is captured by value, because the loop's string no longer exists when the
            // timer fires.
            node->schedule([&fired, key](float) { fired.push_back("node:" + key); }, 0.1f, key);
        }
        node->unschedule(cancelled);
        EXPECT_FALSE(node->isScheduled(cancelled));
        EXPECT_TRUE(other->isScheduled("x"));
        // The key can be used again at once, with no frame run since the cancel.
        node->scheduleOnce([&](float) { fired.push_back("node:again"); }, 0.1f, cancelled);
        EXPECT_TRUE(node->isScheduled(cancelled));
        // One timer of the other node and three of this one, less the cancelled one, plus the new
        // one, make 4.
        EXPECT_EQ(scheduler.getTimerCount(), before + 4);

        advance(0.5);
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "node:again"), 1);
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "node:" + cancelled), 0);
        EXPECT_FALSE(node->isScheduled(cancelled));  // it fired once and is gone

        node->unscheduleAllCallbacks();
        EXPECT_EQ(scheduler.getTimerCount(), before + 1);
        fired.clear();
        advance(0.5);
        // With an empty list the next check would compare 0 with 0 and prove nothing.
        EXPECT_FALSE(fired.empty());
        EXPECT_EQ(std::count(fired.begin(), fired.end(), "other:x"),
                  static_cast<std::ptrdiff_t>(fired.size()));
        // The other node's callback refers to this round's list, so its timer has to go before the
        // round ends.
        other->removeFromParent();
        EXPECT_EQ(scheduler.getTimerCount(), before);
    }
}

}  // namespace
}  // namespace ct
