/*
 * Checks what a launch leaves in the scene manager, the file search, the key-value store and the
 * audio engine, and what background and foreground do to the frame loop. A test fills the
 * temporary folder or leaves it empty, launches through the game services and then reads those
 * singletons. The fixture first removes the scene and search paths that GameTest prepared, so what
 * is found later came from the launch or the test itself. A second launch needs restartProcess()
 * before it, which renews singletons but keeps the store and the files. The native start hook is
 * tested without the fixture.
 */
#include "AppDelegate.h"

#include "ContentHelpers.h"
#include "FrontLayer.h"
#include "NativeStart.h"
#include "PreLoading.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

class AppDelegateTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The launch starts from an engine without a scene, as a process does.
        ct::SceneManager::destroyInstance();
        // destroyInstance() leaves the inherited pointer dangling, so it has to be fetched again
        // before anything uses it.
        manager = ct::SceneManager::getInstance();
        // GameTest opened the services with "res" already in the list; emptying it lets a test see
        // that the launch adds the entry.
        ct::FileSearch::getInstance()->setSearchPaths({});
    }

    // Writes the smallest content a full launch reads: two levels, one personality, a speech chain
    // ending in one voice file, and the effect and music files that PreLoading lists.
    void writeContent() {
        writePlist("levelConfigration.plist",
                   {{"2012", levelEntry({10, 20})}, {"2015", levelEntry({10})}});
        writePlist("personalityConfigration.plist", {{"faces", names({"2012"})}});
        ct::ValueMap girl;
        // Three values for each of three parts give 3 * 3 * 3 = 27 status keys, all naming the
        // same plist and so the same single voice.
        for (int f = 0; f <= 2; ++f) {
            for (int b = 0; b <= 2; ++b) {
                for (int p = 0; p <= 2; ++p) {
                    girl[getStatusString(f, b, p)] = "girl_status.plist";
                }
            }
        }
        writePlist("girlconfig.plist", girl);
        writePlist("girl_status.plist", {{"speakcontent", "speech.plist"}});
        writePlist("speech.plist",
                   {{"Hi", ct::ValueMap{{"0", ct::ValueMap{{"sound", "voice_0.mp3"}}}}}});
        writeText("voice_0.mp3", "voice");
        // The audio files hold plain words instead of sound, which is enough for a backend that
        // records its calls.
        for (const std::string& file : PreLoading::effectFiles()) {
            writeText(file, "effect");
        }
        for (const std::string& file : PreLoading::musicFiles()) {
            writeText(file, "music");
        }
    }

    // As the runner launches: the delegate the start hook created.
    bool launch() { return services.launch(); }

    // What survives a process restart is the store and the content.
    void restartProcess() {
        // The player info goes too, so that the next launch has to rebuild it from the store,
        // which stays open here.
        ZuPlayerInfo::destroyInstance();
        ct::SceneManager::destroyInstance();
        manager = ct::SceneManager::getInstance();
        ct::FileSearch::getInstance()->setSearchPaths({});
        // Replaces the engine and points `audio` at the new backend, so calls recorded before the
        // restart are no longer visible.
        installAudio();
    }
};

TEST_F(AppDelegateTest, LaunchSetsUpTheGameAndRunsTheHomeScreen) {
    writeContent();
    // Both settings differ from what the launch is expected to choose, so the checks below fail if
    // it leaves them untouched.
    manager->setDisplayStats(true);
    manager->setAnimationInterval(0.5);
    ASSERT_TRUE(launch());

    ASSERT_NE(manager->getView(), nullptr);
    EXPECT_EQ(manager->getView()->getTitle(), "My Game");
    EXPECT_FALSE(manager->isDisplayStats());
    EXPECT_DOUBLE_EQ(manager->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(manager->getDesignResolutionSize(), ct::Size(640, 900));
    EXPECT_EQ(ct::FileSearch::getInstance()->getSearchPaths(), std::vector<std::string>{"res"});

    EXPECT_TRUE(ZuPlayerInfo::getInstance()->isShowComment());
    EXPECT_EQ(ZuPlayerInfo::getInstance()->getLevelInfos().size(), 2u);
    EXPECT_TRUE(ct::AudioEngine::getInstance()->isEffectLoaded("voice_0.mp3"));
    EXPECT_TRUE(ct::AudioEngine::getInstance()->isEffectLoaded("se_timemachine_before.mp3"));
    // The 27 statuses lead to one voice file, and a total of 12 shows that it is not loaded once
    // per status.
    EXPECT_EQ(files("loadEffect").size(), 12u);
    EXPECT_EQ(files("loadMusic").size(), 7u);
    // SetUp cleared the volumes sent when the backend was handed over, so these come from the
    // launch.
    EXPECT_FLOAT_EQ(lastVolume("setMusicVolume"), 0.7f);
    EXPECT_FLOAT_EQ(lastVolume("setEffectsVolume"), 1.0f);

    ct::Scene* first = manager->getRunningScene();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<FrontLayer*>(first->getChildren()[0]), nullptr);
    EXPECT_EQ(advance(1.0), 60u);
}

TEST_F(AppDelegateTest, FirstAndSecondLaunchWriteTheStore) {
    writeContent();
    ASSERT_TRUE(launch());
    EXPECT_TRUE(store().getBoolForKey("FiveSwitch"));
    EXPECT_TRUE(store().getBoolForKey("status_0_0_0"));
    EXPECT_TRUE(store().getBoolForKey("kIsFirstLoad"));
    // The fallback of -1 tells a missing key from a stored 0, which matters for the turn number on
    // the next line.
    EXPECT_EQ(store().getIntegerForKey("kKeyDefaultPills", -1), 1);
    EXPECT_EQ(store().getIntegerForKey("kKeyTurnNumber", -1), 0);

    // The last run cleared the flags and changed the progress.
    store().setBoolForKey("FiveSwitch", false);
    store().deleteKey("status_0_0_0");
    store().setIntegerForKey("kKeyDefaultPills", 0);
    store().setIntegerForKey("kKeyTurnNumber", 3);
    restartProcess();
    ASSERT_TRUE(launch());
    EXPECT_TRUE(store().getBoolForKey("FiveSwitch"));
    EXPECT_TRUE(store().getBoolForKey("status_0_0_0"));
    // A stored 0 must survive: the first launch's gift of one pill is not repeated when the key
    // already exists.
    EXPECT_EQ(ZuPlayerInfo::getInstance()->getPills(), 0);
    EXPECT_EQ(ZuPlayerInfo::getInstance()->getTurn(), 3);
    EXPECT_TRUE(ZuPlayerInfo::getInstance()->isShowComment());
}

TEST_F(AppDelegateTest, LaunchWithoutContentStillRuns) {
    // The capture has to exist before the launch, since the messages counted below are logged
    // during it.
    ct::test::LogCapture log;
    ASSERT_TRUE(launch());
    EXPECT_NE(manager->getRunningScene(), nullptr);
    EXPECT_TRUE(ZuPlayerInfo::getInstance()->getIsAllTaskDone());
    // One message for each of the 27 combinations of the three status parts.
    EXPECT_EQ(log.count("not found at girlconfig.plist"), 27);
}

TEST_F(AppDelegateTest, ExistingViewIsKeptAndSetsTheVisibleHeight) {
    // The width sets the scale and the height follows, rounded up: 1080 / 640 = 1.6875 and 1920 /
    // 1.6875 = 1137.8, so 1138; 960 / 1.125 = 853.3 gives 854.
    struct Case {
        float width, height;
        float scale, visibleHeight;
    };
    const Case cases[] = {
        {1080, 1920, 1.6875f, 1138},
        {720, 960, 1.125f, 854},
        {640, 900, 1.0f, 900},
        {1440, 2560, 2.25f, 1138},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        restartProcess();
        // The view must be in place before the launch, which creates its own only when there is
        // none; the restart above dropped the previous case's view.
        manager->setView(ct::View::create("runner", {c.width, c.height}));
        ASSERT_TRUE(launch());
        EXPECT_EQ(manager->getView()->getTitle(), "runner");
        EXPECT_FLOAT_EQ(manager->getScale(), c.scale);
        EXPECT_EQ(manager->getVisibleSize(), ct::Size(640, c.visibleHeight));
    }
}

TEST_F(AppDelegateTest, ResourceFolderGoesBehindExistingSearchPaths) {
    ct::FileSearch::getInstance()->setSearchPaths({"/opt/override"});
    ASSERT_TRUE(launch());
    EXPECT_EQ(ct::FileSearch::getInstance()->getSearchPaths(),
              (std::vector<std::string>{"/opt/override", "res"}));
}

TEST_F(AppDelegateTest, BackgroundStopsOnlyTheFrameLoop) {
    writeContent();
    ASSERT_TRUE(launch());
    ct::AudioEngine* engine = ct::AudioEngine::getInstance();
    engine->playBackgroundMusic("bgm_now1.mp3");
    const uint64_t before = manager->getTotalFrames();
    // A copy of the music starts so far, so that a restart of the track in the background would
    // show as an extra entry.
    const std::vector<std::string> music = files("playMusic");

    services.application().applicationDidEnterBackground();
    EXPECT_FALSE(manager->isAnimating());
    EXPECT_EQ(advance(1.0), 0u);
    EXPECT_EQ(manager->getTotalFrames(), before);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    EXPECT_EQ(files("playMusic"), music) << "the music is neither stopped nor started again";

    services.application().applicationWillEnterForeground();
    EXPECT_TRUE(manager->isAnimating());
    // Half a second at 60 frames per second; time spent in the background is not caught up with
    // extra frames.
    EXPECT_EQ(advance(0.5), 30u);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(engine->getBackgroundMusicVolume(), 0.7f);
    EXPECT_TRUE(audio->getCalls("stopMusic").empty());
    EXPECT_FLOAT_EQ(lastVolume("setMusicVolume"), 0.7f);
}

TEST(NativeStart, LogsItsNameAndCreatesOneDelegate) {
    ct::test::LogCapture log;
    chronotap_native_start(nullptr, nullptr);
    ct::ApplicationDelegate* first = getStartedApplication();
    EXPECT_NE(dynamic_cast<AppDelegate*>(first), nullptr);
    chronotap_native_start(nullptr, nullptr);
    // The second call logs again but keeps the delegate of the first, hence two log lines and one
    // object.
    EXPECT_EQ(getStartedApplication(), first);
    EXPECT_EQ(log.count("main: chronotap_native_start"), 2);
    EXPECT_EQ(log.lines()[0].level, ct::LogLevel::Debug);
}

}  // namespace
}  // namespace game::test
