/*
 * Checks how a ZuTouchItemRender turns a status into sounds, an animation and a touch listener,
 * and how it passes touches and event frames on. The first fixture puts the render on a bare node
 * and adds a plain picture by hand, so that size and place are known exactly. The second lets a
 * ZuTouchItem build its picture from a layout file. In both, a recorder stores the reports in
 * order, and tests compare whole lists, so an extra report fails as surely as a missing one. A
 * picture counts only while it is a child of the owner tagged kRootTag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ct/layout/timeline.h"
#include "test_world_fixture.h"

namespace {

using field_test::FieldTest;

// Touches and event frames go into two separate lists, so each list keeps its own order, but the
// order between a touch and a frame event is lost. Phases are kept as int, which the enumerators
// convert to.
class RecordingRenderDelegate : public ZuTouchItemRenderTouchDelegate {
  public:
    void ZuTIRenderTouchEvent(ZuTouchItemRender* render, ZuTIRenderTouchStatus phase) override {
        (void)render;
        phases.push_back(phase);
    }
    void ZuTIRenderFrameEvent(ZuTouchItemRender* render, const std::string& name) override {
        (void)render;
        frames.push_back(name);
    }
    std::vector<int> phases;
    std::vector<std::string> frames;
};

// A render on a plain owner node whose picture is a plain node of 80 x 120 at (200, 300).
class TouchItemRenderTest : public FieldTest {
  protected:
    // The base SetUp has to run first, because the scene is used right after it. The layout file
    // is written before the render that names it is created.
    void SetUp() override {
        FieldTest::SetUp();
        writeLayout("hero.csb", 80, 120);
        owner = ct::Node::create();
        scene->addChild(owner);
        render = ZuTouchItemRender::create({{"csd", "hero.csb"}});
        owner->addComponent(render);
        render->setTouchDelegate(&delegate);
    }
    // The tag is what makes the render accept this node as its picture. With the anchor in the
    // middle, the box reaches half the size to each side: 200 - 40 = 160 to 240 across, and 300 -
    // 60 = 240 to 360 up. The owner keeps the node alive, so the returned pointer is good only
    // while it stays a child.
    ct::Node* givePicture() {
        ct::Node* root = ct::Node::create();
        root->setContentSize(ct::Size(80, 120));
        root->setAnchorPoint(ct::Vec2(0.5f, 0.5f));
        root->setPosition(ct::Vec2(200, 300));
        owner->addChild(root, 0, ZuTouchItemRender::kRootTag);
        return root;
    }
    // Counts the listeners of the whole dispatcher, not just the render's, so tests compare it
    // with a count taken earlier and never with a fixed number.
    std::size_t listeners() const { return manager->getEventDispatcher()->getListenerCount(); }

    ct::Node* owner = nullptr;
    // Not an owning pointer: the owner node holds the render as its component. A test that uses
    // the render after removing it must take a RefPtr first.
    ZuTouchItemRender* render = nullptr;
    RecordingRenderDelegate delegate;
};

// Only 2, 3, 5 and 6 have a key. Every other number in the table, the negative and the too large
// one included, gives an empty string, which means that there is no animation to switch to.
TEST_F(TouchItemRenderTest, StatusesMapToTheirAnimationKeys) {
    const struct {
        int32_t status;
        const char* key;
    } cases[] = {{0, ""},      {1, ""},     {2, "walking"}, {3, "stop"}, {4, ""},
                 {5, "punch"}, {6, "kick"}, {7, ""},        {99, ""},    {-1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZuTouchItemRender::getStatusToKeyString(c.status), c.key) << c.status;
    }
    EXPECT_EQ(render->getName(), "Render");
    EXPECT_EQ(render->getConfigeName(), "hero.csb");
    EXPECT_EQ(ZuTouchItemRender::create({})->getConfigeName(), "");
}

TEST_F(TouchItemRenderTest, WithoutAPictureItHasNoSizeAndNoTouchArea) {
    render->updateRenderWithStatus(TouchItemStatusMoveOut);  // no key: never builds a root
    EXPECT_EQ(render->getRootNode(), nullptr);
    EXPECT_EQ(render->getWidth(), 0);
    EXPECT_EQ(render->getHeight(), 0);
    // Switching touches on is not enough to get a listener: without a picture there is no box to
    // test a touch against.
    render->setTouchEnable(true);
    EXPECT_EQ(render->getTouchListener(), nullptr);
}

// The sound belongs to the change of status, not to the call. A repeated punch is therefore
// silent, while a punch that follows another status sounds again.
TEST_F(TouchItemRenderTest, PunchAndKickSoundsPlayOncePerStatusChange) {
    givePicture();
    render->updateRenderWithStatus(TouchItemStatusPunch);
    render->updateRenderWithStatus(TouchItemStatusPunch);  // the same status changes nothing
    EXPECT_EQ(playCount("se_punch.mp3"), 1);
    render->updateRenderWithStatus(TouchItemStatusKick);
    EXPECT_EQ(playCount("se_kick.mp3"), 1);
    render->updateRenderWithStatus(TouchItemStatusWalking);
    render->updateRenderWithStatus(TouchItemStatusMoveOut);  // no key, no sound
    render->updateRenderWithStatus(TouchItemStatusStop);
    EXPECT_EQ(playCount("se_punch.mp3"), 1);
    EXPECT_EQ(playCount("se_kick.mp3"), 1);
    for (const ct::AudioCall& call : audio->getCalls("playEffect")) {
        EXPECT_FALSE(call.loop);
        EXPECT_EQ(call.pitch, 1.0f);
        EXPECT_EQ(call.pan, 0.0f);
        EXPECT_EQ(call.gain, 1.0f);
    }
    render->updateRenderWithStatus(TouchItemStatusPunch);  // a new punch is a new sound
    EXPECT_EQ(playCount("se_punch.mp3"), 2);
}

TEST_F(TouchItemRenderTest, AfterManyStatusChangesOneListenerReportsATouchOnce) {
    givePicture();
    const std::size_t before = listeners();
    // Neighbouring numbers in this list differ, so each of the seven calls is a real change. The
    // count must still grow by one and not by seven: a change may not leave the previous listener
    // behind.
    for (int32_t status : {2, 3, 5, 2, 6, 3, 2}) {
        render->updateRenderWithStatus(status);
    }
    EXPECT_EQ(listeners(), before + 1);
    tapAt(ct::Vec2(200, 300));
    EXPECT_EQ(delegate.phases, (std::vector<int>{TouchBeganInside, TouchEnded}));
}

TEST_F(TouchItemRenderTest, ATouchOutsideThePictureIsReportedButNotClaimed) {
    givePicture();
    render->updateRenderWithStatus(TouchItemStatusWalking);
    int callbacks = 0;
    render->setTouchCallBack([&](ZuTouchItemRender* r, ZuTIRenderTouchStatus) {
        EXPECT_EQ(r, render);
        // Both counters start at 0 and grow by one per report. If the delegate were told before
        // the callback, its list would already be one longer here.
        EXPECT_EQ(delegate.phases.size(), static_cast<std::size_t>(callbacks));  // callback first
        ++callbacks;
    });
    // x = 300 lies right of the box, which ends at 240, so the touch is reported once and not
    // claimed. Its later moves go unreported, although they are inside the picture.
    touch(ct::TouchPhase::Began, ct::Vec2(300, 300));
    touch(ct::TouchPhase::Moved, ct::Vec2(200, 300));
    touch(ct::TouchPhase::Ended, ct::Vec2(200, 300));
    EXPECT_EQ(delegate.phases, (std::vector<int>{TouchBeganOutside}));
    // Inside: the box of the picture, (160..240, 240..360) here, borders included.
    touch(ct::TouchPhase::Began, ct::Vec2(160, 240));
    touch(ct::TouchPhase::Moved, ct::Vec2(170, 250));
    touch(ct::TouchPhase::Cancelled, ct::Vec2(170, 250));
    EXPECT_EQ(delegate.phases,
              (std::vector<int>{TouchBeganOutside, TouchBeganInside, TouchMoved, TouchCancelled}));
    EXPECT_EQ(callbacks, 4);
}

TEST_F(TouchItemRenderTest, ClaimedTouchesAreSwallowed) {
    givePicture();
    render->updateRenderWithStatus(TouchItemStatusWalking);
    int below = 0;
    ct::TouchListener* other = ct::TouchListener::create();
    other->onTouchBegan = [&](ct::Touch*, ct::Event*) {
        ++below;
        return true;
    };
    // Priority 1 places this listener after the render's, so it hears of a touch only when the
    // render has not claimed it.
    manager->getEventDispatcher()->addEventListenerWithFixedPriority(other, 1);
    tapAt(ct::Vec2(200, 300));
    EXPECT_EQ(below, 0);
    tapAt(ct::Vec2(500, 800));
    EXPECT_EQ(below, 1);
}

TEST_F(TouchItemRenderTest, TouchesCanBeSwitchedOffAndOn) {
    givePicture();
    render->updateRenderWithStatus(TouchItemStatusWalking);
    // Taken after the first status update, so it already includes the render's own listener.
    // Switching touches off must therefore give one less.
    const std::size_t with = listeners();
    render->setTouchEnable(false);
    EXPECT_EQ(listeners(), with - 1);
    EXPECT_EQ(render->getTouchListener(), nullptr);
    render->updateRenderWithStatus(TouchItemStatusStop);  // stays off through status changes
    EXPECT_EQ(listeners(), with - 1);
    tapAt(ct::Vec2(200, 300));
    EXPECT_TRUE(delegate.phases.empty());
    render->setTouchEnable(true);
    EXPECT_EQ(listeners(), with);
}

TEST_F(TouchItemRenderTest, ThePictureFoundFollowsTheOwnersChildren) {
    // The picture found is kept between frames: it must stop being the answer as soon as it
    // leaves the owner or loses its tag, and a new picture must be found in its place.
    ct::Node* first = givePicture();
    EXPECT_EQ(render->getRootNode(), first);
    // Changing the tag does not tell the render anything, so a kept picture has to be checked
    // again on each call to getRootNode.
    first->setTag(ct::Node::INVALID_TAG);
    EXPECT_EQ(render->getRootNode(), nullptr) << "retagged";
    first->setTag(ZuTouchItemRender::kRootTag);
    EXPECT_EQ(render->getRootNode(), first);
    first->removeFromParent();
    EXPECT_EQ(render->getRootNode(), nullptr) << "removed";
    ct::Node* second = givePicture();
    EXPECT_EQ(render->getRootNode(), second);
    // Removing the node drops its parent's reference. This extra one carries it over to the scene,
    // which then holds its own, and release() restores the balance.
    second->retain();
    second->removeFromParent();
    scene->addChild(second, 0, ZuTouchItemRender::kRootTag);
    second->release();
    EXPECT_EQ(render->getRootNode(), nullptr) << "moved under another parent";
    ct::Node* third = givePicture();
    EXPECT_EQ(render->getRootNode(), third);
    // The owner's reference goes with the component. Without this one the render could be
    // destroyed before the last call on it.
    const ct::RefPtr<ZuTouchItemRender> keep(render);
    owner->removeComponent(ZuTouchItemRender::kName);
    EXPECT_EQ(render->getRootNode(), nullptr) << "without an owner";
}

// The direction is a set of bits, and only the MoveRight bit decides the mirroring: up and right
// together give -1, while left or plain down give 1. The vertical scale must stay 1 in each case.
TEST_F(TouchItemRenderTest, PictureIsPlacedAndMirroredWhenFacingRight) {
    ct::Node* root = givePicture();
    ZuTouchItemPosition* position = ZuTouchItemPosition::create();
    position->setX(123);
    position->setY(456);
    const struct {
        int32_t direction;
        float scaleX;
    } cases[] = {{MoveRight, -1},
                 {MoveUp | MoveRight, -1},
                 {MoveUp | MoveLeft, 1},
                 {MoveLeft, 1},
                 {MoveDown, 1}};
    for (const auto& c : cases) {
        position->setMoveDirection(c.direction);
        render->updatePosition(position);
        EXPECT_EQ(root->getPosition(), ct::Vec2(123, 456));
        EXPECT_EQ(root->getScaleX(), c.scaleX) << c.direction;
        EXPECT_EQ(root->getScaleY(), 1);
    }
}

TEST_F(TouchItemRenderTest, AnEventFrameIsReportedWithItsName) {
    givePicture();
    render->updateRenderWithStatus(TouchItemStatusPunch);
    // The event is built by hand and passed straight in, so this checks the reporting alone,
    // without waiting for a timeline.
    ct::EventFrame event(44, owner, "punch");
    render->onFrameEvent(&event);
    EXPECT_EQ(delegate.frames, (std::vector<std::string>{"punch"}));
}

TEST_F(TouchItemRenderTest, RemovingTheRenderRemovesItsListener) {
    givePicture();
    render->updateRenderWithStatus(TouchItemStatusWalking);
    const std::size_t with = listeners();
    owner->removeComponent(ZuTouchItemRender::kName);
    EXPECT_EQ(listeners(), with - 1);
}

// The picture and its timeline belong to the owner and outlive a render taken off it: the
// timeline's event frames must no longer reach that render, whether it lives on or not.
TEST_F(TouchItemRenderTest, EventFramesAfterTheRenderIsRemovedReachNoOne) {
    for (const bool keptAlive : {false, true}) {
        SCOPED_TRACE(keptAlive ? "kept alive" : "destroyed");
        delegate.frames.clear();
        // Each round starts clean. The old picture has to go as well, or the new render would find
        // it by its tag instead of building one with a timeline of its own.
        owner->removeComponent(ZuTouchItemRender::kName);
        owner->removeAllChildren();
        render = ZuTouchItemRender::create({{"csd", "hero.csb"}});
        owner->addComponent(render);
        render->setTouchDelegate(&delegate);
        render->updateRenderWithStatus(TouchItemStatusPunch);
        ct::Node* root = render->getRootNode();
        ASSERT_NE(root, nullptr);
        const ct::RefPtr<ZuTouchItemRender> keep(keptAlive ? render : nullptr);
        owner->removeComponent(ZuTouchItemRender::kName);
        frames(1);  // the pool lets go of the render
        // The punch's event frame is 14 frames in.
        advance(0.5);
        // Half a second is about 30 frames, well past the event. The picture must still be there,
        // otherwise the empty list below would prove nothing.
        EXPECT_EQ(owner->getChildByTag(ZuTouchItemRender::kRootTag), root);
        EXPECT_TRUE(delegate.frames.empty());
    }
}

}  // namespace

namespace {

// The render of a character whose picture comes from a real layout file.
class TouchItemLayoutTest : public field_test::FieldTest {
  protected:
    void SetUp() override {
        FieldTest::SetUp();
        writeLayout("chara.csb", 80, 120);
        world = ZuWorld::create();
        world->setupMoveZone();
        scene->addChild(world);
    }
    ZuTouchItem* makeItem(int status) {
        writeItem("chara.plist", status, false, "chara.csb");
        ZuTouchItem* item = ZuTouchItem::create("chara.plist", world);
        world->addChild(item);
        item->setDelegate(&recorder);
        return item;
    }
    // The running animation is an action on the picture, stored under the same tag as the picture
    // itself. The result is null if there is no such action or it is not a timeline. The item must
    // already have a picture.
    static ct::Timeline* timelineOf(ZuTouchItem* item) {
        return dynamic_cast<ct::Timeline*>(
            item->getRender()->getRootNode()->getActionByTag(ZuTouchItemRender::kRootTag));
    }

    class Recorder : public ZuTouchItemTouchDelegate {
      public:
        void ZuTouchItemFrameEvent(ZuTouchItem*, const std::string& name) override {
            frames.push_back(name);
        }
        std::vector<std::string> frames;
    } recorder;
    ZuWorld* world = nullptr;
};

TEST_F(TouchItemLayoutTest, ThePictureGivesTheItemItsSizeAndZone) {
    ZuTouchItem* item = makeItem(TouchItemStatusWalking);
    ct::Node* root = item->getRender()->getRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), ZuTouchItemRender::kRootTag);
    EXPECT_EQ(root->getAnchorPoint(), ct::Vec2(0.5f, 0.5f));
    EXPECT_EQ(item->getItemWidth(), 80);
    EXPECT_EQ(item->getItemHeight(), 120);
    // Across, half the picture's width stays free at both edges of the 640 wide field: 40 + 560 +
    // 40 = 640. The item's centre can thus reach the limits without the picture leaving the field.
    EXPECT_EQ(item->getMoveZone(), ct::Rect(40, 310, 560, 280));
    EXPECT_EQ(root->getPosition(), item->getPosition()->getPosition());
    ASSERT_NE(timelineOf(item), nullptr);
    EXPECT_TRUE(timelineOf(item)->isPlaying());
    EXPECT_EQ(timelineOf(item)->getStartFrame(), 0);
    EXPECT_EQ(timelineOf(item)->getEndFrame(), 19);
    EXPECT_NE(item->getRender()->getTouchListener(), nullptr);
}

TEST_F(TouchItemLayoutTest, AStatusWithoutAnimationKeepsTheRunningOneUntilTheNextKey) {
    ZuTouchItem* item = makeItem(TouchItemStatusWalking);
    advance(0.2);
    ct::Timeline* walking = timelineOf(item);
    item->changeStatus(TouchItemStatusMoveOut);
    EXPECT_EQ(timelineOf(item), walking);  // shown at the next update, not at once
    frames(1);
    EXPECT_EQ(timelineOf(item), walking);
    EXPECT_TRUE(walking->isPlaying());
    EXPECT_TRUE(audio->getCalls("playEffect").empty());
    // The status in between was MoveOut, so this is a change again, even though the walking
    // animation never stopped.
    item->changeStatus(TouchItemStatusWalking);
    frames(1);
    ct::Timeline* again = timelineOf(item);
    ASSERT_NE(again, walking);  // walking restarts from its start
    EXPECT_LE(again->getCurrentFrame(), 1);
    EXPECT_EQ(again->getEndFrame(), 19);
}

TEST_F(TouchItemLayoutTest, AnEventFrameIsReportedOnceAndEndsTheAnimation) {
    ZuTouchItem* item = makeItem(TouchItemStatusPunch);
    // The punch runs from frame 30; its event sits on frame 44, its end on 53.
    advance(0.5);
    // From frame 30 to 53 there are 23 frames, which fit into the half second just played. The
    // animation does not loop, so the two further seconds below add neither an event nor a sound.
    EXPECT_EQ(recorder.frames, (std::vector<std::string>{"punch"}));
    ct::Timeline* timeline = timelineOf(item);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 53);
    advance(2.0);
    EXPECT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(playCount("se_punch.mp3"), 1);
}

}  // namespace
