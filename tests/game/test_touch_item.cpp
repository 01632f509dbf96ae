/*
 * Checks a field character end to end: what it reads from its property file, which statuses let it
 * move, how it flies off the screen or walks to another character, and which touches reach its
 * listener. The world's play zone is set before a character is built, because the character's own
 * zone is derived from it. Tests then either call a method directly and read the result, or let
 * simulated time run so that the components do the work. The character sits between its components
 * and its delegate, and a recorder in the delegate's place turns the reports into strings.
 * Comparing the complete list shows that the expected event came and that nothing else did.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_world_fixture.h"

namespace {

using field_test::FieldTest;

// Records what a character reports.
class RecordingWorld : public ZuTouchItemTouchDelegate {
  public:
    // The status becomes part of the string, so a test also sees which status was passed with the
    // tap: a walking character gives "tap 2", a punching one "tap 5".
    void ZuTouchItemTouchEvent(ZuTouchItem* item, int32_t status) override {
        events.push_back("tap " + std::to_string(status));
        tapped = item;
    }
    void ZuTouchItemMoveToTouchItem(ZuTouchItem* item) override {
        events.push_back("arrived");
        arrivedAt = item;
        // Calling an empty std::function throws, so tests that set no hook must skip it. The hook
        // runs inside the callback, so a status it changes is already in force when control
        // returns to the character.
        if (onArrived) {
            onArrived();
        }
    }
    void ZuTouchItemMoveOutOfScreen(ZuTouchItem* item) override {
        events.push_back("out");
        out = item;
    }
    void ZuTouchItemFrameEvent(ZuTouchItem* item, const std::string& name) override {
        events.push_back("frame " + name);
        (void)item;
    }

    std::function<void()> onArrived;
    std::vector<std::string> events;
    // These pointers are compared for identity and not dereferenced here. They stay null until the
    // matching callback has come.
    ZuTouchItem* tapped = nullptr;
    ZuTouchItem* arrivedAt = nullptr;
    ZuTouchItem* out = nullptr;
};

class TouchItemTest : public FieldTest {
  protected:
    // The base fixture goes first because it provides the scene used below. The zone must be set
    // before makeItem runs, since a character works out its own zone from the one of its world.
    void SetUp() override {
        FieldTest::SetUp();
        world = ZuWorld::create();
        world->setupMoveZone();  // (0, 150, 640, 450) at 640 x 900
        scene->addChild(world);
    }
    // Writes the same file name on each call, so tests that build two characters with different
    // settings rely on create seeing the latest contents. The recorder is attached last; what
    // happens during creation is not recorded.
    ZuTouchItem* makeItem(int status, bool notTouch = false) {
        writeItem("item.plist", status, notTouch);
        ZuTouchItem* item = ZuTouchItem::create("item.plist", world);
        world->addChild(item);
        item->setDelegate(&recorder);
        return item;
    }

    ZuWorld* world = nullptr;
    RecordingWorld recorder;
};

TEST_F(TouchItemTest, CarriesItsFourComponentsAndTheStatusOfItsFile) {
    ZuTouchItem* item = makeItem(TouchItemStatusWalking);
    ASSERT_NE(item->getStatus(), nullptr);
    ASSERT_NE(item->getPosition(), nullptr);
    ASSERT_NE(item->getRender(), nullptr);
    ASSERT_NE(item->getMove(), nullptr);
    EXPECT_EQ(item->getCurrentStatus(), TouchItemStatusWalking);
    // The movement component works on the very position object the character exposes, not on a
    // copy. Both the movement and the render component report back to the character, which then
    // decides what to pass on.
    EXPECT_EQ(item->getMove()->getItemPosition(), item->getPosition());
    EXPECT_EQ(item->getMove()->getDelegate(), item);
    EXPECT_EQ(item->getRender()->getTouchDelegate(), item);
    EXPECT_TRUE(item->isUpdateScheduled());
    // Without a picture the zone is the play zone lifted by 100 and 50 points lower.
    EXPECT_EQ(item->getMoveZone(), ct::Rect(0, 250, 640, 400));
    // The born position is already taken at creation, before any frame has run.
    EXPECT_FALSE(item->getMove()->needBornPosition());
}

TEST_F(TouchItemTest, ComponentsAreFoundByNameAlsoAfterARemoval) {
    ZuTouchItem* item = makeItem(TouchItemStatusWalking);
    ASSERT_NE(item->getMove(), nullptr);
    ASSERT_TRUE(item->removeComponent("Move"));
    EXPECT_EQ(item->getMove(), nullptr);
    // The replacement gets the existing position object, so its steps show up in the character.
    // The character is also its delegate, and its walking status is what permits the step.
    ZuTouchItemMove* other = ZuTouchItemMove::create(item->getPosition(), ct::Rect(0, 0, 10, 10));
    other->setDelegate(item);
    ASSERT_TRUE(item->addComponent(other));
    EXPECT_EQ(item->getMove(), other);
    const ct::Vec2 before = item->getPosition()->getPosition();
    advance(0.5);  // the new one moves it (inside its own small zone)
    EXPECT_NE(item->getPosition()->getPosition(), before);
}

TEST_F(TouchItemTest, AbsentEntriesReadAsWalkingAndTouchable) {
    // Render is present but empty, which is a different error from a missing Render entry: the
    // complaint names the layout file inside it.
    writePlist("bare.plist", {{"Render", ct::ValueMap{}}});
    ct::test::LogCapture log;
    ZuTouchItem* item = ZuTouchItem::create("bare.plist", world);
    EXPECT_EQ(item->getCurrentStatus(), TouchItemStatusWalking);
    EXPECT_TRUE(item->isTouchable());
    EXPECT_EQ(log.count("bare.plist: 'Status': missing"), 1);
    EXPECT_TRUE(log.contains("bare.plist: 'Render.csd'")) << "a picture without a layout file";
}

TEST_F(TouchItemTest, BadEntriesAreOneErrorPerFileNotPerCharacter) {
    struct Case {
        const char* name;  // a file of its own for each case: errors are named once per file
        ct::ValueMap settings;
        const char* key;  // "" when the settings are sound
        int32_t status;
        bool touchable;
    };
    const ct::ValueMap render{{"csd", ""}};
    // Cases a and d hold 2 as a string and as a real number. The fallback, walking, is also 2, so
    // the status alone cannot show the rejection and the logged error has to. An integer 1 is
    // reported but gives Stop, while 7 is reported and falls back to walking. A bad notTouch
    // leaves the character touchable and its status intact.
    const Case cases[] = {
        {"a.plist",
         {{"Status", "2"}, {"Render", render}},
         "'Status'",
         TouchItemStatusWalking,
         true},
        {"b.plist",
         {{"Status", 1}, {"notTouch", true}, {"Render", render}},
         "'Status'",
         TouchItemStatusStop,
         false},
        {"c.plist", {{"Status", 7}, {"Render", render}}, "'Status'", TouchItemStatusWalking, true},
        {"d.plist",
         {{"Status", 2.0}, {"Render", render}},
         "'Status'",
         TouchItemStatusWalking,
         true},
        {"e.plist",
         {{"Status", TouchItemStatusStop}, {"notTouch", "yes"}, {"Render", render}},
         "'notTouch'",
         TouchItemStatusStop,
         true},
        {"f.plist", {{"Status", TouchItemStatusWalking}}, "'Render'", TouchItemStatusWalking, true},
        {"g.plist",
         {{"Status", TouchItemStatusKick}, {"Render", render}},
         "",
         TouchItemStatusKick,
         true},
    };
    for (const Case& c : cases) {
        writePlist(c.name, c.settings);
        ct::test::LogCapture log;
        // One log capture spans three characters from the same file, so an error repeated per
        // character would be counted three times.
        for (int spawn = 0; spawn < 3; ++spawn) {
            ct::RefPtr<ZuTouchItem> item = ZuTouchItem::create(c.name, world);
            EXPECT_EQ(item->getCurrentStatus(), c.status) << c.name;
            EXPECT_EQ(item->isTouchable(), c.touchable) << c.name;
        }
        // Render.csd is empty in all but f: that one's own error, also once.
        const int errors = log.count("content error") - log.count("'Render.csd'");
        // Errors about the layout file were subtracted above, so what remains must be the error
        // under test, or none for case g.
        EXPECT_EQ(errors, *c.key ? 1 : 0) << c.name;
        if (*c.key) {
            // The quotes belong to the key: 'Render' with its closing quote does not match
            // 'Render.csd', which keeps case f apart from the others.
            EXPECT_EQ(log.count(std::string(c.name) + ": " + c.key), 1) << c.name;
        }
        EXPECT_LE(log.count("'Render.csd'"), 1) << c.name;
    }
}

TEST_F(TouchItemTest, WithoutRenderSettingsItIsAContentErrorAndTakesNoTaps) {
    writePlist("norender.plist", {{"Status", TouchItemStatusWalking}});
    ct::test::LogCapture log;
    ZuTouchItem* item = ZuTouchItem::create("norender.plist", world);
    world->addChild(item);
    item->setDelegate(&recorder);
    EXPECT_TRUE(log.contains("norender.plist"));
    EXPECT_TRUE(log.contains("'Render'"));
    // The component exists even without settings, so callers need not test for it. What is missing
    // is its content: no root node, no touch listener and a width of 0.
    ASSERT_NE(item->getRender(), nullptr);
    EXPECT_EQ(item->getRender()->getRootNode(), nullptr);
    EXPECT_EQ(item->getRender()->getTouchListener(), nullptr);
    EXPECT_EQ(item->getItemWidth(), 0);
    // It still wanders.
    const ct::Vec2 born = item->getPosition()->getPosition();
    advance(1.0);
    EXPECT_NE(item->getPosition()->getPosition(), born);
}

TEST_F(TouchItemTest, ZoneWithoutARenderIsANonFatalAssertion) {
    ZuTouchItem* item = makeItem(TouchItemStatusStop);
    ASSERT_TRUE(item->removeComponent(ZuTouchItemRender::kName));
    ct::test::LogCapture log;
    // The call must log the failed assertion and still go on to compute a zone.
    item->updateMoveZone();
    EXPECT_TRUE(log.contains(", updateMoveZone, line"));
    EXPECT_EQ(item->getMoveZone(), ct::Rect(0, 250, 640, 400));  // as for no picture
}

TEST_F(TouchItemTest, ZOrderFollowsTheLogicalYTruncated) {
    // The order is 1500 minus y, so a character lower on the screen is drawn in front. The
    // fraction is cut towards zero: 1500.7 gives -0.7 and thus 0, where rounding down would give
    // -1. Likewise 150.5 gives 1349.5 and thus 1349.
    const struct {
        float y;
        int z;
    } cases[] = {{300, 1200}, {1500.7f, 0}, {150.5f, 1349}, {1600, -100}};
    ZuTouchItem* item = makeItem(TouchItemStatusStop);
    for (const auto& c : cases) {
        item->getPosition()->setY(c.y);
        item->updateZOrder();
        EXPECT_EQ(item->getLocalZOrder(), c.z) << c.y;
    }
}

TEST_F(TouchItemTest, MayMoveOnlyAsItsStatusAllows) {
    ZuTouchItem* item = makeItem(TouchItemStatusWalking);
    struct Case {
        int32_t status;
        bool placed;
        bool destination;
        bool answer;
    };
    // Stop allows a move only while the character is unplaced, and moving out only while there is
    // a destination. A destination does not help punching, kicking or the values 7 and 99, and
    // being unplaced does not help status 0.
    const Case cases[] = {
        {TouchItemStatusWalking, true, false, true},
        {TouchItemStatusStop, true, false, false},
        {TouchItemStatusStop, false, false, true},  // still has to take its born position
        {TouchItemStatusMoveOut, true, false, false},
        {TouchItemStatusMoveOut, true, true, true},
        {TouchItemStatusPunch, true, true, false},
        {TouchItemStatusKick, true, true, false},
        {0, false, false, false},
        {7, true, true, false},
        {99, true, true, false},
    };
    ZuTouchItemPosition* target = ZuTouchItemPosition::create();
    target->setX(500);
    target->setY(500);
    for (const Case& c : cases) {
        item->changeStatus(c.status);
        // Coordinates (0, 0) stand for "not placed yet", so writing zeros brings that state back.
        item->getPosition()->setX(c.placed ? 200 : 0);
        item->getPosition()->setY(c.placed ? 300 : 0);
        // Null clears the destination left by the previous case; the same character goes through
        // the whole table.
        item->getMove()->setDestinationPosition(c.destination ? target : nullptr);
        EXPECT_EQ(item->ZuTouchItemMoveCanUpdatePosition(), c.answer)
            << "status " << c.status << " placed " << c.placed << " destination " << c.destination;
    }
}

TEST_F(TouchItemTest, FlightGoesLeftOnlyForExactlyMoveLeft) {
    ZuTouchItem* item = makeItem(TouchItemStatusMoveOut);
    // Directions are bit flags, but the choice is made by equality and not by testing the left
    // bit: MoveUp | MoveLeft still flies to the right. The targets lie outside the 640 point
    // width, at -50 and at 840.
    const struct {
        int32_t direction;
        float x;
    } cases[] = {
        {MoveLeft, -50},
        {MoveUp | MoveLeft, 640 + 200},
        {MoveUp | MoveRight, 640 + 200},
        {MoveRight, 640 + 200},
        {0, 640 + 200},
    };
    for (const auto& c : cases) {
        item->getPosition()->setX(300);
        item->getPosition()->setY(400);
        item->moveOutOfScreen(c.direction);
        const ZuTouchItemPosition* target = item->getMove()->getDestinationPosition();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getX(), c.x) << c.direction;
        // A target without an owner is a bare point, so no character's width shifts the place
        // aimed at.
        EXPECT_EQ(target->getOwner(), nullptr);
    }
}

TEST_F(TouchItemTest, KickedLeftFromThreeHundredFourHundredFliesInAQuarterSecond) {
    ZuTouchItem* item = makeItem(TouchItemStatusMoveOut);
    // Repeated because the landing height may differ from flight to flight. It lies 150 to 249
    // whole points above the start at 400, which makes the straight path about 381 to 430 points
    // long; the duration bounds below match that spread.
    for (int i = 0; i < 50; ++i) {
        item->getPosition()->setX(300);
        item->getPosition()->setY(400);
        item->moveOutOfScreen(MoveLeft);
        const ZuTouchItemPosition* target = item->getMove()->getDestinationPosition();
        EXPECT_EQ(target->getX(), -50);
        EXPECT_GE(target->getY(), 550);
        EXPECT_LE(target->getY(), 649);
        EXPECT_EQ(target->getY(), std::floor(target->getY()));
        const float duration = item->getMove()->getDestinationTotalDuration();
        EXPECT_GE(duration, 0.25f);
        EXPECT_LE(duration, 0.29f);
    }
}

TEST_F(TouchItemTest, FlightEndReportsOutOfScreenWithTheItemItself) {
    ZuTouchItem* item = makeItem(TouchItemStatusMoveOut);
    item->moveOutOfScreen(MoveRight);
    advance(1.0);
    // The end of a flight is reported as "out" and not as "arrived", although both are destination
    // moves underneath.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"out"}));
    EXPECT_EQ(recorder.out, item);
    EXPECT_FALSE(item->getMove()->isDestinationMove());
}

TEST_F(TouchItemTest, ArrivalReportsTheTargetOnceAndForgetsIt) {
    ZuTouchItem* target = makeItem(TouchItemStatusStop);
    ZuTouchItem* walker = makeItem(TouchItemStatusWalking);
    target->getPosition()->setX(100);
    target->getPosition()->setY(300);
    walker->getPosition()->setX(500);
    walker->getPosition()->setY(400);
    // The walker starts to the right of the target and above it, which fixes the facing directions
    // expected at the end.
    walker->moveToTouchItem(target);
    // As the world does: the walker punches on arrival, and stands.
    recorder.onArrived = [walker] { walker->changeStatus(TouchItemStatusPunch); };
    EXPECT_EQ(walker->getMoveToTouchItem(), target);
    EXPECT_EQ(walker->getMove()->getDestinationTotalDuration(), 0.5f);
    // Runs 0.1 seconds past the planned duration. Without the hook the walker would still be
    // walking then, and could pick a random direction that spoils the facing check.
    advance(0.6);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"arrived"}));
    EXPECT_EQ(recorder.arrivedAt, target);
    EXPECT_EQ(walker->getMoveToTouchItem(), nullptr);
    // Facing after arrival: the walker came from the right, faces left; the target faces it.
    EXPECT_EQ(walker->getFaceDirection(), MoveLeft);
    EXPECT_EQ(target->getFaceDirection(), MoveRight);
}

TEST_F(TouchItemTest, OnlyATouchBeganInsideOfATouchableItemIsATap) {
    ct::test::LogCapture log;
    ZuTouchItem* item = makeItem(TouchItemStatusWalking);
    ZuTouchItem* untouchable = makeItem(TouchItemStatusWalking, true);
    // The phase that counts comes last, so a tap wrongly recorded for an earlier phase would show
    // up as an extra entry before it.
    for (ZuTIRenderTouchStatus phase :
         {TouchBeganOutside, TouchEnded, TouchMoved, TouchCancelled, TouchBeganInside}) {
        item->ZuTIRenderTouchEvent(item->getRender(), phase);
        untouchable->ZuTIRenderTouchEvent(untouchable->getRender(), phase);
    }
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"tap 2"}));
    EXPECT_EQ(recorder.tapped, item);
    // Two entries, one per character: the touch is logged before the untouchable character drops
    // it.
    EXPECT_EQ(log.count("ZuTIRenderTouchEvent 1"), 2);
    EXPECT_EQ(log.count("ZuTIRenderTouchEvent 4"), 2);
}

TEST_F(TouchItemTest, ATapOnThePictureReachesTheWorldUnlessNotTouch) {
    ZuTouchItem* item = makeItem(TouchItemStatusStop);
    ZuTouchItem* untouchable = makeItem(TouchItemStatusStop, true);
    for (ZuTouchItem* each : {item, untouchable}) {
        givePicture(each, 80, 120);
        // The pictures are 80 points wide and stand 300 apart, so a tap on one cannot hit the
        // other.
        each->getPosition()->setX(each == item ? 100 : 400);
        each->getPosition()->setY(400);
        each->changeStatus(TouchItemStatusWalking);  // shown, with its touch area, next frame
    }
    // Counted before the frame because the listener is registered during it. The rise by exactly
    // one shows that the untouchable character adds none.
    const std::size_t before = manager->getEventDispatcher()->getListenerCount();
    frames(1);
    EXPECT_NE(item->getRender()->getTouchListener(), nullptr);
    EXPECT_EQ(untouchable->getRender()->getTouchListener(), nullptr);
    EXPECT_EQ(manager->getEventDispatcher()->getListenerCount(), before + 1);
    item->changeStatus(TouchItemStatusPunch);  // stands still for the taps
    untouchable->changeStatus(TouchItemStatusPunch);
    frames(1);
    // The untouchable character is tapped first, while the list is still empty, so a wrong report
    // cannot be mistaken for the tap that follows.
    tapAt(untouchable->getRender()->getRootNode()->getPosition());
    EXPECT_TRUE(recorder.events.empty());
    tapAt(item->getRender()->getRootNode()->getPosition());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"tap 5"}));
}

TEST_F(TouchItemTest, FrameEventsAreForwarded) {
    ZuTouchItem* item = makeItem(TouchItemStatusPunch);
    // Calls the render callback directly, so no animation has to play; the frame name must come
    // through unchanged.
    item->ZuTIRenderFrameEvent(item->getRender(), "punch");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"frame punch"}));
}

}  // namespace
