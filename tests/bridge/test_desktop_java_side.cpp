// The desktop's Java side driven through the game's bridge: overlays open, take the touches on
// them and report back through CallFun and AddItem, as a phone's Java side would.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GoogleAD_CXX.h"
#include "JniBriage.h"
#include "JniTestC.h"
#include "Message_CXX.h"
#include "VideoAD_CXX.h"
#include "WeiboShare.h"
#include "ZuPlayerInfo.h"
#include "engine/backend/desktop/desktop_java_side.h"
#include "engine/backend/headless/recording_native_alert_presenter.h"
#include "engine/platform/native_alert.h"
#include "engine/storage/key_value_store.h"
#include "support/engine_fixture.h"
#include "valid_fun.h"

namespace {

using ct::DesktopJavaSide;
using Kind = DesktopJavaSide::OverlayKind;

// The lookup backend, the player info, the store and valid_fun are all global, so each test starts
// by setting them up afresh and ends by taking them down.
class DesktopJavaSideTest : public ct::test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        valid_fun = nullptr;
        // Opened before the player info is touched, and closed in TearDown only after that object
        // is destroyed. A failed assertion here leaves SetUp early, so the Java side is never
        // installed.
        ASSERT_EQ(ct::KeyValueStore::open(":memory:"), ct::KeyValueStore::OpenResult::Opened);
        ZuPlayerInfo::getInstance()->setPills(0);
        java.install();
        // Stands in for the game's advert touch counter, which sees touches first.
        gameListener = ct::TouchListener::create();
        // Counts the touch without claiming it, so whatever comes after this listener is still
        // offered the same touch.
        gameListener->onTouchBegan = [this](ct::Touch*, ct::Event*) {
            ++gameTouches;
            return false;
        };
        manager->getEventDispatcher()->addEventListenerWithFixedPriority(gameListener.get(), -1);
    }
    void TearDown() override {
        // Cleared first, while the java member is still alive, so that no later bridge call can
        // reach it once the fixture is destroyed.
        ct::StaticMethodLookup::setBackend(nullptr);
        ZuPlayerInfo::destroyInstance();
        ct::KeyValueStore::close();
        valid_fun = nullptr;
        EngineTest::TearDown();
    }

    int pills() { return ZuPlayerInfo::getInstance()->getPills(); }
    void press(std::string_view label) {
        // Empty when no button with that label can be pressed. The assertion then leaves only this
        // helper, and the calling test carries on with its failure recorded.
        const std::optional<ct::Rect> box = java.getButtonRect(label);
        ASSERT_TRUE(box) << "no button " << label;
        // Taps the middle of the button through the normal touch path, so overlays and the game's
        // listener compete for it as for a real touch.
        tapAt(ct::Vec2(box->getMidX(), box->getMidY()));
    }
    std::vector<Kind> kinds() const {
        // Oldest first, so the overlay on top is the last entry.
        std::vector<Kind> open;
        for (const auto& overlay : java.getOverlays()) {
            open.push_back(overlay.kind);
        }
        return open;
    }

    DesktopJavaSide java{std::string(JniBriage::kClassName)};
    ct::RefPtr<ct::TouchListener> gameListener;
    int gameTouches = 0;
    ct::test::LogCapture log;
};

TEST_F(DesktopJavaSideTest, AOneButtonBoxConfirmsThroughItsButtonOnly) {
    std::vector<int> results;
    Message_CXX::showMessageBox("Stage clear", "Well done", "Confirm",
                                [&](int value) { results.push_back(value); });
    ASSERT_EQ(java.getOverlays().size(), 1u);
    const DesktopJavaSide::OverlayInfo box = java.getOverlays()[0];
    EXPECT_EQ(box.kind, Kind::MessageBox);
    EXPECT_EQ(box.title, "Stage clear");
    EXPECT_EQ(box.message, "Well done");
    EXPECT_EQ(box.buttons, std::vector<std::string>{"Confirm"});
    EXPECT_EQ(java.getRootNode()->getParent(), manager->getRunningScene());

    tapAt(ct::Vec2(5, 5));
    advance(0.1);
    EXPECT_EQ(java.getOverlays().size(), 1u) << "a tap beside the button changes nothing";
    EXPECT_EQ(gameTouches, 0) << "the open box takes every touch";
    EXPECT_TRUE(results.empty());

    press("Confirm");
    EXPECT_TRUE(java.getOverlays().empty());
    // The box closes with the press itself, but its answer is checked only after time has
    // advanced, which lets the frame loop deliver it.
    advance(0.1);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(java.getRootNode()->getParent(), nullptr) << "nothing left to show";
    tapAt(ct::Vec2(5, 5));
    EXPECT_EQ(gameTouches, 1) << "touches reach the game again";
}

TEST_F(DesktopJavaSideTest, TheNegativeButtonOnlyClosesATwoButtonBox) {
    int results = 0;
    // The counter runs across both rounds: Cancel leaves it at 0 and Confirm raises it to 1, which
    // gives the final count.
    for (const char* label : {"Cancel", "Confirm"}) {
        Message_CXX::showMessageBox("2015", "Travel?", "Cancel", "Confirm",
                                    [&](int) { ++results; });
        EXPECT_EQ(java.getOverlays().at(0).buttons,
                  (std::vector<std::string>{"Cancel", "Confirm"}));
        press(label);
        advance(0.1);
        EXPECT_TRUE(java.getOverlays().empty());
    }
    EXPECT_EQ(results, 1);
}

TEST_F(DesktopJavaSideTest, TheNewestBoxIsOnTopAndAnsweredFirst) {
    std::vector<std::string> results;
    // The two boxes carry different labels, so looking up "OK" tells whether the covered box can
    // be reached.
    Message_CXX::showMessageBox("first", "", "OK", [&](int) { results.push_back("first"); });
    Message_CXX::showMessageBox("second", "", "Yes", [&](int) { results.push_back("second"); });
    EXPECT_FALSE(java.getButtonRect("OK")) << "only the top box is answered";
    press("Yes");
    ASSERT_EQ(java.getOverlays().size(), 1u);
    EXPECT_EQ(java.getOverlays()[0].title, "first");
    press("OK");
    advance(0.1);
    // The older box's confirmation goes to the latest callback, as on a phone.
    EXPECT_EQ(results, (std::vector<std::string>{"second", "second"}));
}

TEST_F(DesktopJavaSideTest, TheBannerTakesOnlyTheTouchesOnIt) {
    GoogleAD_CXX::showBannerAd(true);
    // Showing it twice still needs only one hide: the single call with false further down removes
    // it.
    GoogleAD_CXX::showBannerAd(true);
    EXPECT_TRUE(java.isBannerShown());
    EXPECT_TRUE(java.getOverlays().empty());
    // Kept in a local because the same spot is tapped again once the banner is hidden, when that
    // tap has to raise the count from 1 to 2.
    const ct::Rect strip = java.getBannerRect();
    EXPECT_EQ(strip.size.height, DesktopJavaSide::kBannerHeight);
    tapAt(ct::Vec2(320, strip.getMidY()));
    EXPECT_EQ(gameTouches, 0);
    tapAt(ct::Vec2(320, strip.getMaxY() + 50));
    EXPECT_EQ(gameTouches, 1);

    GoogleAD_CXX::showBannerAd(false);
    EXPECT_FALSE(java.isBannerShown());
    tapAt(ct::Vec2(320, strip.getMidY()));
    EXPECT_EQ(gameTouches, 2);
    EXPECT_FALSE(log.contains("\"ga\"")) << "the Java side answers; no engine alert";
}

TEST_F(DesktopJavaSideTest, AWatchedVideoEarnsOnePill) {
    VideoAD_CXX::show();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::VideoAd});
    // Stops 0.2 seconds short of the full length. The next 0.3 seconds end 0.1 past it, so the
    // pill has to arrive in between, before Close is pressed.
    advance(DesktopJavaSide::kVideoSeconds - 0.2);
    EXPECT_EQ(pills(), 0);
    advance(0.3);
    EXPECT_EQ(pills(), 1);
    advance(5);
    EXPECT_EQ(pills(), 1) << "once per video";
    press("Close");
    EXPECT_TRUE(java.getOverlays().empty());
}

TEST_F(DesktopJavaSideTest, AVideoClosedEarlyEarnsNothing) {
    VideoAD_CXX::show();
    // Has to stay below kVideoSeconds, or the video would count as watched.
    advance(1);
    press("Close");
    // Time goes on after the close to show that no reward is still pending.
    advance(5);
    EXPECT_EQ(pills(), 0);
}

TEST_F(DesktopJavaSideTest, ASharedPanelEarnsOnePillACancelledOneNothing) {
    WeiboShare::showPanel();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::SharePanel});
    press("Cancel");
    // Time advances before the check, so a pill granted late by the cancelled panel would show up
    // here.
    advance(0.1);
    EXPECT_EQ(pills(), 0);
    WeiboShare::showPanel();
    press("Share");
    advance(0.1);
    EXPECT_EQ(pills(), 1);
    EXPECT_TRUE(java.getOverlays().empty());
}

TEST_F(DesktopJavaSideTest, TheFullScreenAdvertClosesWithItsButton) {
    GoogleAD_CXX::showAD();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::Interstitial});
    tapAt(ct::Vec2(320, 700));
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::Interstitial});
    press("Close");
    EXPECT_TRUE(java.getOverlays().empty());
    // Covers both taps: the one beside the button and the one on Close are kept from the game.
    EXPECT_EQ(gameTouches, 0);
}

TEST_F(DesktopJavaSideTest, OverlaysFollowTheSceneShown) {
    int results = 0;
    Message_CXX::showMessageBox("t", "", "Confirm", [&](int) { ++results; });
    ct::Scene* next = ct::Scene::create();
    manager->replaceScene(next);
    // A replaced scene takes over in a later frame, not inside the call, so frames have to run
    // before the parent is checked.
    frames(2);
    EXPECT_EQ(java.getRootNode()->getParent(), next);

    GoogleAD_CXX::showBannerAd(true);
    ct::Scene* last = ct::Scene::create();
    // A two-second fade swaps scenes at its midpoint. The two frames stay in the first half, 1.2
    // seconds more pass the one-second mark, and the last 1.0 ends the transition.
    manager->replaceScene(ct::TransitionFade::create(2.0, last));
    frames(2);
    EXPECT_EQ(java.getRootNode()->getParent(), next) << "drawn with the outgoing scene";
    advance(1.2);
    EXPECT_EQ(java.getRootNode()->getParent(), last) << "then with the incoming one";
    advance(1.0);
    EXPECT_EQ(manager->getRunningScene(), last);
    EXPECT_EQ(java.getRootNode()->getParent(), last);
    // The box opened two scenes ago still takes its press and confirms once.
    press("Confirm");
    advance(0.1);
    EXPECT_EQ(results, 1);
}

TEST_F(DesktopJavaSideTest, NativeAlertsShowAsOverlaysWhileAsked) {
    int confirmed = 0;
    Message_CXX::showMessageBox("box", "", "Confirm", [&](int) { ++confirmed; });
    java.setPresentsNativeAlerts(true);
    // The message comes first and the title second, so "Use Clock" is the title checked below.
    ct::showNativeAlert("Success", "Use Clock");
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::MessageBox, Kind::NativeAlert}));
    EXPECT_EQ(java.getOverlays()[1].title, "Use Clock");
    EXPECT_EQ(java.getOverlays()[1].message, "Success");
    // The alert lies on top of the message box, so it is answered first and the box stays open
    // with its callback unused.
    press("OK");
    advance(0.1);
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::MessageBox});
    EXPECT_EQ(confirmed, 0) << "an alert confirms nothing";
    press("Confirm");

    java.setPresentsNativeAlerts(false);
    // Created once the overlays have stopped presenting alerts, so the next one lands in its list
    // and opens no overlay.
    ct::RecordingNativeAlertPresenter alerts;
    ct::showNativeAlert("m", "t");
    EXPECT_TRUE(java.getOverlays().empty());
    EXPECT_EQ(alerts.getAlerts().size(), 1u);
}

TEST_F(DesktopJavaSideTest, MeasurementsAreOne) {
    EXPECT_EQ(JniTestC::getScale(), 1.0f);
    EXPECT_EQ(JniTestC::getDisplayMetrics(), 1.0f);
}

TEST_F(DesktopJavaSideTest, ADestroyedJavaSideLeavesNothingBehind) {
    {
        DesktopJavaSide other{std::string(JniBriage::kClassName)};
        // Takes the place of the fixture's own Java side as the lookup backend. The scope then
        // ends with a box and a banner still open.
        other.install();
        Message_CXX::showMessageBox("t", "", "Confirm", [](int) {});
        GoogleAD_CXX::showBannerAd(true);
        EXPECT_EQ(other.getRootNode()->getParent(), manager->getRunningScene());
    }
    // The backend is left empty and does not fall back to the fixture's instance.
    EXPECT_EQ(ct::StaticMethodLookup::getBackend(), nullptr);
    tapAt(ct::Vec2(320, 50));
    EXPECT_EQ(gameTouches, 1);
    // Runs further frames after the destruction, so anything still scheduled on the dead object
    // would be called here.
    advance(1);
}

}  // namespace
