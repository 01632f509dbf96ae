/*
 * Drives a Timeline over one small node tree and checks what the body node shows and which events
 * come out. SetUp builds the tree from the JSON text, runs the timeline as an action on its root
 * and records each event before handing it to a handler the test may set. Tests then move the
 * playhead by going to a frame or by playing a range while the fixture's clock runs. Expected
 * values are worked out from the key frames, or read from a second tree that another timeline sets
 * to the same frame.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>

#include "ct/layout.h"
#include "support/engine_fixture.h"

namespace ct {
namespace {

using test::EngineTest;
using test::LogCapture;

// A character: a root with a "body" child; the timeline moves the body, shows and hides it and
// carries the animations and event frames of one character file.
constexpr const char* kCharacter = R"({
  "root": {"name": "Chara", "children": [{"name": "body", "type": "Sprite"}]},
  "timeline": {
    "duration": 60,
    "animations": [{"name": "walking", "start": 0, "end": 19},
                   {"name": "punch", "start": 20, "end": 39},
                   {"name": "kick", "start": 40, "end": 60}],
    "tracks": [
      {"node": "body", "property": "position",
       "frames": [{"frame": 0, "value": [0, 0]}, {"frame": 10, "value": [100, 50]},
                  {"frame": 20, "value": [100, 50], "tween": false}, {"frame": 30, "value": [0, 0]}]},
      {"node": "body", "property": "visible",
       "frames": [{"frame": 0, "value": true}, {"frame": 5, "value": false},
                  {"frame": 8, "value": true}]},
      {"node": "body", "property": "opacity",
       "frames": [{"frame": 0, "value": 0}, {"frame": 10, "value": 255}]}
    ],
    "events": [{"frame": 5, "name": "step"}, {"frame": 30, "name": "punch"},
               {"frame": 59, "name": "late", "node": "body"}]
  }
})";

class TimelineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        document = LayoutLoader::parse(kCharacter, "chara.csb");
        root = LayoutLoader::getInstance()->build(*document);
        // The tag has to be set before runAction below, because the timeline takes over the tag of
        // the node it runs on and tests look it up by 1166.
        root->setTag(1166);
        scene->addChild(root);
        body = root->getChildByName("body");
        timeline = Timeline::create(document->timeline);
        timeline->setFrameEventCallFunc([this](Frame* frame) {
            // The callback receives the base Frame, but the event's name is read from an
            // EventFrame. A failed ASSERT here leaves only this lambda, not the test.
            auto* event = dynamic_cast<EventFrame*>(frame);
            ASSERT_NE(event, nullptr);
            // Recorded before the handler runs, so an event whose handler pauses or stops the
            // timeline still appears in the list.
            events.push_back(event->getEvent() + "@" + std::to_string(event->getFrameIndex()));
            if (onEvent) {
                onEvent(*event);
            }
        });
        // Running the action ties the timeline to the tree but does not start playback; a test
        // calls play or gotoFrameAndPlay for that.
        root->runAction(timeline);
    }
    void TearDown() override {
        LayoutLoader::destroyInstance();
        EngineTest::TearDown();
    }

    // Tests create further timelines from this same document, so both sides of a comparison read
    // the same keys.
    std::shared_ptr<const LayoutDocument> document;
    Node* root = nullptr;
    Node* body = nullptr;
    Timeline* timeline = nullptr;
    std::vector<std::string> events;
    std::function<void(EventFrame&)> onEvent;
};

TEST_F(TimelineTest, TakesItsNodesTagSoItIsFoundByIt) {
    EXPECT_EQ(timeline->getTag(), 1166);
    EXPECT_EQ(root->getActionByTag(1166), timeline);
}

// Frame 5 is halfway between the keys at 0 and 10: the position is half of (100, 50), and the
// opacity 127.5 is read back as 128. Frame 25 lies between the keys at 20 and 30, but key 20 has
// tween off, so its value holds. Frame 5 also carries the "step" event, which makes the empty
// event list at the end meaningful.
TEST_F(TimelineTest, KeyFramesInterpolateLinearlyAndStepWhereTheyHold) {
    timeline->gotoFrameAndPause(5);
    EXPECT_EQ(body->getPosition(), Vec2(50, 25));
    EXPECT_FALSE(body->isVisible()) << "visible steps";
    EXPECT_EQ(body->getOpacity(), 128);
    timeline->gotoFrameAndPause(7);
    EXPECT_FALSE(body->isVisible());
    timeline->gotoFrameAndPause(8);
    EXPECT_TRUE(body->isVisible());
    timeline->gotoFrameAndPause(25);
    EXPECT_EQ(body->getPosition(), Vec2(100, 50)) << "a key frame without tween holds";
    timeline->gotoFrameAndPause(55);
    EXPECT_EQ(body->getPosition(), Vec2(0, 0)) << "after the last key frame its value stays";
    EXPECT_EQ(body->getOpacity(), 255);
    EXPECT_TRUE(events.empty()) << "going to a frame delivers no event";
}

TEST_F(TimelineTest, KeysKeptFromTheLastFrameShowWhatAFreshTimelineShowsInAnyOrder) {
    // The timeline keeps each track's place in its keys from the frame before; a fresh timeline
    // on a tree of its own searches them. Forwards frame by frame, backwards, and jumps.
    std::vector<int> frames;
    for (int f = 0; f <= 60; ++f) {
        frames.push_back(f);
    }
    for (int f = 60; f >= 0; --f) {
        frames.push_back(f);
    }
    // Jumps in both directions, several of them onto a key and its neighbours (9, 10, 11 and 19,
    // 20, 21), where a remembered place that is one key off would show.
    for (int f : {30, 2, 55, 9, 10, 11, 0, 60, 19, 20, 21, 4, 5, 8, 7}) {
        frames.push_back(f);
    }
    Node* other = LayoutLoader::getInstance()->build(*document);
    scene->addChild(other);
    Node* otherBody = other->getChildByName("body");
    for (int frame : frames) {
        timeline->gotoFrameAndPause(frame);
        // Created anew for each frame so that it has no earlier place in the keys to start from.
        Timeline* fresh = Timeline::create(document->timeline);
        other->runAction(fresh);
        fresh->gotoFrameAndPause(frame);
        EXPECT_EQ(body->getPosition(), otherBody->getPosition()) << "frame " << frame;
        EXPECT_EQ(body->isVisible(), otherBody->isVisible()) << "frame " << frame;
        EXPECT_EQ(body->getOpacity(), otherBody->getOpacity()) << "frame " << frame;
        // Removes this round's timeline, so that one timeline at a time drives the second tree.
        other->stopAllActions();
    }
}

TEST_F(TimelineTest, PlayingShowsAtEveryFrameWhatGoingToThatFrameShows) {
    // A playing timeline leaves alone the tracks that hold a value already set, and skips whole
    // runs of frames where every track does: each frame it reaches must still look like that
    // frame shown afresh, across tweens, holds, loops and steps of any size.
    struct Case {
        const char* name;
        int start;
        int end;
        bool loop;
        // Passed to setTimeSpeed; as one step of the clock is one frame at speed 1, a value of 7
        // moves seven frames a step.
        float framesPerStep;
        int steps;
    };
    // The step counts run past the end of each range. With seven frames a step in a range of 20,
    // 20 steps land once on each frame, since 7 and 20 share no factor. With two a step over the
    // 61 frames from 0 to 60, the first pass lands on even frames and the second on odd ones.
    const Case cases[] = {
        {"the whole file once, frame by frame", 0, 60, false, 1, 65},
        {"a looping animation", 0, 19, true, 1, 50},
        {"two frames a step, looping", 0, 60, true, 2, 70},
        {"seven frames a step", 20, 39, true, 7, 20},
        {"a third of a frame a step", 0, 19, true, 1.0f / 3, 90},
        {"from a hold into the last key", 25, 60, true, 1, 45},
    };
    Node* other = LayoutLoader::getInstance()->build(*document);
    scene->addChild(other);
    Node* otherBody = other->getChildByName("body");
    Timeline* fresh = Timeline::create(document->timeline);
    other->runAction(fresh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timeline->setTimeSpeed(c.framesPerStep);
        timeline->gotoFrameAndPlay(c.start, c.end, c.loop);
        for (int step = 0; step < c.steps; ++step) {
            frames(1);
            const int frame = timeline->getCurrentFrame();
            // Going to a frame sets the held values again, so this tree is a full picture of the
            // frame, whatever the playing timeline skipped.
            fresh->gotoFrameAndPause(frame);
            ASSERT_EQ(body->getPosition(), otherBody->getPosition()) << "frame " << frame;
            ASSERT_EQ(body->isVisible(), otherBody->isVisible()) << "frame " << frame;
            ASSERT_EQ(body->getOpacity(), otherBody->getOpacity()) << "frame " << frame;
        }
    }
}

TEST_F(TimelineTest, EveryPlayAndGotoSetsTheHeldValuesAgain) {
    // Between its key frames a held value is not set again, so a node changed meanwhile keeps
    // the change; starting the playback over shows the frame as the file has it.
    timeline->gotoFrameAndPlay(0, 19, true);
    // Now at frame 1. The two frames below lead to frame 3, still short of the visibility key at
    // 5, so the hidden body stays hidden.
    frames(1);
    body->setVisible(false);
    frames(2);
    EXPECT_FALSE(body->isVisible()) << "left alone until the next key";
    timeline->gotoFrameAndPlay(0, 19, true);
    // Checked without letting a frame pass: the call itself has to set the value.
    EXPECT_TRUE(body->isVisible());
    body->setVisible(false);
    timeline->gotoFrameAndPause(2);
    EXPECT_TRUE(body->isVisible());
    body->setVisible(false);
    timeline->play("walking", true);
    EXPECT_TRUE(body->isVisible());
}

TEST_F(TimelineTest, PlaysAtSixtyFramesPerSecondAndANamedAnimationOnceStopsAtItsEnd) {
    timeline->play("walking", false);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    advance(5.0 / 60);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_EQ(body->getPosition(), Vec2(50, 25));
    // Sixty more frames would lead to 65, but without looping the playhead stays on 19, the last
    // frame of the range, and does not return to 0. The events at 30 and 59 lie outside the range
    // and are not delivered.
    advance(1.0);
    EXPECT_EQ(timeline->getCurrentFrame(), 19);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getEndFrame(), 19);
    EXPECT_EQ(events, (std::vector<std::string>{"step@5"}));
}

TEST_F(TimelineTest, LoopingDeliversEachEventFrameOncePerPass) {
    timeline->play("walking", true);
    // 20 frames per pass: 3 passes and a bit.
    advance(65.0 / 60);
    // Frame 5 is reached after 5, 25, 45 and 65 frames. The last of these is where the playhead
    // comes to rest, so an event on the landing frame counts as reached.
    EXPECT_EQ(events, (std::vector<std::string>{"step@5", "step@5", "step@5", "step@5"}));
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_TRUE(timeline->isLooping());
}

// Both ends belong to the range, so 0 to 60 is 61 frames long and the playhead is back on 0 after
// 61 steps, not 60.
TEST_F(TimelineTest, AFrameRangeLoopsFromItsStartAfterItsEnd) {
    timeline->gotoFrameAndPlay(0, 60, true);
    advance(61.0 / 60);
    EXPECT_EQ(timeline->getCurrentFrame(), 0);
    advance(1.0 / 60);
    EXPECT_EQ(timeline->getCurrentFrame(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"step@5", "punch@30", "late@59"}));
}

TEST_F(TimelineTest, FastPlaybackStillDeliversTheEventFramesItStepsOver) {
    timeline->setTimeSpeed(7.0f);  // 7 frames per step: frames 5 and 30 fall between steps
    timeline->gotoFrameAndPlay(0, 60, true);
    advance(10.0 / 60);  // 70 frames: one full pass and into the next
    // 70 frames are one pass of 61 and 9 more. The step from 56 wraps round to 2 and still has to
    // deliver 59, and the next one, from 2 to 9, delivers frame 5 a second time.
    EXPECT_EQ(events, (std::vector<std::string>{"step@5", "punch@30", "late@59", "step@5"}));
}

TEST_F(TimelineTest, ATimeSpeedIsTakenWithinItsRange) {
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f},
        {0, 0},
        {-3, 0},
        {1e30f, Timeline::kMaxTimeSpeed},
        {std::numeric_limits<float>::infinity(), Timeline::kMaxTimeSpeed}};
    // The order matters: infinity comes last and leaves the speed at its maximum, which is the
    // value the NaN check below expects to find unchanged.
    for (const auto& [asked, taken] : cases) {
        SCOPED_TRACE(asked);
        timeline->setTimeSpeed(asked);
        EXPECT_EQ(timeline->getTimeSpeed(), taken);
    }
    LogCapture log;
    timeline->setTimeSpeed(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(timeline->getTimeSpeed(), Timeline::kMaxTimeSpeed) << "no number: the speed stays";
    EXPECT_TRUE(log.contains("time speed must be a number"));
}

TEST_F(TimelineTest, TheFastestSpeedAndTheLongestStepKeepThePlayheadInItsRange) {
    timeline->setTimeSpeed(Timeline::kMaxTimeSpeed);
    timeline->play("walking", true);
    advance(1.0 / 60);
    EXPECT_GE(timeline->getCurrentFrame(), 0);
    EXPECT_LE(timeline->getCurrentFrame(), 19);
    EXPECT_TRUE(timeline->isPlaying());
    // The looping range above wraps and goes on playing, while this one, played once, has to stop
    // exactly on its end, 39.
    timeline->play("punch", false);
    advance(1.0 / 60);
    EXPECT_EQ(timeline->getCurrentFrame(), 39);
    EXPECT_FALSE(timeline->isPlaying());

    // A frame of a day, with event frames and without: far beyond any int of frames.
    timeline->setTimeSpeed(1);
    // Only a duration, with no tracks and no events, so the long step also runs where there is no
    // event frame to deliver.
    const auto plain = std::make_shared<TimelineData>();
    plain->duration = 30;
    Timeline* quiet = Timeline::create(plain);
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(quiet);
    for (Timeline* t : {timeline, quiet}) {
        t->gotoFrameAndPlay(0, 30, false);
        // Steps the timeline directly, not through the frame loop. Played once, both have to end
        // on 30 however long the step is.
        t->step(86400.0 * 1e6);
        EXPECT_EQ(t->getCurrentFrame(), 30);
        EXPECT_FALSE(t->isPlaying());
    }
}

TEST_F(TimelineTest, HandlerThatPausesAtTheEndFrameEndsTheAnimationThere) {
    // The characters' pattern: every event frame ends the running animation on its last frame.
    onEvent = [this](EventFrame&) { timeline->gotoFrameAndPause(timeline->getEndFrame()); };
    timeline->play("punch", true);
    // 60 frames would be three passes of the 20 frame range. The handler's jump to 39 from inside
    // the event at 30 ends the loop, hence the single event; the position is that of the last key,
    // at 30.
    advance(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"punch@30"}));
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 39);
    EXPECT_EQ(body->getPosition(), Vec2(0, 0));
    // A new animation starts from there.
    onEvent = nullptr;
    timeline->play("kick", false);
    advance(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"punch@30", "late@59"}));
}

TEST_F(TimelineTest, EventFrameNamesItsNodeAndAHandlerMayStopTheTimeline) {
    std::vector<Node*> nodes;
    onEvent = [&](EventFrame& frame) {
        nodes.push_back(frame.getNode());
        root->stopActionByTag(1166);
    };
    timeline->gotoFrameAndPlay(50, 60, true);
    // The range 50 to 60 is 11 frames long, so 60 frames would reach the event at 59 five times.
    // One entry shows that stopping the action from inside its own callback takes effect at once.
    advance(1.0);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0], body);
    EXPECT_EQ(root->getActionByTag(1166), nullptr);
}

TEST_F(TimelineTest, UnknownAnimationChangesNothing) {
    test::LogCapture log;
    timeline->play("fly", true);
    // Nothing has been played since SetUp, so a failed lookup must leave the timeline idle, with
    // the missing name in the log.
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_TRUE(log.contains("fly"));
    EXPECT_TRUE(timeline->hasAnimation("kick"));
    EXPECT_EQ(timeline->getAnimationInfo("kick")->endIndex, 60);
}

TEST_F(TimelineTest, TracksStillFindANodeMovedDeeperAfterTheTreeWasBuilt) {
    // The bottom bar moves its radar pictures into a clipping node before playing.
    root->stopAllActions();
    Node* holder = Node::create();
    root->addChild(holder);
    // Holds a reference across the move, since removeFromParent may drop the last one; it is
    // released once the holder has the body.
    body->retain();
    body->removeFromParent();
    holder->addChild(body);
    body->release();
    // Created after the move, with the body now a grandchild of the root, so the track has to find
    // it by name below the first level.
    Timeline* fresh = Timeline::create(document->timeline);
    root->runAction(fresh);
    fresh->gotoFrameAndPause(10);
    EXPECT_EQ(body->getPosition(), Vec2(100, 50));
}

}  // namespace
}  // namespace ct
