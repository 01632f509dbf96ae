/*
 * Exercises ZuLevelInfo, a level record built from one configuration entry, whose stage, points
 * and visited flag live in a key-value store under keys that begin with the level's name. The
 * description comes from the entry through create(), which gives null and logs an error when the
 * entry is malformed. Progress goes through the setters, addPoint() and changeToNextStage(), and
 * the maxima, percentage and done flags are worked out from the stored stage and the entry's times
 * list. Records of one name share their progress, so a loop that reuses a name must set the stage
 * again before it reads derived values.
 */
#include "ZuLevelInfo.h"

#include <climits>

#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

class ZuLevelInfoTest : public GameTest {
  protected:
    // ASSERT_NE needs a function returning void, so a failed create is recorded here and the null
    // still reaches the caller.
    ZuLevelInfo* level(const std::string& name, std::initializer_list<int> times) {
        ZuLevelInfo* info = ZuLevelInfo::create(name, levelEntry(times));
        EXPECT_NE(info, nullptr);
        return info;
    }
};

TEST_F(ZuLevelInfoTest, TakesItsDescriptionFromTheEntry) {
    ct::ValueMap entry = levelEntry({10, 20}, {"2012", "2013"});
    entry["map"] = "world_2014.plist";
    entry["LastLevelFlag"] = true;
    ZuLevelInfo* info = ZuLevelInfo::create("2014", entry);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getName(), "2014");
    EXPECT_EQ(info->getMap(), "world_2014.plist");
    EXPECT_EQ(info->getLockArray(), names({"2012", "2013"}));
    EXPECT_EQ(info->getTimes(), (ct::ValueList{10, 20}));
    EXPECT_EQ(info->getStageTotalCount(), 2);
}

// Stages count from 0, and a stored stage equal to the number of times entries means the level is
// done. The level's maximum is 20, the largest entry, not the sum 30.
TEST_F(ZuLevelInfoTest, TwoStageLevelRunsFromZeroToOneHundredPercent) {
    ZuLevelInfo* info = level("2012", {10, 20});
    EXPECT_EQ(info->getMaxStage(), 1);
    EXPECT_EQ(info->getMaxPoint(), 20);
    EXPECT_EQ(info->getMaxPointInCurrentStage(), 10);
    EXPECT_EQ(info->getPercentageComplete(), 0);

    info->setCurPoint(10);
    EXPECT_TRUE(info->isCurrentStageDone());
    // The return value is the new stage. Moving to a stage that still has points to earn clears
    // the count, and the percentage becomes 1 * 100 / 2 = 50.
    EXPECT_EQ(info->changeToNextStage(), 1);
    EXPECT_EQ(info->getStage(), 1);
    EXPECT_EQ(info->getCurPoint(), 0);
    EXPECT_EQ(info->getPercentageComplete(), 50);
    EXPECT_EQ(info->getMaxPointInCurrentStage(), 20);
    EXPECT_FALSE(info->isCurrentStageDone());
    EXPECT_FALSE(info->isLevelDone());

    info->setCurPoint(20);
    // Stage 2 lies one past getMaxStage(), which is how a finished level is stored.
    EXPECT_EQ(info->changeToNextStage(), 2);
    EXPECT_TRUE(info->isLevelDone());
    EXPECT_EQ(info->getPercentageComplete(), 100);
    // The last stage's points stay, and its maximum still answers.
    EXPECT_EQ(info->getCurPoint(), 20);
    EXPECT_EQ(info->getMaxPointInCurrentStage(), 20);
    EXPECT_TRUE(info->isCurrentStageDone());
}

TEST_F(ZuLevelInfoTest, DerivedValuesFollowTheStageCount) {
    struct Case {
        std::vector<int> times;
        int stage;
        int maxStage, maxPoint, maxPointInStage, percentage;
    };
    // The percentage is stage * 100 / count, cut towards zero: stage 2 of 3 gives 66. The stage
    // maximum uses the nearest valid index, so stage 5 of two reads the last entry, 10, and stage
    // -1 the first, 5. For 50,000,000 of three the product 5,000,000,000 exceeds an int although
    // the quotient fits; where the quotient does not fit either, the result stops at INT_MAX or
    // INT_MIN.
    const Case cases[] = {
        {{7}, 0, 0, 7, 7, 0},
        {{7}, 1, 0, 7, 7, 100},
        {{5, 10, 15}, 1, 2, 15, 10, 33},
        {{5, 10, 15}, 2, 2, 15, 15, 66},
        {{5, 10, 15}, 3, 2, 15, 15, 100},
        // Out of range stored stages are used as they are.
        {{5, 10}, 5, 1, 10, 10, 250},
        {{5, 10}, -1, 1, 10, 5, -50},
        // Far out of range: no overflow on the way to the percentage.
        {{5, 10}, INT_MAX, 1, 10, 10, INT_MAX},
        {{5, 10, 15}, 50'000'000, 2, 15, 15, 1'666'666'666},
        {{5, 10}, INT_MIN, 1, 10, 5, INT_MIN},
    };
    for (const Case& c : cases) {
        // The points are a vector known at run time, so the entry starts with an empty times list
        // and gets the real one under its key.
        ct::ValueMap entry = levelEntry({});
        ct::ValueList points(c.times.begin(), c.times.end());
        entry["times"] = points;
        ZuLevelInfo* info = ZuLevelInfo::create("L", entry);
        ASSERT_NE(info, nullptr);
        // The cases share the name "L" and therefore its stored stage; this overwrites what the
        // previous case left.
        info->setStage(c.stage);
        SCOPED_TRACE(testing::Message() << c.times.size() << " stages, stage " << c.stage);
        EXPECT_EQ(info->getMaxStage(), c.maxStage);
        EXPECT_EQ(info->getMaxPoint(), c.maxPoint);
        EXPECT_EQ(info->getMaxPointInCurrentStage(), c.maxPointInStage);
        EXPECT_EQ(info->getPercentageComplete(), c.percentage);
    }
}

TEST_F(ZuLevelInfoTest, AddPointStopsAtTheStageMaximum) {
    ZuLevelInfo* info = level("2012", {3, 5});
    // Five calls against a first stage of 3 points: the last two change nothing. The limit is the
    // current stage's 3, not the level's 5.
    for (int i = 0; i < 5; ++i) {
        info->addPoint();
    }
    EXPECT_EQ(info->getCurPoint(), 3);
    // A stored count above the maximum is left alone.
    info->setCurPoint(9);
    info->addPoint();
    EXPECT_EQ(info->getCurPoint(), 9);
}

// INT_MAX + 1 would overflow, so the stage stays. The points stay at 7 as well, since no stage
// with points to earn begins.
TEST_F(ZuLevelInfoTest, ChangeToNextStageAtTheLargestStoredStageStaysThere) {
    ZuLevelInfo* info = level("2012", {10, 20});
    info->setStage(INT_MAX);
    info->setCurPoint(7);
    EXPECT_EQ(info->changeToNextStage(), INT_MAX);
    EXPECT_EQ(info->getStage(), INT_MAX);
    EXPECT_EQ(info->getCurPoint(), 7);
    EXPECT_TRUE(info->isLevelDone());
}

TEST_F(ZuLevelInfoTest, ProgressLivesInTheStoreUnderTheLevelsKeys) {
    ZuLevelInfo* info = level("2012", {10, 20});
    info->setStage(1);
    info->setCurPoint(4);
    info->diveInto();
    EXPECT_EQ(store().getIntegerForKey("2012StageSaveKey"), 1);
    EXPECT_EQ(store().getIntegerForKey("2012CurPointSaveKey"), 4);
    EXPECT_TRUE(store().getBoolForKey("2012kDiveInfoKey"));

    // Nothing is cached: a change in the store is seen at once.
    store().setIntegerForKey("2012StageSaveKey", 2);
    store().setIntegerForKey("2012CurPointSaveKey", 17);
    store().setBoolForKey("2012kDiveInfoKey", false);
    EXPECT_EQ(info->getStage(), 2);
    EXPECT_EQ(info->getCurPoint(), 17);
    EXPECT_FALSE(info->hasDiveInto());
    EXPECT_TRUE(info->isLevelDone());

    // A second record of the same name shares the progress.
    EXPECT_EQ(level("2012", {10, 20})->getStage(), 2);
}

// The overloads that take a name build their keys from it and ignore the record they are called
// on; a level without stored progress reads 0.
TEST_F(ZuLevelInfoTest, NamedFormsReadAnotherLevel) {
    ZuLevelInfo* info = level("2012", {10});
    store().setIntegerForKey("1999StageSaveKey", 3);
    store().setIntegerForKey("1999CurPointSaveKey", 8);
    EXPECT_EQ(info->getStage("1999"), 3);
    EXPECT_EQ(info->getCurPoint("1999"), 8);
    EXPECT_EQ(info->getStage("never stored"), 0);
    EXPECT_EQ(info->getCurPoint("never stored"), 0);
}

TEST_F(ZuLevelInfoTest, NewLevelAndResetReadNotEntered) {
    ZuLevelInfo* info = level("2013", {10, 20});
    EXPECT_EQ(info->getStage(), 0);
    EXPECT_EQ(info->getCurPoint(), 0);
    EXPECT_FALSE(info->hasDiveInto());

    info->diveInto();
    info->setCurPoint(10);
    info->changeToNextStage();
    // Set after the stage change, which cleared the earlier 10; otherwise reset() would find no
    // points to clear.
    info->setCurPoint(6);
    info->reset();
    EXPECT_EQ(info->getStage(), 0);
    EXPECT_EQ(info->getCurPoint(), 0);
    EXPECT_FALSE(info->hasDiveInto());
}

TEST_F(ZuLevelInfoTest, MalformedEntryIsAContentErrorNamingFileAndKey) {
    struct Case {
        const char* what;
        const char* key;
        ct::Value value;  // null: the key is removed
        const char* loggedKey;
    };
    // Each entry has a single defect, because the test demands exactly one log line. Indexes in
    // the logged path count from 0, so a bad second time is 'L.times.1'. A stage worth 0 points is
    // refused like a wrong type.
    const Case cases[] = {
        {"missing map", "map", {}, "'L.map'"},
        {"map not a string", "map", 3, "'L.map'"},
        {"missing lock", "lock", {}, "'L.lock'"},
        {"lock not an array", "lock", "2012", "'L.lock'"},
        {"lock entry not a name", "lock", ct::ValueList{"2012", 5}, "'L.lock.1'"},
        {"missing times", "times", {}, "'L.times'"},
        {"empty times", "times", ct::ValueList{}, "'L.times'"},
        {"times entry not an integer", "times", ct::ValueList{10, "x"}, "'L.times.1'"},
        {"times entry a real", "times", ct::ValueList{10.5}, "'L.times.0'"},
        {"stage of no points", "times", ct::ValueList{10, 0}, "'L.times.1'"},
        {"missing last-level flag", "LastLevelFlag", {}, "'L.LastLevelFlag'"},
        {"last-level flag not a boolean", "LastLevelFlag", "yes", "'L.LastLevelFlag'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ct::ValueMap entry = levelEntry({10});
        if (c.value.isNull()) {
            entry.erase(c.key);
        } else {
            entry[c.key] = c.value;
        }
        // Created inside the loop so that the count covers this case alone.
        ct::test::LogCapture log;
        EXPECT_EQ(ZuLevelInfo::create("L", entry), nullptr);
        // Fatal, since the checks below index the first line and must not run on an empty log.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("levelConfigration.plist"), std::string::npos)
            << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(c.loggedKey), std::string::npos) << log.lines()[0].text;
    }
}

}  // namespace
}  // namespace game::test
