// The launch against the game's own content in res/.
#include <cstdlib>

#include "ContentHelpers.h"
#include "PreLoading.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

// Runs the launch and a whole play-through on real content, found through an environment variable,
// so a missing picture, sound or table entry shows up here. SetUp points the file search at that
// content before either test calls launch, since launch reads through it. Each test then launches
// for itself and checks the player state, the log or the recorded audio calls.
class LaunchContentTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        const char* content = std::getenv("CHRONOTAP_RES");
        if (!content || !std::filesystem::exists(std::filesystem::path(content) /
                                                 ZuPlayerInfo::kLevelConfigFile)) {
            // The skip returns from SetUp at once, so the fixture keeps the state the base class
            // gave it and the test body does not run.
            GTEST_SKIP() << "no content (CHRONOTAP_RES)";
        }
        ct::SceneManager::destroyInstance();
        // The old pointer dangles once the instance is destroyed, so the fixture's manager is
        // fetched again.
        manager = ct::SceneManager::getInstance();
        ct::FileSearch* search = ct::FileSearch::getInstance();
        search->setResourceDirectory(content);
        search->setSearchPaths({});
    }
};

TEST_F(LaunchContentTest, LaunchesWithoutAContentErrorAndPreloadsEverySound) {
    // The capture must exist before the launch to see its messages; one warning is enough to fail.
    ct::test::LogCapture log;
    ASSERT_TRUE(services.launch());
    for (const auto& line : log.lines()) {
        EXPECT_LT(line.level, ct::LogLevel::Warning) << line.text;
    }
    ct::AudioEngine* engine = ct::AudioEngine::getInstance();
    for (const std::string& file : PreLoading::effectFiles()) {
        EXPECT_TRUE(engine->isEffectLoaded(file)) << file;
    }
    // The counts must match exactly, so a track loaded twice fails as well.
    EXPECT_EQ(files("loadMusic").size(), PreLoading::musicFiles().size());
    EXPECT_GT(files("loadEffect").size(), PreLoading::effectFiles().size());  // and voices
}

TEST_F(LaunchContentTest, APlayThroughCanBeCompleted) {
    ASSERT_TRUE(services.launch());
    ZuPlayerInfo& player = *ZuPlayerInfo::getInstance();
    ASSERT_GT(player.unfinishedLevelCount(), 0);
    EXPECT_FALSE(player.isUnlock("20XX"));

    // Play one stage at a time of any level that is open, until nothing is left.
    for (int round = 0; round < 100 && !player.getIsAllTaskDone(); ++round) {
        // Each round finishes one stage and then breaks, so the next round asks again which levels
        // are open. The cap of 100 rounds turns a level that can never open into a failed
        // expectation instead of an endless loop.
        for (const auto& [name, info] : player.getLevelInfos()) {
            if (name != ZuPlayerInfo::kPresentLevelName && !info->isLevelDone() &&
                player.isUnlock(name)) {
                info->diveInto();
                info->setCurPoint(info->getMaxPointInCurrentStage());
                info->changeToNextStage();
                player.updataGirlStatus();
                break;
            }
        }
    }
    EXPECT_TRUE(player.getIsAllTaskDone());
    EXPECT_EQ(player.uncheckLevelCount(), 0);
    ct::ValueMap girl;
    loadConfig(girl, PreLoading::kGirlConfigFile);
    for (int type = PersonalityTypeSound; type <= PersonalityTypeFaces; ++type) {
        EXPECT_EQ(player.getPersonalityValue(static_cast<PersonalityType>(type)), 2) << type;
    }
    EXPECT_TRUE(store().getBoolForKey("status_2_2_2"));
    EXPECT_TRUE(girl.contains(getEconomyString(2)));

    player.startNewTurn();
    EXPECT_EQ(player.getTurn(), 1);
    EXPECT_FALSE(player.getIsAllTaskDone());
}

}  // namespace
}  // namespace game::test
