/*
 * Exercises ZuPlayerInfo, the singleton that owns the level records and answers questions spanning
 * several levels: locks, attribute values, unfinished and unvisited counts, and the start of a new
 * turn. Tests write their configuration files first and then reach the singleton through player(),
 * which creates it on first use. Progress is set through the level records, and the singleton's
 * answers follow from their percentages. Pills, turn number and statuses are kept in the store and
 * outlive the instance, while the comment flag and touch counter stay in memory.
 */
#include "ZuPlayerInfo.h"

#include <climits>

#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

class ZuPlayerInfoTest : public GameTest {
  protected:
    // Three past levels, the present and the last level, locked behind the past ones.
    void writeStory() {
        // 2014 has three stages so that a third of the way, 33 %, can be told from the half that
        // the two-stage levels reach. 2015 is the present year.
        writePlist("levelConfigration.plist", {{"2012", levelEntry({10, 20})},
                                               {"2013", levelEntry({10, 20})},
                                               {"2014", levelEntry({5, 5, 5})},
                                               {"2015", levelEntry({10})},
                                               {"20XX", levelEntry({10, 20}, {"2012", "2013"})}});
        writePlist("personalityConfigration.plist", {{"faces", names({"2012", "2013"})},
                                                     {"body", names({"2013"})},
                                                     {"personality", names({"2014"})},
                                                     {"economy", names({"2012"})},
                                                     {"sound", names({})}});
    }
    // Takes a stage, not a percentage: stage 1 is 50 % for 2012 but 33 % for 2014. The level must
    // have a record, as the pointer is used unchecked.
    static void setPercentage(const std::string& name, int stage) {
        ZuPlayerInfo::getInstance()->getLevelInfo(name)->setStage(stage);
    }
    // Fetches the instance on each call, so it works again after destroyInstance(); a reference
    // kept across that call would dangle.
    static ZuPlayerInfo& player() { return *ZuPlayerInfo::getInstance(); }
};

TEST_F(ZuPlayerInfoTest, FirstLaunchWritesDefaultsAndLaterLaunchesKeepTheStore) {
    writeStory();
    EXPECT_EQ(player().getPills(), 1);
    EXPECT_EQ(player().getTurn(), 0);
    // True once the first launch has run, whatever the name suggests.
    EXPECT_TRUE(store().getBoolForKey("kIsFirstLoad"));
    EXPECT_EQ(store().getIntegerForKey("kKeyDefaultPills"), 1);
    // The turn starts at 0, a value that cannot show whether anything was written, so the key's
    // presence is checked.
    EXPECT_EQ(store().hasKey("kKeyTurnNumber"), true);

    player().setPills(4);
    player().turnAdd(2);
    ZuPlayerInfo::destroyInstance();  // the next process start

    EXPECT_EQ(player().getPills(), 4);
    EXPECT_EQ(player().getTurn(), 2);
}

TEST_F(ZuPlayerInfoTest, EveryLevelHasItsRecordAfterCreation) {
    writeStory();
    const auto& infos = player().getLevelInfos();
    ASSERT_EQ(infos.size(), 5u);
    ZuLevelInfo* first = player().getLevelInfo("2014");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStageTotalCount(), 3);
    EXPECT_EQ(player().getLevelInfo("2014"), first);
}

// The size check guards against a lookup that inserts a null record under the unknown name, which
// loops over the records would then dereference.
TEST_F(ZuPlayerInfoTest, UnknownLevelIsNullAndNotCached) {
    writeStory();
    EXPECT_EQ(player().getLevelInfo("1985"), nullptr);
    EXPECT_EQ(player().getLevelInfos().size(), 5u);
}

TEST_F(ZuPlayerInfoTest, MalformedLevelHasNoRecordAndIsReportedOnce) {
    ct::ValueMap broken = levelEntry({10});
    broken.erase("times");
    writePlist("levelConfigration.plist",
               {{"2012", levelEntry({10})}, {"2013", broken}, {"2014", "not a dict"}});
    // Opened before the first player() call, so errors reported while the records are created are
    // counted too. The later lookups and the reset must not report them again.
    ct::test::LogCapture log;
    EXPECT_EQ(player().getLevelInfos().size(), 1u);
    EXPECT_EQ(player().getLevelInfo("2013"), nullptr);
    EXPECT_EQ(player().getLevelInfo("2014"), nullptr);
    player().resetAllLevel();
    EXPECT_EQ(log.count("'2013.times'"), 1);
    EXPECT_EQ(log.count("'2014'"), 1);
    // Neither can be played, so neither keeps the play-through from ending.
    EXPECT_EQ(player().unfinishedLevelCount(), 1);
    EXPECT_FALSE(player().isUnlock("2013"));
}

TEST_F(ZuPlayerInfoTest, LockOpensOnlyAtOneHundredPercent) {
    writeStory();
    EXPECT_TRUE(player().isUnlock("2012"));  // empty lock array
    EXPECT_FALSE(player().isUnlock("20XX"));
    setPercentage("2012", 2);  // 100 %
    setPercentage("2013", 1);  // 50 %
    EXPECT_FALSE(player().isUnlock("20XX"));
    setPercentage("2013", 2);
    EXPECT_TRUE(player().isUnlock("20XX"));
}

TEST_F(ZuPlayerInfoTest, UndefinedLevelInALockOrAskedForReadsLockedWithOneError) {
    writePlist("levelConfigration.plist",
               {{"2012", levelEntry({10})}, {"20XX", levelEntry({10}, {"2012", "1985"})}});
    ct::test::LogCapture log;
    // One stage of one makes 2012 complete, which leaves the undefined 1985 as the sole reason
    // 20XX stays locked.
    setPercentage("2012", 1);
    EXPECT_FALSE(player().isUnlock("20XX"));
    EXPECT_FALSE(player().isUnlock("20XX"));
    EXPECT_EQ(log.count("content error: levelConfigration.plist: '20XX.lock.1': names level "
                        "'1985'"),
              1);
    // Asking for the undefined level directly is a separate error, reported under its own name
    // instead of the lock's path.
    EXPECT_FALSE(player().isUnlock("1985"));
    EXPECT_EQ(log.count("levelConfigration.plist: '1985'"), 1);
}

// A level adds 0 below 50 %, 1 from 50 % and 2 at 100 %. Faces lists 2012 at 50 % and 2013 at 100
// %, so it reads 1 + 2 = 3.
TEST_F(ZuPlayerInfoTest, AttributeValueCountsHalfAndFullLevels) {
    writeStory();
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeFaces), 0);
    setPercentage("2012", 1);  // 50 %: 1
    setPercentage("2013", 2);  // 100 %: 2
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeFaces), 3);
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeBody), 2);
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeEconomy), 1);
    setPercentage("2014", 1);  // 33 %: nothing
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypePersonality), 0);
    setPercentage("2014", 3);
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypePersonality), 2);
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeSound), 0);  // empty list
    EXPECT_EQ(player().getPersonalityValue(static_cast<PersonalityType>(7)), 0);
}

TEST_F(ZuPlayerInfoTest, AttributeListNamingAnUndefinedLevelAddsNothing) {
    writePlist("levelConfigration.plist", {{"2012", levelEntry({10})}});
    writePlist("personalityConfigration.plist",
               {{"faces", names({"1985", "2012"})}, {"body", "2012"}});
    setPercentage("2012", 1);
    ct::test::LogCapture log;
    // 1985 adds 0 and the completed 2012 adds 2. The second read gives the same sum without a
    // second error.
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeFaces), 2);
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeFaces), 2);
    EXPECT_EQ(log.count("personalityConfigration.plist: 'faces.0': names level '1985'"), 1);
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeBody), 0);
    EXPECT_EQ(log.count("personalityConfigration.plist: 'body'"), 1);
    // A missing attribute is an empty list, not an error.
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeSound), 0);
    // One line for 'faces.0' and one for 'body'; the absent sound list logged nothing.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ZuPlayerInfoTest, GirlStatusIsStoredUnderFacesBodyPersonality) {
    writePlist("levelConfigration.plist",
               {{"A", levelEntry({1, 1})}, {"B", levelEntry({1, 1})}, {"C", levelEntry({1, 1})}});
    writePlist("personalityConfigration.plist",
               {{"faces", names({"A"})}, {"body", names({"B"})}, {"personality", names({"C"})}});
    // The three values differ, so a swapped order would give another key: A complete is 2, B
    // untouched is 0, C halfway is 1.
    setPercentage("A", 2);
    setPercentage("C", 1);
    player().updataGirlStatus();
    EXPECT_TRUE(store().getBoolForKey("status_2_0_1"));
    // Counts the keys by prefix, to show that one update stores one status and no other
    // combination.
    int statuses = 0;
    for (const auto& entry : store().entries()) {
        statuses += entry.key.starts_with("status_");
    }
    EXPECT_EQ(statuses, 1);
}

TEST_F(ZuPlayerInfoTest, PresentYearCountsNeitherAsUnfinishedNorAsUnvisited) {
    writeStory();
    ct::test::LogCapture log;
    // Five levels less 2015 leave four. The log must name a level still to be done, 20XX, and
    // leave the present year out.
    EXPECT_EQ(player().unfinishedLevelCount(), 4);
    EXPECT_EQ(player().uncheckLevelCount(), 4);
    EXPECT_FALSE(player().getIsAllTaskDone());
    EXPECT_TRUE(log.contains("20XX"));
    EXPECT_FALSE(log.contains("2015"));

    // 2015 is deliberately missing here: it stays unvisited at stage 0, and everything still
    // counts as done.
    for (const char* name : {"2012", "2013", "2014", "20XX"}) {
        ZuLevelInfo* info = player().getLevelInfo(name);
        info->diveInto();
        info->setStage(info->getStageTotalCount());
    }
    EXPECT_EQ(player().unfinishedLevelCount(), 0);
    EXPECT_EQ(player().uncheckLevelCount(), 0);
    EXPECT_TRUE(player().getIsAllTaskDone());
}

TEST_F(ZuPlayerInfoTest, NewTurnResetsLevelsAndKeepsStatusesAndPills) {
    writeStory();
    player().turnAdd(1);
    player().setPills(3);
    // Written directly, as a status reached in an earlier turn, to show that the reset clears
    // level progress and not the rest of the store.
    store().setBoolForKey("status_1_0_0", true);
    for (const auto& [name, info] : player().getLevelInfos()) {
        info->diveInto();
        info->setStage(1);
        info->setCurPoint(4);
    }
    player().startNewTurn();
    // turnAdd(1) brought the turn from 0 to 1, and the new turn adds one more.
    EXPECT_EQ(store().getIntegerForKey("kKeyTurnNumber"), 2);
    for (const auto& [name, info] : player().getLevelInfos()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(info->getStage(), 0);
        EXPECT_EQ(info->getCurPoint(), 0);
        EXPECT_FALSE(info->hasDiveInto());
    }
    EXPECT_EQ(player().getPills(), 3);
    EXPECT_TRUE(store().getBoolForKey("status_1_0_0"));
    EXPECT_EQ(player().uncheckLevelCount(), 4);
}

TEST_F(ZuPlayerInfoTest, PillsNeverFallBelowZero) {
    writeStory();
    player().setPills(0);
    player().usePills(1);
    EXPECT_EQ(player().getPills(), 0);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store().getIntegerForKey("kKeyDefaultPills", -1), 0);
    player().setPills(5);
    player().usePills(2);
    EXPECT_EQ(player().getPills(), 3);
    // 3 - 7 would be -4; the stored count stops at 0.
    player().usePills(7);
    EXPECT_EQ(store().getIntegerForKey("kKeyDefaultPills", -1), 0);
    // Read afresh: a pill given by another path is seen.
    store().setIntegerForKey("kKeyDefaultPills", 6);
    EXPECT_EQ(player().getPills(), 6);
}

TEST_F(ZuPlayerInfoTest, CountsAtTheEdgesOfTheirRangeDoNotOverflow) {
    writeStory();
    // Goes round setPills() to plant a count from which subtracting 1 would overflow; the result
    // still reads 0.
    store().setIntegerForKey("kKeyDefaultPills", INT_MIN);
    player().usePills(1);
    EXPECT_EQ(player().getPills(), 0);
    player().setPills(2);
    // 2 - INT_MIN is 2,147,483,650, three above INT_MAX, so the count stops at INT_MAX.
    player().usePills(INT_MIN);  // a negative use gives pills, up to the largest count
    EXPECT_EQ(player().getPills(), INT_MAX);
    store().setIntegerForKey("kKeyTurnNumber", INT_MAX);
    EXPECT_EQ(player().turnAdd(1), INT_MAX);
    EXPECT_EQ(player().getTurn(), INT_MAX);
}

// No file is written, and both are reported by name. With no levels both counts are 0, which makes
// everything done, and the default pill is still given.
TEST_F(ZuPlayerInfoTest, MissingConfigurationsLeaveNothingToDo) {
    ct::test::LogCapture log;
    EXPECT_TRUE(player().getLevelInfos().empty());
    EXPECT_EQ(player().unfinishedLevelCount(), 0);
    EXPECT_EQ(player().uncheckLevelCount(), 0);
    EXPECT_TRUE(player().getIsAllTaskDone());
    EXPECT_EQ(player().getPersonalityValue(PersonalityTypeFaces), 0);
    EXPECT_EQ(player().getPills(), 1);
    EXPECT_TRUE(log.contains("levelConfigration.plist"));
    EXPECT_TRUE(log.contains("personalityConfigration.plist"));
}

TEST_F(ZuPlayerInfoTest, FlagsAndTouchCounterLiveInMemory) {
    EXPECT_FALSE(player().isShowComment());
    EXPECT_TRUE(player().isShowAD());
    player().setShowComment(true);
    EXPECT_TRUE(player().isShowComment());

    // The counter is static and may already hold touches from earlier tests in the same process,
    // so the growth is compared, not the total.
    const int before = ZuPlayerInfo::getTouchCount();
    ZuPlayerInfo::addTouchCount();
    ZuPlayerInfo::addTouchCount();
    EXPECT_EQ(ZuPlayerInfo::getTouchCount(), before + 2);
    EXPECT_FALSE(store().hasKey("touch_count_ad"));
}

}  // namespace
}  // namespace game::test
