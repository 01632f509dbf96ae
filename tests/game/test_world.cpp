/*
 * Runs a ZuWorld level built from plist settings and checks loading, spawning, taps, hits and
 * scene changes. A test writes its settings, loads the world into the fixture's scene and steps
 * frames. A tap on a sub character sends the main character walking to it and ends in a punch; a
 * second tap on the same one ends in a kick, after which that character flies off, leaves the list
 * and is reported to the delegate. The punch switches off the dispatcher's input, a state shared
 * by all scenes, and an event frame or a 2-second timer switches it on again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "JniBriage.h"
#include "ZuPlayerInfo.h"
#include "ct/headless/recording_static_method_backend.h"
#include "ct/storage/key_value_store.h"
#include "ct/ui/image_view.h"
#include "ct/ui/widget.h"
#include "test_world_fixture.h"

namespace {

using field_test::FieldTest;

// Stands in for the game scene and notes what the world reports. The pointers are not retained, so
// after the report they serve for comparison and not for reading. The hook runs inside the report,
// which lets a test look at the world, or change it, at that very moment.
class RecordingGameScene : public ZuWorldDelegate {
  public:
    void onEventCollectTouchItem(ZuTouchItem* item) override {
        collected.push_back(item);
        if (onCollect) {
            onCollect(item);
        }
    }
    std::vector<ZuTouchItem*> collected;
    std::function<void(ZuTouchItem*)> onCollect;
};

class WorldTest : public FieldTest {
  protected:
    // The two character files are written before any world is loaded, since the settings name
    // "sub.plist" and loading needs both. The main character starts standing and the others
    // walking, a difference some tests use to tell them apart.
    void SetUp() override {
        FieldTest::SetUp();
        writeItem("mainChara.plist", TouchItemStatusStop, true);
        writeItem("sub.plist", TouchItemStatusWalking);
    }
    // A complete and valid set of settings. Tests change or erase single keys of it, so that an
    // error in the log can be traced to the key they touched.
    ct::ValueMap worldSettings(int countDefault, int countMax, double interval) const {
        return {{"background", "bg.png"},
                {"bgm", "bgm_2012.mp3"},
                {"subCharacter", "sub.plist"},
                {"countDefault", countDefault},
                {"countMax", countMax},
                {"interval", interval},
                {"title", "2012"},
                {"date", 20121221},
                {"message", "hello"},
                {"msgbox", "go?"},
                {"introduce", ct::ValueMap{{"0", "page one"}, {"1", "page two"}}}};
    }
    // The delegate is set and the file loaded before the world joins the scene, so the world is
    // complete when it enters. The scene keeps it alive; tests that load in a loop remove the old
    // world first, because `world` is simply overwritten here.
    ZuWorld* load(const ct::ValueMap& settings) {
        writePlist("world.plist", settings);
        world = ZuWorld::create();
        world->setDelegate(&game);
        world->loadWithPlist("world.plist");
        scene->addChild(world);
        return world;
    }
    ZuTouchItem* main() const { return world->getMainCharacter(); }
    // The index refers to the current list, which shrinks when a character is collected. Tests
    // that follow one character through a kick therefore keep its pointer and do not ask for
    // sub(0) again.
    ZuTouchItem* sub(int i) const { return world->getItems().at(i).get(); }
    bool inputOn() const { return manager->getEventDispatcher()->isEnabled(); }
    // Advances frame by frame until `done` holds; false after `seconds`.
    bool until(const std::function<bool()>& done, double seconds = 5) {
        // The condition is asked before each frame and once more after the last, so one that
        // already holds costs no frame. The default 5 seconds allow 300 frames at 1/60 s.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) {
                return true;
            }
            frames(1);
        }
        return done();
    }
    // Taps a sub character through its picture's report, as a touch inside it would.
    void tap(ZuTouchItem* item) { item->ZuTIRenderTouchEvent(item->getRender(), TouchBeganInside); }
    // A tap, the walk, the punch: the character stands, the main character punches.
    void punch(ZuTouchItem* item) {
        // The walk's length depends on where the character happens to be, so the punch is waited
        // for and not timed. Input is off when this returns; a test that wants to tap through the
        // dispatcher again has to get it switched on first.
        tap(item);
        ASSERT_TRUE(until([&] { return main()->getCurrentStatus() == TouchItemStatusPunch; }));
    }

    ZuWorld* world = nullptr;
    RecordingGameScene game;
};

TEST_F(WorldTest, LoadsBackgroundMusicZoneAndCharacters) {
    load(worldSettings(3, 5, 2));
    EXPECT_EQ(world->getMoveZone(), ct::Rect(0, 150, 640, 450));
    ct::Node* background = world->getChildByTag(ZuWorld::kBackgroundTag);
    ASSERT_NE(dynamic_cast<ct::ui::ImageView*>(background), nullptr);
    EXPECT_EQ(background->getAnchorPoint(), ct::Vec2(0, 0));
    EXPECT_EQ(background->getPosition(), ct::Vec2(0, 0));
    EXPECT_TRUE(ct::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_EQ(ct::AudioEngine::getInstance()->getBackgroundMusic(), "bgm_2012.mp3");
    EXPECT_EQ(world->getCurrentItemCount(), 3);
    ASSERT_NE(main(), nullptr);
    EXPECT_EQ(main()->getParent(), world);
    EXPECT_EQ(main()->getDelegate(), world);
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusStop);
    // The main character is a child of the world like the others but is kept out of this list, so
    // the count of 3 means sub characters alone. All of them, the main one included, report to the
    // world.
    for (const auto& item : world->getItems()) {
        EXPECT_EQ(item->getParent(), world);
        EXPECT_EQ(item->getDelegate(), world);
        EXPECT_NE(item.get(), main());
    }
    EXPECT_EQ(world->getCollectCount(), 0);
}

TEST_F(WorldTest, ReadsItsSettings) {
    load(worldSettings(3, 5, 2.5));
    EXPECT_EQ(world->getBackgroundName(), "bg.png");
    EXPECT_EQ(world->getTitle(), "2012");
    EXPECT_EQ(world->getSubCharacterName(), "sub.plist");
    EXPECT_EQ(world->getDefaultTouchItemCount(), 3);
    EXPECT_EQ(world->getMaxTouchItemCount(), 5);
    EXPECT_EQ(world->getDate(), 20121221);
    EXPECT_EQ(world->getMessage(), "hello");
    EXPECT_FLOAT_EQ(world->getAddTouchItemInterval(), 2.5f);
    EXPECT_EQ(world->getContent(), (ct::ValueMap{{"0", "page one"}, {"1", "page two"}}));
}

TEST_F(WorldTest, AbsentTextsReadAsEmptyAbsentNumbersAsDefaultsButIntroduceIsRequired) {
    ct::ValueMap settings{{"bgm", "bgm_2012.mp3"}, {"subCharacter", "sub.plist"}};
    {
        // This log covers the load alone: a missing number is reported exactly once there, though
        // the getters are asked for it again further down.
        ct::test::LogCapture log;
        load(settings);
        for (const char* key : {"'countDefault'", "'countMax'", "'interval'", "'date'"}) {
            EXPECT_EQ(log.count(std::string("world.plist: ") + key + ": missing"), 1) << key;
        }
    }
    EXPECT_EQ(world->getTitle(), "");
    EXPECT_EQ(world->getDate(), ZuWorld::kDefaultDate);
    EXPECT_EQ(world->getDefaultTouchItemCount(), ZuWorld::kDefaultCountDefault);
    EXPECT_EQ(world->getMaxTouchItemCount(), ZuWorld::kDefaultCountMax);
    EXPECT_FLOAT_EQ(world->getAddTouchItemInterval(), ZuWorld::kDefaultInterval);
    // A second capture starts after the load, because the missing 'introduce' has to be reported
    // when getContent() asks for it. The answer is an empty map.
    ct::test::LogCapture log;
    EXPECT_TRUE(world->getContent().empty());
    EXPECT_TRUE(log.contains("world.plist"));
    EXPECT_TRUE(log.contains("'introduce'"));
}

TEST_F(WorldTest, NumbersOfTheWrongKindOrOutOfRangeAreOneErrorAndReadAsTheDefault) {
    struct Case {
        const char* key;
        ct::Value value;
        double read;  // what the getter answers
        bool error;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The kind must fit, not just the value: a text "4" or a real 2.0 is no count, though an
    // interval may be the integer 3. Counts run from 0 to the limit inclusive. As a float, 1e300
    // overflows and 1e-60 becomes 0. Dates are eight digits naming a real day: 20150229 fails
    // since 2015 is no leap year, while 20000229 passes.
    const Case cases[] = {
        {"countDefault", ct::Value("4"), ZuWorld::kDefaultCountDefault, true},
        {"countDefault", ct::Value(2.0), ZuWorld::kDefaultCountDefault, true},
        {"countDefault", ct::Value(-1), ZuWorld::kDefaultCountDefault, true},
        {"countDefault", ct::Value(ZuWorld::kMaxTouchItemLimit + 1), ZuWorld::kDefaultCountDefault,
         true},
        {"countDefault", ct::Value(0), 0, false},
        {"countMax", ct::Value(int64_t{2000000000}), ZuWorld::kDefaultCountMax, true},
        {"countMax", ct::Value(int64_t{1} << 40), ZuWorld::kDefaultCountMax, true},
        {"countMax", ct::Value(true), ZuWorld::kDefaultCountMax, true},
        {"countMax", ct::Value(ZuWorld::kMaxTouchItemLimit), ZuWorld::kMaxTouchItemLimit, false},
        {"interval", ct::Value("fast"), ZuWorld::kDefaultInterval, true},
        {"interval", ct::Value(-1), ZuWorld::kDefaultInterval, true},
        {"interval", ct::Value(0.0), ZuWorld::kDefaultInterval, true},
        {"interval", ct::Value(nan), ZuWorld::kDefaultInterval, true},
        {"interval", ct::Value(1e300), ZuWorld::kDefaultInterval, true},
        {"interval", ct::Value(1e-60), ZuWorld::kDefaultInterval, true},
        {"interval", ct::Value(3), 3, false},
        {"interval", ct::Value(0.25), 0.25, false},
        {"date", ct::Value("20150401"), ZuWorld::kDefaultDate, true},
        {"date", ct::Value(20150230), ZuWorld::kDefaultDate, true},
        {"date", ct::Value(20150229), ZuWorld::kDefaultDate, true},
        {"date", ct::Value(19001301), ZuWorld::kDefaultDate, true},
        {"date", ct::Value(2015), ZuWorld::kDefaultDate, true},
        {"date", ct::Value(-20150401), ZuWorld::kDefaultDate, true},
        {"date", ct::Value(int64_t{120150401}), ZuWorld::kDefaultDate, true},
        {"date", ct::Value(20000229), 20000229, false},
        {"date", ct::Value(20991231), 20991231, false},
    };
    for (const Case& c : cases) {
        ct::ValueMap settings = worldSettings(3, 5, 2.5);
        settings[c.key] = c.value;
        ct::test::LogCapture log;
        load(settings);
        const std::string what = std::string(c.key) + " " + ct::toString(c.value.getType());
        // The characters' own files are not at fault here (their pictures are left out).
        const int errors = log.count("content error") - log.count("'Render.csd'");
        // Two counts are needed. The total shows that one bad key does not cause errors elsewhere,
        // and the next check shows that the one error names the file and this key.
        EXPECT_EQ(errors, c.error ? 1 : 0) << what;
        EXPECT_EQ(log.count(std::string("world.plist: '") + c.key + "'"), c.error ? 1 : 0) << what;
        const std::string key = c.key;
        // The getters answer ints and a float; the conversion to double lets one field hold the
        // expected value for every key. The last branch takes whatever is not one of the first
        // three, so a new key needs a branch of its own.
        const double read = key == "countDefault" ? world->getDefaultTouchItemCount()
                            : key == "countMax"   ? world->getMaxTouchItemCount()
                            : key == "interval"   ? world->getAddTouchItemInterval()
                                                  : world->getDate();
        EXPECT_FLOAT_EQ(read, c.read) << what;
        world->removeFromParent();
    }
}

TEST_F(WorldTest, ABadIntervalDoesNotSpawnEveryFrameNorAHugeMaximumFloodTheField) {
    // The maximum of 2000000000 is out of range and reads as the default. The first two intervals
    // are bad and also read as the default, which is too long to add anyone within a second.
    // 0.0001 is a valid interval, shorter than a frame, so the field fills within the second and
    // must stop at the default maximum.
    for (const ct::Value& interval : {ct::Value(-1), ct::Value("x"), ct::Value(0.0001)}) {
        ct::ValueMap settings = worldSettings(0, 2000000000, 1);
        settings["interval"] = interval;
        load(settings);
        advance(1.0);
        const int expected =
            interval.getType() == ct::Value::Type::Real ? ZuWorld::kDefaultCountMax : 0;
        EXPECT_EQ(world->getCurrentItemCount(), expected) << ct::toString(interval.getType());
        world->removeFromParent();
    }
}

TEST_F(WorldTest, WithoutBgmItIsAContentErrorAndTheLevelPlaysInSilence) {
    ct::ValueMap settings = worldSettings(2, 2, 1);
    // Music is the one setting taken away. The error must not stop the rest of the load, so the
    // test goes on to count the characters and play through a whole punch.
    settings.erase("bgm");
    ct::test::LogCapture log;
    load(settings);
    EXPECT_TRUE(log.contains("world.plist"));
    EXPECT_TRUE(log.contains("'bgm'"));
    EXPECT_FALSE(ct::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->getCalls("playMusic").empty());
    EXPECT_EQ(world->getCurrentItemCount(), 2);
    ASSERT_NE(main(), nullptr);
    punch(sub(0));
}

TEST_F(WorldTest, SpawnsUpToCountMaxEveryInterval) {
    load(worldSettings(3, 5, 2));
    EXPECT_EQ(world->getCurrentItemCount(), 3);
    // One character is added per 2-second interval: 4 after the first, 5 after the second. The
    // next 10 seconds would bring five more if the maximum of 5 did not hold them back.
    advance(2.0);
    EXPECT_EQ(world->getCurrentItemCount(), 4);
    advance(2.0);
    EXPECT_EQ(world->getCurrentItemCount(), 5);
    advance(10.0);
    EXPECT_EQ(world->getCurrentItemCount(), 5);
}

TEST_F(WorldTest, MoreDefaultsThanTheMaximumAreKeptAndNeverAddedTo) {
    // The starting count is not cut down to the maximum, and being above it must not be mistaken
    // for having room. A check for "not equal to the maximum" instead of "below it" would keep
    // adding here.
    load(worldSettings(6, 5, 1));
    EXPECT_EQ(world->getCurrentItemCount(), 6);
    advance(5.0);
    EXPECT_EQ(world->getCurrentItemCount(), 6);
}

TEST_F(WorldTest, LoadMaxItemFillsUpToTheMaximumAtOnce) {
    const struct {
        int onField;
        int after;
    } cases[] = {{2, 5}, {5, 5}, {7, 7}, {0, 5}};
    // The interval of 1000 seconds keeps the timer out of it, so any change comes from the refill.
    // With 7 on a field meant for 5 nobody is removed; with none, all 5 arrive in one call.
    for (const auto& c : cases) {
        load(worldSettings(c.onField, 5, 1000));
        world->loadMaxItem();
        EXPECT_EQ(world->getCurrentItemCount(), c.after) << c.onField;
        world->removeFromParent();
    }
}

// What the clock's pill shows: the ground flashes and each character the refill brings pops in
// over a ring at its feet, keeping its facing, and ends as it would have been without it.
TEST_F(WorldTest, ARefillFlashesTheGroundAndItsNewcomersPopInToTheirOwnLook) {
    // The entrance plays on the picture's root node, so both kinds of character need a real layout
    // here. Without one picture() would give null and the assertion in the loop would stop the
    // test.
    writeLayout("chara.csb", 64, 96);
    writeItem("mainChara.plist", TouchItemStatusStop, true, "chara.csb");
    writeItem("sub.plist", TouchItemStatusWalking, false, "chara.csb");
    const auto picture = [](const ZuTouchItem* item) { return item->getRender()->getRootNode(); };
    const auto named = [this](const char* name) {
        int n = 0;
        for (const ct::Node* child : world->getChildren()) {
            n += child->getName() == name;
        }
        return n;
    };
    // The newcomers are what is lacking to 5, and none when the field is full. That last case
    // matters because the flash must still appear although no character and no ring is added.
    const struct {
        int onField;
        int newcomers;
    } cases[] = {{2, 3}, {0, 5}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onField);
        load(worldSettings(c.onField, 5, 1000));
        advance(0.1);
        // The list is copied with references before the refill, and a character not found in it
        // afterwards is a newcomer. Holding references also keeps an address from being reused by
        // a new character and taken for an old one.
        const std::vector<ct::RefPtr<ZuTouchItem>> before = world->getItems();
        // The main character takes no part in the refill, so its setting serves as the normal one.
        // The newcomers must be back to the same value after their entrance.
        const bool cascade = picture(main())->isCascadeOpacityEnabled();
        world->loadMaxItem();
        frames(1);
        int popping = 0;
        for (const ct::RefPtr<ZuTouchItem>& item : world->getItems()) {
            const ct::Node* shown = picture(item);
            ASSERT_NE(shown, nullptr);
            const bool newcomer = std::find(before.begin(), before.end(), item) == before.end();
            const bool pops = shown->getActionByTag(ZuWorld::kEntranceTag) != nullptr;
            EXPECT_EQ(pops, newcomer);
            popping += pops;
            // One frame in, a newcomer is still smaller than full size and partly transparent. The
            // horizontal scale is compared without its sign, because a character facing right is
            // drawn mirrored with a negative one.
            if (newcomer) {
                EXPECT_LT(std::fabs(shown->getScaleX()), 1.0f);
                EXPECT_LT(shown->getScaleY(), 1.0f);
                EXPECT_LT(shown->getDisplayedOpacity(), 255);
            }
            // The sign has to be right during the growth as well, not just at its end. signbit
            // reads it even at a scale of -0.0, where a comparison with 0 would fail.
            EXPECT_EQ(std::signbit(shown->getScaleX()), item->getPosition()->isMove(MoveRight))
                << "faces where it walks";
        }
        EXPECT_EQ(popping, c.newcomers);
        EXPECT_EQ(named(ZuWorld::kRefillRingName), c.newcomers);
        EXPECT_EQ(named(ZuWorld::kRefillFlashName), 1) << "a pill spent on a full field shows too";

        advance(ZuWorld::kEntranceSeconds);
        // Everything the entrance touched must be back: scale of 1 with the facing's sign, full
        // opacity, the cascade setting and touch. Characters that were there before are checked
        // too, since the refill should not have altered them.
        for (const ct::RefPtr<ZuTouchItem>& item : world->getItems()) {
            const ct::Node* shown = picture(item);
            EXPECT_EQ(shown->getActionByTag(ZuWorld::kEntranceTag), nullptr);
            EXPECT_EQ(shown->getScaleX(), item->getPosition()->isMove(MoveRight) ? -1.0f : 1.0f);
            EXPECT_EQ(shown->getScaleY(), 1.0f);
            EXPECT_EQ(shown->getOpacity(), 255);
            EXPECT_EQ(shown->isCascadeOpacityEnabled(), cascade);
            EXPECT_TRUE(item->getRender()->isTouchEnable());
        }
        advance(ZuWorld::kRefillFlashSeconds);
        EXPECT_EQ(named(ZuWorld::kRefillFlashName), 0);
        EXPECT_EQ(named(ZuWorld::kRefillRingName), 0);
        EXPECT_EQ(world->getCurrentItemCount(), std::max(c.onField, 5));
        world->removeFromParent();
    }
}

TEST_F(WorldTest, ANewcomerOfARefillTakesATapOnceItHasPoppedIn) {
    writeLayout("chara.csb", 80, 120);
    writeItem("mainChara.plist", TouchItemStatusStop, true, "chara.csb");
    writeItem("sub.plist", TouchItemStatusWalking, false, "chara.csb");
    load(worldSettings(0, 1, 1000));
    world->loadMaxItem();
    advance(ZuWorld::kEntranceSeconds);
    // The tap goes through the dispatcher to a point on the screen, not through the helper's
    // direct report. It therefore fails if the entrance leaves the picture too small or deaf to
    // touch.
    tapAt(sub(0)->getPosition()->getPosition());
    EXPECT_EQ(world->getTouchedItem(), sub(0));
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusWalking);
}

TEST_F(WorldTest, ATapSendsTheMainCharacterWalkingToTheCharacter) {
    load(worldSettings(2, 2, 1000));
    ct::test::LogCapture log;
    ZuTouchItem* target = sub(0);
    tap(target);
    EXPECT_EQ(world->getTouchedItem(), target);
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusWalking);
    EXPECT_EQ(main()->getMoveToTouchItem(), target);
    // Both sides are pointers, so the destination is the target's own position object and not a
    // copy of it. The main character keeps heading for the right place while the target walks on.
    EXPECT_EQ(main()->getMove()->getDestinationPosition(), target->getPosition());
    EXPECT_EQ(log.count("ZuWorld::ZuTouchItemTouchEvent 2"), 1);
}

TEST_F(WorldTest, TapsWhileTheMainCharacterWalksOrKicksChangeNothing) {
    load(worldSettings(2, 2, 1000));
    // The statuses are forced, without a real walk or kick behind them. In each of them a tap must
    // be dropped before anything is remembered, which is why the touched character stays null and
    // the log stays empty.
    for (int32_t status : {TouchItemStatusWalking, TouchItemStatusKick, TouchItemStatusMoveOut}) {
        main()->changeStatus(status);
        ct::test::LogCapture log;
        world->ZuTouchItemTouchEvent(sub(1), TouchItemStatusWalking);
        EXPECT_EQ(world->getTouchedItem(), nullptr) << status;
        EXPECT_EQ(main()->getCurrentStatus(), status);
        EXPECT_FALSE(main()->getMove()->isDestinationMove());
        EXPECT_TRUE(log.lines().empty()) << status;
    }
}

TEST_F(WorldTest, ATapOnAFlyingCharacterOnlyRemembersIt) {
    load(worldSettings(1, 1, 1000));
    // The status is passed in by hand as that of a character already flying off. The world notes
    // it as touched, but the main character neither leaves its place nor receives a destination.
    world->ZuTouchItemTouchEvent(sub(0), TouchItemStatusMoveOut);
    EXPECT_EQ(world->getTouchedItem(), sub(0));
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusStop);
    EXPECT_FALSE(main()->getMove()->isDestinationMove());
}

TEST_F(WorldTest, PunchStopsTheCharacterAndInputUntilTheTimer) {
    load(worldSettings(1, 1, 1000));
    ZuTouchItem* target = sub(0);
    punch(target);
    EXPECT_EQ(target->getCurrentStatus(), TouchItemStatusStop);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(world->isScheduled(ZuWorld::kPunchTimerKey));
    // The punched character stands still.
    const ct::Vec2 at = target->getPosition()->getPosition();
    // 2.0 seconds, counted from the frame of the punch (that frame may count or not).
    frames(118);
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusPunch);
    EXPECT_FALSE(inputOn());
    // 118 and 2 frames make 120, which is 2.0 s at 1/60 s. The timer's end does three things at
    // once: the main character stands, input returns and the timer is no longer scheduled.
    frames(2);
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusStop);
    EXPECT_TRUE(inputOn());
    EXPECT_FALSE(world->isScheduled(ZuWorld::kPunchTimerKey));
    EXPECT_EQ(target->getPosition()->getPosition(), at);
}

TEST_F(WorldTest, ASecondPunchKeepsThePendingTimerOfTheFirst) {
    load(worldSettings(2, 2, 1000));
    punch(sub(0));
    // The event gives input back without ending the punch or its timer, which is what makes a
    // second tap possible while the first timer is still running.
    world->ZuTouchItemFrameEvent(main(), "punch");
    frames(60);
    int elapsed = 60;
    tap(sub(1));
    // The frames of the second walk are counted, since its length is not known beforehand. The
    // limit of 100 leaves room to check the state at frame 117, before the first timer is due at
    // 120.
    for (; main()->getCurrentStatus() != TouchItemStatusPunch && elapsed < 100; ++elapsed) {
        frames(1);
    }
    ASSERT_EQ(main()->getCurrentStatus(), TouchItemStatusPunch);
    EXPECT_EQ(sub(1)->getCurrentStatus(), TouchItemStatusStop);
    // Still due 2.0 seconds after the first punch, not after this one.
    frames(117 - elapsed);
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusPunch);
    // This reaches frame 123 after the first punch. Had the second punch restarted the timer, it
    // would be due at frame 180 or later and the main character would still be punching here.
    frames(6);
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusStop);
    EXPECT_TRUE(inputOn());
}

TEST_F(WorldTest, ThePunchFrameEventSwitchesInputOnAtOnce) {
    load(worldSettings(1, 1, 1000));
    punch(sub(0));
    // Two separate signals end a punch: the event frame returns input, and the timer later makes
    // the main character stand. The status is therefore unchanged after the event, and an unknown
    // event name changes nothing.
    world->ZuTouchItemFrameEvent(main(), "punch");
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusPunch);
    world->ZuTouchItemFrameEvent(main(), "unknown");
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusPunch);
}

// The punch switches all input off and only the world's own later call (its event frame or
// timer) switches it on; a scene change first must not leave the game deaf.
TEST_F(WorldTest, AWorldSceneReplacedMidPunchLeavesInputWorkingInTheNextScene) {
    const ct::RefPtr<ct::Scene> fixtureScene(scene);  // runs again at the end, for TearDown
    for (const bool throughFade : {false, true}) {
        SCOPED_TRACE(throughFade ? "through a fade" : "replaced directly");
        writePlist("world.plist", worldSettings(1, 1, 1000));
        ct::Scene* level = ZuWorld::Scene("world.plist");
        manager->replaceScene(level);
        frames(1);
        // The world is the scene's first child and is reached through the list because
        // ZuWorld::Scene returns just the scene. load() is not used here, so the delegate has to
        // be set by hand.
        world = dynamic_cast<ZuWorld*>(level->getChildren().front());
        ASSERT_NE(world, nullptr);
        world->setDelegate(&game);
        punch(sub(0));
        ASSERT_FALSE(inputOn());

        // The next scene takes taps anywhere on the window.
        ct::Scene* next = ct::Scene::create();
        auto* pad = ct::ui::Widget::create();
        pad->setAnchorPoint(ct::Vec2(0, 0));
        pad->setContentSize(manager->getWinSize());
        pad->setTouchEnabled(true);
        int taps = 0;
        // A tap also reports its beginning to this listener. Counting the Ended type alone makes
        // one whole tap add exactly 1.
        pad->addTouchEventListener([&](ct::Ref*, ct::ui::TouchEventType type) {
            taps += type == ct::ui::TouchEventType::Ended;
        });
        next->addChild(pad);
        // The cast gives both branches the type ct::Scene*, as the conditional operator needs.
        // With the fade, `next` becomes the running scene after the full 2.0 s, so that time is
        // waited out before the check.
        manager->replaceScene(throughFade ? static_cast<ct::Scene*>(ct::TransitionFade::create(
                                                2.0, next, ct::Color3B::WHITE))
                                          : next);
        frames(1);
        if (throughFade) {
            advance(2.0);
        }
        // The scene that held this world has been replaced, so the pointer may no longer be valid.
        // It is cleared to keep later lines from using it.
        world = nullptr;
        ASSERT_EQ(manager->getRunningScene(), next);
        EXPECT_TRUE(inputOn());
        tapAt(ct::Vec2(320, 400));
        EXPECT_EQ(taps, 1);
        // The left world's punch timer never comes back to switch anything.
        advance(3.0);
        EXPECT_TRUE(inputOn());
        tapAt(ct::Vec2(320, 400));
        EXPECT_EQ(taps, 2);
    }
    manager->replaceScene(scene);
    frames(1);
}

TEST_F(WorldTest, KickSendsThePunchedCharacterOffAndCollectsItOnce) {
    load(worldSettings(2, 2, 1000));
    ZuTouchItem* target = sub(0);
    punch(target);
    world->ZuTouchItemFrameEvent(main(), "punch");
    // The same character is tapped twice, and this is what turns the second hit into a kick; a tap
    // on another one would lead to a punch again, as in the pending timer test. Input had to be
    // returned by the event first.
    tap(target);  // tapped again while the main character still shows the punch
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusWalking);
    ASSERT_TRUE(until([&] { return main()->getCurrentStatus() == TouchItemStatusKick; }));
    // The pending punch timer has to be cancelled by the kick. Otherwise it would fire in the
    // middle of it, put the main character back to standing and cut the kick short.
    EXPECT_FALSE(world->isScheduled(ZuWorld::kPunchTimerKey));
    EXPECT_EQ(target->getCurrentStatus(), TouchItemStatusMoveOut);
    EXPECT_TRUE(target->getMove()->isDestinationMove());
    // The target flies the way the main character faces, to a point outside the 640-point field: x
    // = -50 on the left, or 640 + 200 = 840 on the right.
    const float expectedX = main()->getFaceDirection() == MoveLeft ? -50 : 640 + 200;
    EXPECT_EQ(target->getMove()->getDestinationPosition()->getX(), expectedX);

    ASSERT_TRUE(until([&] { return !game.collected.empty(); }, 2));
    EXPECT_EQ(game.collected, (std::vector<ZuTouchItem*>{target}));
    EXPECT_EQ(world->getCollectCount(), 1);
    EXPECT_EQ(world->getCurrentItemCount(), 1);
    EXPECT_EQ(world->getTouchedItem(), nullptr);
    // Another second passes with the character gone from the world. The report must not be
    // repeated, so the size is still 1.
    advance(1.0);
    EXPECT_EQ(game.collected.size(), 1u);
    // "kickEnd" ends the kick.
    world->ZuTouchItemFrameEvent(main(), "kickEnd");
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusStop);
    EXPECT_TRUE(inputOn());
}

TEST_F(WorldTest, CollectedCharacterStaysValidThroughTheReport) {
    load(worldSettings(1, 1, 1000));
    ZuTouchItem* target = sub(0);
    bool checked = false;
    game.onCollect = [&](ZuTouchItem* item) {
        // Detached and out of the list, but whole: the game scene may still read it.
        EXPECT_EQ(item->getParent(), nullptr);
        EXPECT_GT(item->getReferenceCount(), 0u);
        EXPECT_EQ(item->getCurrentStatus(), TouchItemStatusMoveOut);
        EXPECT_NE(item->getMove(), nullptr);
        EXPECT_EQ(world->getCurrentItemCount(), 0);
        // The refill runs while the world is still inside its own report, so the list changes
        // under the caller. The count of 1 checked later shows that the new character survived and
        // that the collected one was not put back.
        world->loadMaxItem();  // the game scene may refill at once
        checked = true;
    };
    punch(target);
    world->ZuTouchItemFrameEvent(main(), "punch");
    tap(target);
    ASSERT_TRUE(until([&] { return checked; }));
    EXPECT_EQ(world->getCurrentItemCount(), 1);
    EXPECT_NE(sub(0), target);
    advance(0.5);  // the frame has ended and the pool has let it go
    EXPECT_EQ(game.collected.size(), 1u);
}

TEST_F(WorldTest, ASecondLoadReplacesTheCharacters) {
    load(worldSettings(2, 2, 1000));
    ZuTouchItem* oldMain = main();
    // A tap first leaves the world with a touched character and a walk under way. The reload
    // removes that character, so the touched pointer has to be cleared or it would refer to one
    // that is no longer on the field.
    tap(sub(0));
    world->loadWithPlist("world.plist");
    EXPECT_NE(main(), oldMain);
    EXPECT_EQ(world->getTouchedItem(), nullptr);
    EXPECT_EQ(world->getCurrentItemCount(), 2);
    int mains = 0;
    int items = 0;
    // The children are counted directly, because the lists could look right while old nodes were
    // still attached. Two sub characters and one main make 3, and the main one is recognised by
    // standing while the others walk.
    for (ct::Node* child : world->getChildren()) {
        if (auto* item = dynamic_cast<ZuTouchItem*>(child)) {
            ++items;
            mains += item->getCurrentStatus() == TouchItemStatusStop;
        }
    }
    EXPECT_EQ(items, 3);
    EXPECT_EQ(mains, 1);
    // The background is a child as well and is found by its tag. A reload that added a new one
    // without removing the old would give 2.
    int backgrounds = 0;
    for (ct::Node* child : world->getChildren()) {
        backgrounds += child->getTag() == ZuWorld::kBackgroundTag;
    }
    EXPECT_EQ(backgrounds, 1);
}

TEST_F(WorldTest, SceneHoldsAWorldLoadedFromTheFile) {
    writePlist("world.plist", worldSettings(2, 3, 1));
    ct::Scene* levelScene = ZuWorld::Scene("world.plist");
    ASSERT_NE(levelScene, nullptr);
    ASSERT_EQ(levelScene->getChildrenCount(), 1u);
    auto* loaded = dynamic_cast<ZuWorld*>(levelScene->getChildren().front());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getCurrentItemCount(), 2);
    EXPECT_NE(loaded->getMainCharacter(), nullptr);
}

TEST_F(WorldTest, PlayedWithRealTapsOnPicturesAndTheTimelinesEvents) {
    // Real layouts give the pictures an area that can be hit, so this test goes the whole way:
    // screen touch, picture, world, and back from the timeline's event frames, with no event
    // called by hand.
    writeLayout("chara.csb", 80, 120);
    writeItem("mainChara.plist", TouchItemStatusStop, true, "chara.csb");
    writeItem("sub.plist", TouchItemStatusWalking, false, "chara.csb");
    load(worldSettings(1, 1, 1000));
    ZuTouchItem* target = sub(0);
    advance(0.1);
    tapAt(target->getPosition()->getPosition());
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusWalking);
    ASSERT_TRUE(until([&] { return main()->getCurrentStatus() == TouchItemStatusPunch; }, 1));
    EXPECT_FALSE(inputOn());
    // The "punch" event frame (14 frames into the punch) gives input back before the timer.
    ASSERT_TRUE(until([&] { return inputOn(); }, 0.5));
    // Input came back within 0.5 s, whereas the timer needs 2.0 s, so it was the event that did
    // it: 14 frames are about 0.23 s. The main character is still in its punch at this point.
    EXPECT_EQ(main()->getCurrentStatus(), TouchItemStatusPunch);
    EXPECT_EQ(playCount("se_punch.mp3"), 1);

    // The hero stands beside it already: the walk ends at once and the kick follows.
    tapAt(target->getPosition()->getPosition());
    ASSERT_TRUE(until([&] { return !game.collected.empty(); }, 2));
    EXPECT_EQ(playCount("se_kick.mp3"), 1);
    EXPECT_EQ(game.collected, (std::vector<ZuTouchItem*>{target}));
    // "kickEnd", the kick's last frame, stands the hero up again.
    ASSERT_TRUE(until([&] { return main()->getCurrentStatus() == TouchItemStatusStop; }, 1));
    EXPECT_TRUE(inputOn());
    // The punch sound is counted again at the end. The second hit was a kick, so the count must
    // still be 1.
    EXPECT_EQ(playCount("se_punch.mp3"), 1);
}

TEST_F(WorldTest, EveryHundredthTouchShowsAnAdvertWhenFiveSwitchIsOn) {
    ct::RecordingStaticMethodBackend java;
    java.answer(JniBriage::kClassName, "showInterstitial", "()V");
    ct::StaticMethodBackend* previous = java.install();
    load(worldSettings(0, 0, 1000));
    // Touches still reach what lies below the counter.
    int reached = 0;
    ct::TouchListener* below = ct::TouchListener::create();
    // Returning true claims the touch, without which the Ended callback would not be called. This
    // shows that the counter above it lets touches pass.
    below->onTouchBegan = [&](ct::Touch*, ct::Event*) { return true; };
    below->onTouchEnded = [&](ct::Touch*, ct::Event*) { ++reached; };
    manager->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, world);

    for (bool fiveSwitch : {false, true}) {
        ct::KeyValueStore::getInstance()->setBoolForKey("FiveSwitch", fiveSwitch);
        java.clearCalls();
        reached = 0;
        // Up to one touch short of the next multiple of 100, then that touch.
        const int before = ZuPlayerInfo::getTouchCount();
        // The count may already stand anywhere, so the distance to the next hundred is worked out.
        // From 37 it is 63: 62 taps reach 99 without an advert and the 63rd makes 100. From
        // exactly 100 it is a full 100, not 0.
        const int toGo = 100 - before % 100;
        for (int i = 0; i < toGo - 1; ++i) {
            tapAt(ct::Vec2(320, 450));
        }
        EXPECT_TRUE(java.getCalls("showInterstitial").empty());
        // The deciding tap lands in a corner, away from the others, to show that a touch counts
        // wherever it falls. With the switch off it is counted all the same, but no advert is
        // asked for.
        tapAt(ct::Vec2(10, 880));
        EXPECT_EQ(ZuPlayerInfo::getTouchCount(), before + toGo);
        EXPECT_EQ(java.getCalls("showInterstitial").size(), fiveSwitch ? 1u : 0u) << fiveSwitch;
        EXPECT_EQ(reached, toGo);
    }
    // Both the store's key and the installed backend outlive this test. The previous backend must
    // be put back because `java` is a local object and is destroyed on return.
    ct::KeyValueStore::getInstance()->deleteKey("FiveSwitch");
    ct::StaticMethodLookup::setBackend(previous);
}

TEST_F(WorldTest, TheAdvertCounterIsAskedFirstAndRegisteredOnce) {
    load(worldSettings(0, 0, 1000));
    ct::TouchListener* listener = world->getAdTouchListener();
    ASSERT_NE(listener, nullptr);
    // Listeners with a negative fixed priority are asked before those ordered by the scene graph.
    // That way the counter sees a touch before a character could swallow it, and it does not
    // swallow touches itself.
    EXPECT_EQ(listener->getFixedPriority(), -1);
    EXPECT_FALSE(listener->isSwallowTouches());
    const std::size_t listeners = manager->getEventDispatcher()->getListenerCount();
    world->loadWithPlist("world.plist");
    // A second load must reuse the listener. If it registered another, one touch would be counted
    // twice and adverts would come after 50 taps.
    EXPECT_EQ(manager->getEventDispatcher()->getListenerCount(), listeners);
    world->removeFromParent();
    world = nullptr;
    advance(0.1);  // the world is gone with its listener
    // A listener with a fixed priority is not tied to a node, so the world has to remove it
    // itself. One left behind would go on counting touches for a world that no longer exists.
    EXPECT_EQ(manager->getEventDispatcher()->getListenerCount(), listeners - 1);
}

}  // namespace
