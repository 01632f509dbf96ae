// The Java bridge seen from the game: what each call sends to the Java side, what happens when no
// Java side answers, and how confirmations and pill rewards come back through the frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameServices.h"
#include "GoogleAD_CXX.h"
#include "JniBriage.h"
#include "JniTestC.h"
#include "Message_CXX.h"
#include "Singleton.h"
#include "TopBar.h"
#include "VideoAD_CXX.h"
#include "WeiboShare.h"
#include "ZuPlayerInfo.h"
#include "ct/headless/recording_native_alert_presenter.h"
#include "ct/headless/recording_static_method_backend.h"
#include "ct/platform/native_alert.h"
#include "ct/platform/transition.h"
#include "ct/scene/scene.h"
#include "ct/storage/key_value_store.h"
#include "ct/ttf/ttf_fonts.h"
#include "ct/ui/image_view.h"
#include "ct/ui/text.h"
#include "support/engine_fixture.h"
#include "tests/game/screen_fixture.h"
#include "valid_fun.h"

namespace {

using ct::JavaValue;
using ct::RecordingStaticMethodBackend;

// A Java side with the whole contract, answering the measurements with `scale` and `metrics`.
class BridgeTest : public ct::test::EngineTest {
  protected:
    // The Java answers are in place before the services open, because the services are given this
    // Java side. The stored callback is a global and outlives a test, so it is emptied both here
    // and in TearDown.
    void SetUp() override {
        valid_fun = nullptr;
        for (const JniBriage::Method& method : JniBriage::kStaticMethods) {
            java.answer(JniBriage::kClassName, method.name, method.signature);
        }
        // Two different values, neither of them the 1 that callers get when nothing answers, so a
        // test can tell a real reply from the default and one method from the other.
        java.answer(JniBriage::kClassName, "getScale", "()F", 2.0f);
        java.answer(JniBriage::kClassName, "getDisplayMetrics", "()F", 3.0f);
        GameServices::Options options;
        options.fontMetrics = &ct::ttf::TtfFonts::instance();
        options.javaSide = &java;
        ASSERT_EQ(services.open(std::move(options)), ct::KeyValueStore::OpenResult::Opened);
        EngineTest::SetUp();
        player = ZuPlayerInfo::getInstance();
        player->setPills(0);
    }
    void TearDown() override {
        services.close();
        // A callback stored by a test refers to that test's local variables, which are gone by
        // now, so it must not stay behind for the next test.
        valid_fun = nullptr;
        EngineTest::TearDown();
    }

    std::vector<std::string> calls() const {
        std::vector<std::string> texts;
        for (const RecordingStaticMethodBackend::Call& call : java.getCalls()) {
            texts.push_back(call.toString());
        }
        return texts;
    }
    // Calls the registered native method as the Java side would when the player confirms. The
    // assertion fails if no such method can be called.
    void confirm() { ASSERT_TRUE(java.callNative(JniBriage::kClassName, "CallFun")); }
    void earnPill() { ASSERT_TRUE(java.callNative(JniBriage::kClassName, "AddItem")); }

    // Declared before the services, which hold its address: members are destroyed in reverse
    // order, so it outlives them.
    RecordingStaticMethodBackend java;
    ct::RecordingNativeAlertPresenter alerts;
    GameServices services;
    ZuPlayerInfo* player = nullptr;
};

TEST_F(BridgeTest, EachOperationCallsItsJavaMethodWithItsArgumentsInOrder) {
    GoogleAD_CXX::showBannerAd(true);
    GoogleAD_CXX::showBannerAd(false);
    GoogleAD_CXX::showAD();
    VideoAD_CXX::show();
    WeiboShare::showPanel();
    // A box with one button sends its label twice, as both button arguments of messageBoxC; a box
    // with two buttons goes to messageBoxCC instead.
    Message_CXX::showMessageBox("Stage clear", "", "Confirm", [](int) {});
    Message_CXX::showMessageBox("2015", "Travel?", "Cancel", "Confirm", [](int) {});
    EXPECT_EQ(JniTestC::getScale(), 2.0f);
    EXPECT_EQ(JniTestC::getDisplayMetrics(), 3.0f);

    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "showAdBanner(true)",
                           "showAdBanner(false)",
                           "showInterstitial()",
                           "showUnityAds()",
                           "shareToWeixin()",
                           R"(messageBoxC("Stage clear", "", "Confirm", "Confirm"))",
                           R"(messageBoxCC("2015", "Travel?", "Cancel", "Confirm"))",
                           "getScale()",
                           "getDisplayMetrics()",
                       }));
    for (const RecordingStaticMethodBackend::Call& call : java.getCalls()) {
        EXPECT_EQ(call.className, JniBriage::kClassName);
    }
    // The engine's own alert is a fallback, so it must stay unused while the Java side answers.
    EXPECT_TRUE(alerts.getAlerts().empty());
}

TEST_F(BridgeTest, TextsReachJavaUnchanged) {
    const std::string title = "時間旅行 ⏰ Zeitreise 😀";
    const std::string message = "Путешествие \"во\" времени\\n";
    Message_CXX::showMessageBox(title, message, "确认", [](int) {});
    ASSERT_EQ(java.getCalls().size(), 1u);
    // Compares the raw arguments, not their printed form, so that quoting added for display cannot
    // hide a change. The message holds quotes and a backslash followed by n, which must stay two
    // characters.
    EXPECT_EQ(java.getCalls()[0].arguments,
              (std::vector<JavaValue>{title, message, "确认", "确认"}));
}

// No Java side at all, and a Java side without the bridge class, look the same to the game.
class NoJavaSideTest : public BridgeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoJavaSideTest, CallsReturnAtOnceWithDefaultsAndTheBannerShowsTheEngineAlert) {
    // SetUp has already installed the Java side. One case takes the whole backend away; the other
    // keeps it but empties it of answers.
    if (GetParam()) {
        ct::StaticMethodLookup::setBackend(nullptr);
    } else {
        java.forgetAll();
    }
    int results = 0;
    GoogleAD_CXX::showAD();
    VideoAD_CXX::show();
    WeiboShare::showPanel();
    Message_CXX::showMessageBox("t", "m", "Confirm", [&](int) { ++results; });
    Message_CXX::showMessageBox("t", "m", "Cancel", "Confirm", [&](int) { ++results; });
    EXPECT_EQ(JniTestC::getScale(), 1.0f);
    EXPECT_EQ(JniTestC::getDisplayMetrics(), 1.0f);
    // Checked before the banner calls, so the two alerts expected further down can come only from
    // them.
    EXPECT_TRUE(alerts.getAlerts().empty());

    GoogleAD_CXX::showBannerAd(true);
    GoogleAD_CXX::showBannerAd(false);
    EXPECT_EQ(alerts.getAlerts(), (std::vector<ct::NativeAlert>{{"ga", ""}, {"ga", ""}}));
    // Gives a callback that was wrongly queued a full second of frames to arrive before the count
    // is checked.
    advance(1);
    EXPECT_EQ(results, 0);
    // A call that finds no method leaves no record, so the list stays empty in both cases.
    EXPECT_TRUE(java.getCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Bridge, NoJavaSideTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "NoBackend" : "NoBridgeClass";
                         });

TEST_F(BridgeTest, MissingMethodsFallBackOneByOne) {
    java.forget(JniBriage::kClassName, "getScale", "()F");
    java.forget(JniBriage::kClassName, "showAdBanner", "(Z)V");
    // A method with another signature is not the contract's method.
    java.answer(JniBriage::kClassName, "showAdBanner", "(I)V");
    // The lookup goes by name and signature for each method on its own: the scale falls back to 1
    // while the display metrics still come from Java. The banner taking an int does not match the
    // boolean one, so the alert appears.
    EXPECT_EQ(JniTestC::getScale(), 1.0f);
    EXPECT_EQ(JniTestC::getDisplayMetrics(), 3.0f);
    GoogleAD_CXX::showBannerAd(true);
    EXPECT_EQ(alerts.getAlerts(), (std::vector<ct::NativeAlert>{{"ga", ""}}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"getDisplayMetrics()"}));
}

TEST_F(BridgeTest, AConfirmationDeliversOneFromTheFrameLoopAfterTheDelay) {
    // Frames of 4 ms are fine enough to see the delay. At the usual sixtieth of a second, one
    // frame would already cover it.
    manager->setAnimationInterval(0.004);
    std::vector<int> results;
    Message_CXX::showMessageBox("t", "", "Confirm", [&](int value) { results.push_back(value); });
    advance(1);
    EXPECT_TRUE(results.empty()) << "nothing before the player confirms";

    confirm();
    EXPECT_TRUE(results.empty()) << "never inside CallFun itself";
    // Nothing has arrived after 8 ms and the callback has run by 12 ms, so the delay ends between
    // the second and the third frame.
    frames(2);  // 0.008 s
    EXPECT_TRUE(results.empty());
    frames(1);  // 0.012 s
    EXPECT_EQ(results, std::vector<int>{1});
    // A further second shows that one confirmation runs the callback just once.
    advance(1);
    EXPECT_EQ(results, std::vector<int>{1});
}

TEST_F(BridgeTest, ConfirmationsGoToTheLatestBoxAndRepeat) {
    std::vector<std::string> results;
    Message_CXX::showMessageBox("old", "", "Confirm", [&](int) { results.push_back("old"); });
    // There is one stored callback, and opening a box replaces it, so the first box can no longer
    // be answered.
    Message_CXX::showMessageBox("new", "", "Cancel", "Confirm", [&](int value) {
        results.push_back("new " + std::to_string(value));
    });
    confirm();
    // Two confirmations before the next frame are not merged: each one delivers its own 1.
    confirm();
    advance(0.1);
    EXPECT_EQ(results, (std::vector<std::string>{"new 1", "new 1"}));
    confirm();
    advance(0.1);
    EXPECT_EQ(results.size(), 3u) << "the wrapper stays stored after delivery";
}

TEST_F(BridgeTest, ConfirmationBeforeAnyBoxDoesNothing) {
    // SetUp emptied the stored callback, so the delayed delivery finds nothing to run and must
    // cope with that.
    confirm();
    advance(0.1);
    EXPECT_FALSE(valid_fun);
}

TEST_F(BridgeTest, ACallbackMayOpenTheNextBox) {
    std::vector<std::string> results;
    Message_CXX::showMessageBox("first", "", "Confirm", [&](int) {
        results.push_back("first");
        // Replaces the stored callback while the first one is still running. The running one has
        // to finish undisturbed, and the next confirmation goes to the second box.
        Message_CXX::showMessageBox("second", "", "Confirm",
                                    [&](int) { results.push_back("second"); });
    });
    confirm();
    advance(0.1);
    confirm();
    advance(0.1);
    EXPECT_EQ(results, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(java.getCalls("messageBoxC").size(), 2u);
}

TEST_F(BridgeTest, ExecuteCallbackPassesOneWhateverTheWrapperIs) {
    std::vector<int> values;
    // Stores and runs the function directly, without a box or a confirmation, so no frame has to
    // pass before the check.
    setJniCallFunc([&](int value) { values.push_back(value); });
    executeCallback();
    EXPECT_EQ(values, std::vector<int>{1}) << "a stored function runs at once with 1";
}

TEST_F(BridgeTest, ThreePillRewardsInOneFrameAddThreePills) {
    player->setPills(2);
    earnPill();
    earnPill();
    earnPill();
    EXPECT_EQ(player->getPills(), 2) << "the reward waits for the frame loop";
    advance(0.1);
    // 2 + 3 = 5: each reward is counted, although they all arrive before the same frame.
    EXPECT_EQ(player->getPills(), 5);
    // The new count also reaches the store, not just the player object.
    EXPECT_EQ(ct::KeyValueStore::getInstance()->getIntegerForKey("kKeyDefaultPills"), 5);
}

TEST_F(BridgeTest, APillRewardWithoutTopBarStillAddsThePill) {
    earnPill();
    // No bar is created in this fixture, so the reward must be added without one to update.
    advance(0.1);
    EXPECT_EQ(player->getPills(), 1);
}

// An earned pill is the player's even when the screen it arrived on goes before the delay ends:
// a plain replacement, or the end of a fade that was running.
TEST_F(BridgeTest, APillRewardSurvivesTheSceneItArrivedOn) {
    manager->setAnimationInterval(0.004);
    manager->replaceScene(ct::TransitionFade::create(0.1, ct::Scene::create()));
    // 24 frames of 4 ms leave the 0.1 s fade running with one frame to go, so the reward is earned
    // on a scene that is about to end.
    frames(24);  // 0.096 s of the fade
    ASSERT_NE(dynamic_cast<ct::TransitionFade*>(manager->getRunningScene()), nullptr);
    earnPill();
    // Five more frames bring the total to 0.116 s: the fade is over and the scene it led to is
    // running, yet the pill has been added.
    frames(5);
    ASSERT_EQ(dynamic_cast<ct::TransitionFade*>(manager->getRunningScene()), nullptr);
    EXPECT_EQ(player->getPills(), 1) << "earned during the last frames of a fade";

    earnPill();
    // The replacement is asked for right after the reward, before a frame could deliver it, so the
    // delivery must not depend on the old scene.
    manager->replaceScene(ct::Scene::create());
    advance(0.1);
    EXPECT_EQ(player->getPills(), 2) << "earned right before a replacement";
}

TEST_F(BridgeTest, APillRewardWithoutRunningSceneIsGrantedAtOnce) {
    // Without a scene manager there is no frame loop to wait for, so the count is checked without
    // advancing.
    ct::SceneManager::destroyInstance();
    earnPill();
    EXPECT_EQ(player->getPills(), 1);
}

TEST_F(BridgeTest, VideoAndShareRewardsArriveWhenTheJavaSideReportsThem) {
    // Runs while the Java call is being made, so the reward comes back before show or showPanel
    // has returned. The two calls add one pill each.
    java.setOnCall([this](const RecordingStaticMethodBackend::Call& call) {
        if (call.methodName == "showUnityAds" || call.methodName == "shareToWeixin") {
            earnPill();
        }
    });
    VideoAD_CXX::show();
    WeiboShare::showPanel();
    advance(0.1);
    EXPECT_EQ(player->getPills(), 2);
}

// Pill rewards on the game's own top bar, placed as the game scene places it.
class PillRewardTest : public game::test::ScreenTest {
  protected:
    void TearDown() override {
        // The holder keeps the last bar beyond its level, so it is dropped before the base fixture
        // takes the scene and the engine down.
        Singleton<TopBar>::destroyInstance();
        ScreenTest::TearDown();
    }
    TopBar* levelWithBar() {
        ct::Layer* level = ct::Layer::create();
        scene->addChild(level);
        TopBar* bar = TopBar::createWithUseCallBack(nullptr, nullptr, nullptr);
        level->addChild(bar, 3);
        // The bar is handed the current count here, so its badge starts from the player's pills
        // and not from a default.
        bar->setPills(ZuPlayerInfo::getInstance()->getPills());
        return bar;
    }
    void earnPill() { ASSERT_TRUE(java.callNative(JniBriage::kClassName, "AddItem")); }
};

TEST_F(PillRewardTest, ARewardDuringALevelUpdatesThatLevelsBadge) {
    ZuPlayerInfo::getInstance()->setPills(0);
    TopBar* bar = levelWithBar();
    // With no pills the badge is hidden. This is asserted first so that its appearance below can
    // be put down to the rewards.
    ASSERT_FALSE(bar->getPillBadge()->isVisible());
    earnPill();
    earnPill();
    EXPECT_FALSE(bar->getPillBadge()->isVisible()) << "the reward waits for the frame loop";
    advance(0.1);
    EXPECT_TRUE(bar->getPillBadge()->isVisible());
    EXPECT_EQ(bar->getPillCountText()->getString(), "2");
}

// The holder keeps the last bar after its level has gone; a reward earned on the next screen
// still counts and touches only that detached bar.
TEST_F(PillRewardTest, ARewardAfterTheLevelHasGoneStillCounts) {
    ZuPlayerInfo::getInstance()->setPills(1);
    // This extra reference keeps the bar alive for the checks after its scene has been replaced.
    const ct::RefPtr<TopBar> bar(levelWithBar());
    ct::Scene* home = ct::Scene::create();
    manager->replaceScene(home);
    // The fixture's pointer has to follow the replacement, or it would go on naming the scene that
    // was left.
    scene = home;
    // Lets the frame loop carry out the replacement, so the bar is off the running scene before
    // the reward is earned.
    advance(0.1);
    ASSERT_FALSE(bar->isRunning());
    earnPill();
    advance(0.1);
    // The player had one pill, so the reward makes two; the detached bar takes the new count as
    // well.
    EXPECT_EQ(ZuPlayerInfo::getInstance()->getPills(), 2);
    EXPECT_EQ(bar->getPillCountText()->getString(), "2");
}

}  // namespace
