// The desktop's Java side driven through the game's bridge: overlays open, take the touches on
// them and report back through CallFun and AddItem, as a phone's Java side would.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GoogleAD_CXX.h"
#include "JniBriage.h"
#include "JniTestC.h"
#include "Message_CXX.h"
#include "VideoAD_CXX.h"
#include "WeiboShare.h"
#include "ZuPlayerInfo.h"
#include "ct/headless/recording_native_alert_presenter.h"
#include "ct/platform/native_alert.h"
#include "ct/storage/key_value_store.h"
#include "desktop_java_side.h"
#include "support/engine_fixture.h"
#include "valid_fun.h"

namespace {

using chronotap::DesktopJavaSide;
using Kind = DesktopJavaSide::OverlayKind;
using Role = JniBriage::Role;

// Shared ground for the tests: `java` is installed as the Java side, pills start at 0, and
// `gameTouches` counts the touches that get past it. A test taps a point and reads that count to
// learn whether an overlay, the banner or the game received the touch.
class DesktopJavaSideTest : public ct::test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Declared outside the fixture, so a callback set by one test would still be there in the
        // next. Those callbacks capture locals of their test by reference, hence the reset here
        // and again in TearDown.
        valid_fun = nullptr;
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, so the
        // steps there have to cope with a setup that stopped here.
        ASSERT_EQ(ct::KeyValueStore::open(":memory:"), ct::KeyValueStore::OpenResult::Opened);
        // The pill tests compare absolute counts, 0 before the reward and 1 after it, so the start
        // value has to be known.
        ZuPlayerInfo::getInstance()->setPills(0);
        java.install();
        // Stands in for the game's advert touch counter, which sees touches first.
        gameListener = ct::TouchListener::create();
        // Returning false counts the touch without claiming it, so this listener gets no moved or
        // ended phase and the count rises by one for a tap.
        gameListener->onTouchBegan = [this](ct::Touch*, ct::Event*) {
            ++gameTouches;
            return false;
        };
        // Tests expect a count of 0 while an overlay is open, so the Java side has to take a touch
        // before even this fixed-priority listener hears of it.
        manager->getEventDispatcher()->addEventListenerWithFixedPriority(gameListener.get(), -1);
    }
    // The backend is detached first, so nothing later in the teardown can reach `java` through the
    // lookup. The player goes before the store closes and the engine goes last. `java` itself is a
    // member, so its destructor runs only after this method has returned.
    void TearDown() override {
        ct::StaticMethodLookup::setBackend(nullptr);
        ZuPlayerInfo::destroyInstance();
        ct::KeyValueStore::close();
        valid_fun = nullptr;
        EngineTest::TearDown();
    }

    int pills() { return ZuPlayerInfo::getInstance()->getPills(); }
    // Taps the centre of the button through the normal touch path instead of calling a handler. A
    // missing label fails the test before the empty optional is read, but the ASSERT leaves this
    // helper only: the calling test runs on.
    void press(std::string_view label) {
        const std::optional<ct::Rect> box = java.getButtonRect(label);
        ASSERT_TRUE(box) << "no button " << label;
        tapAt(ct::Vec2(box->getMidX(), box->getMidY()));
    }
    // Keeps the order of getOverlays(), oldest first: a box opened before an alert gives
    // MessageBox, then NativeAlert.
    std::vector<Kind> kinds() const {
        std::vector<Kind> open;
        for (const auto& overlay : java.getOverlays()) {
            open.push_back(overlay.kind);
        }
        return open;
    }

    DesktopJavaSide java;
    ct::RefPtr<ct::TouchListener> gameListener;
    int gameTouches = 0;
    ct::test::LogCapture log;
};

// What a method of each role does when the game calls it: its result, the banner or the overlay
// it shows, the button that answers the overlay (none: the time a video plays), and the native
// that answer calls back.
struct RoleBehaviour {
    Role role;
    // The one-button box is handed four strings like the two-button one but shows only the third
    // as a button. The text "unused" in the fourth place would turn up in `buttons` if that
    // changed.
    std::vector<ct::JavaValue> arguments = {};
    ct::JavaValue result = {};
    bool banner = false;
    std::optional<Kind> overlay = std::nullopt;
    std::vector<std::string> buttons = {};
    // Left empty beside an overlay, as for the rewarded video, it makes the test wait for the end
    // of the video instead of pressing a button.
    std::string answer = {};
    // Left empty, the test demands that no native is called at all, as for the banner and the
    // full-screen advert.
    std::optional<JniBriage::NativeMethod> native = std::nullopt;
};

// Returns a reference to one static vector. The caller compares an iterator from one call with
// end() from another, which is valid only because both calls give the same object.
const std::vector<RoleBehaviour>& roleBehaviours() {
    static const std::vector<RoleBehaviour> behaviours{
        {.role = Role::Measurement, .result = 1.0f},
        {.role = Role::Banner, .arguments = {true}, .banner = true},
        {.role = Role::Interstitial,
         .overlay = Kind::Interstitial,
         .buttons = {"Close"},
         .answer = "Close"},
        {.role = Role::OneButtonBox,
         .arguments = {"Stage clear", "Well done", "Fine", "unused"},
         .overlay = Kind::MessageBox,
         .buttons = {"Fine"},
         .answer = "Fine",
         .native = JniBriage::kConfirmNative},
        {.role = Role::TwoButtonBox,
         .arguments = {"2015", "Travel?", "No", "Yes"},
         .overlay = Kind::MessageBox,
         .buttons = {"No", "Yes"},
         .answer = "Yes",
         .native = JniBriage::kConfirmNative},
        {.role = Role::RewardedVideo,
         .overlay = Kind::VideoAd,
         .buttons = {"Close"},
         .native = JniBriage::kRewardNative},
        {.role = Role::Share,
         .overlay = Kind::SharePanel,
         .buttons = {"Cancel", "Share"},
         .answer = "Share",
         .native = JniBriage::kRewardNative},
    };
    return behaviours;
}

// The bridge's table is the whole contract: each of its methods, found by its name and signature
// there, does what its role asks, and calls back only natives of the table.
TEST_F(DesktopJavaSideTest, EveryMethodOfTheBridgeTableBehavesAsItsRole) {
    std::vector<std::string> natives;
    ct::StaticMethodLookup::setNativeCallObserver(
        [&](std::string_view className, std::string_view methodName) {
            // Joined as class.method, so that one comparison with `expected` checks the class, the
            // name, the order and the number of calls.
            natives.push_back(std::string(className) + "." + std::string(methodName));
        });
    for (const JniBriage::Method& method : JniBriage::kStaticMethods) {
        SCOPED_TRACE(std::string(method.name));
        // Looked up by role, not by name, so table methods that share a role share one row. A
        // method with a new role finds no row and stops at the ASSERT below.
        const auto behaviour =
            std::ranges::find(roleBehaviours(), method.role, &RoleBehaviour::role);
        ASSERT_NE(behaviour, roleBehaviours().end()) << "no desktop behaviour for this role";
        natives.clear();
        // A new side for each method takes the place of the fixture's `java`. It is destroyed at
        // the end of the round, so no banner or overlay carries over to the next method.
        DesktopJavaSide side;
        side.install();

        std::optional<ct::StaticMethod> found =
            ct::StaticMethodLookup::find(JniBriage::kClassName, method.name, method.signature);
        ASSERT_TRUE(found) << "the desktop side does not answer it";
        // Roles without a `result` in their row compare against a default JavaValue, so a value
        // returned by mistake fails as well.
        EXPECT_EQ(found->call(behaviour->arguments), behaviour->result);
        EXPECT_EQ(side.isBannerShown(), behaviour->banner);
        const std::vector<DesktopJavaSide::OverlayInfo> overlays = side.getOverlays();
        // Has to be an ASSERT, because overlays[0] is read below. For a role without an overlay
        // the expected count is 0, which also catches a panel opened by mistake.
        ASSERT_EQ(overlays.size(), behaviour->overlay ? 1u : 0u);
        if (behaviour->overlay) {
            EXPECT_EQ(overlays[0].kind, *behaviour->overlay);
            EXPECT_EQ(overlays[0].buttons, behaviour->buttons);
            if (behaviour->answer.empty()) {
                // Runs 0.1 s past the end of the video, when the reward is due. The panel stays
                // open until its Close button is pressed, so only the other branch checks that the
                // overlays are gone.
                advance(DesktopJavaSide::kVideoSeconds + 0.1);
            } else {
                const std::optional<ct::Rect> box = side.getButtonRect(behaviour->answer);
                ASSERT_TRUE(box);
                tapAt(ct::Vec2(box->getMidX(), box->getMidY()));
                EXPECT_TRUE(side.getOverlays().empty());
            }
        }
        // Answers may reach the native on a later frame. The wait lets them arrive, and gives a
        // wrong call the same chance to appear for roles that expect none.
        advance(0.1);
        std::vector<std::string> expected;
        if (behaviour->native) {
            expected.push_back(std::string(JniBriage::kClassName) + "." +
                               std::string(behaviour->native->name));
        }
        EXPECT_EQ(natives, expected);
    }
    // The observer refers to the local `natives`, so it is taken out before that vector goes away.
    ct::StaticMethodLookup::setNativeCallObserver(nullptr);
    EXPECT_FALSE(log.contains("is not registered")) << "a native outside the table was called";
}

// Nothing but the table is answered: not its methods under another class, another name or
// another signature, nor the natives, which are the module's.
TEST_F(DesktopJavaSideTest, NothingOutsideTheBridgeTableIsAnswered) {
    // Tests name and signature as a pair. The loop below uses it to pass over combinations that do
    // exist: a method listed once, as (Z)V, is refused under the other five signatures.
    const auto inTable = [](std::string_view name, std::string_view signature) {
        return std::ranges::any_of(JniBriage::kStaticMethods, [&](const JniBriage::Method& method) {
            return method.name == name && method.signature == signature;
        });
    };
    const auto answered = [](std::string_view className, std::string_view name,
                             std::string_view signature) {
        return ct::StaticMethodLookup::find(className, name, signature).has_value();
    };
    const std::vector<std::string_view> signatures{"()V",  "()F",  "()I",
                                                   "(Z)V", "(I)V", JniBriage::kStringsSignature};
    for (const JniBriage::Method& method : JniBriage::kStaticMethods) {
        SCOPED_TRACE(std::string(method.name));
        // The control case: the exact triple is found, so each refusal after it comes from the one
        // part that was changed.
        EXPECT_TRUE(answered(JniBriage::kClassName, method.name, method.signature));
        EXPECT_FALSE(answered("app/chronotap/Other", method.name, method.signature));
        EXPECT_FALSE(
            answered(JniBriage::kClassName, std::string(method.name) + "2", method.signature));
        for (std::string_view signature : signatures) {
            if (!inTable(method.name, signature)) {
                EXPECT_FALSE(answered(JniBriage::kClassName, method.name, signature)) << signature;
            }
        }
    }
    for (const JniBriage::NativeMethod& native : JniBriage::kNativeMethods) {
        EXPECT_FALSE(answered(JniBriage::kClassName, native.name, native.signature)) << native.name;
    }
}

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
    // Callbacks arrive a little after a press, so an empty `results` means something only once
    // some time has passed.
    advance(0.1);
    EXPECT_EQ(java.getOverlays().size(), 1u) << "a tap beside the button changes nothing";
    EXPECT_EQ(gameTouches, 0) << "the open box takes every touch";
    EXPECT_TRUE(results.empty());

    press("Confirm");
    EXPECT_TRUE(java.getOverlays().empty());
    // The box closes with the tap itself, while the callback comes on a later frame. Without this
    // wait `results` would still be empty.
    advance(0.1);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(java.getRootNode()->getParent(), nullptr) << "nothing left to show";
    tapAt(ct::Vec2(5, 5));
    EXPECT_EQ(gameTouches, 1) << "touches reach the game again";
}

TEST_F(DesktopJavaSideTest, TheNegativeButtonOnlyClosesATwoButtonBox) {
    // One counter spans both rounds: Cancel adds 0 and Confirm adds 1, which gives the 1 checked
    // after the loop.
    int results = 0;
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
    Message_CXX::showMessageBox("first", "", "OK", [&](int) { results.push_back("first"); });
    Message_CXX::showMessageBox("second", "", "Yes", [&](int) { results.push_back("second"); });
    // "OK" belongs to the older box, which is still open underneath. getButtonRect() looks at the
    // top box alone, so the label is found again once "Yes" has closed the newer one.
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
    // Shown twice but hidden once below: requests are not counted, so a single false takes the
    // banner away.
    GoogleAD_CXX::showBannerAd(true);
    EXPECT_TRUE(java.isBannerShown());
    EXPECT_TRUE(java.getOverlays().empty());
    const ct::Rect strip = java.getBannerRect();
    EXPECT_EQ(strip.size.height, DesktopJavaSide::kBannerHeight);
    tapAt(ct::Vec2(320, strip.getMidY()));
    EXPECT_EQ(gameTouches, 0);
    tapAt(ct::Vec2(320, strip.getMaxY() + 50));
    EXPECT_EQ(gameTouches, 1);

    GoogleAD_CXX::showBannerAd(false);
    EXPECT_FALSE(java.isBannerShown());
    // The same point as the first tap, using the rectangle read while the banner was up. It was
    // taken then and reaches the game now, which raises the count from 1 to 2.
    tapAt(ct::Vec2(320, strip.getMidY()));
    EXPECT_EQ(gameTouches, 2);
    EXPECT_FALSE(log.contains("\"ga\"")) << "the Java side answers; no engine alert";
}

// A window or a page shows the banner in a strip of its own under the frame: nothing of it is
// over the game.
TEST_F(DesktopJavaSideTest, ABannerShownBesideTheFrameCoversNothingOfTheGame) {
    GoogleAD_CXX::showBannerAd(true);  // already up when the host takes it over
    std::vector<bool> told;
    // With the banner already up, setting the presenter hands it over at once, which is the first
    // true in `told`. A null node means that the banner was hidden.
    java.setBannerPresenter([&](ct::Node* banner) {
        told.push_back(banner != nullptr);
        if (banner != nullptr) {
            EXPECT_EQ(banner->getContentSize().height, DesktopJavaSide::kBannerHeight);
        }
    });
    EXPECT_EQ(java.getRootNode()->getChildByName("Banner"), nullptr) << "no strip in the frame";
    // Already shown, so the presenter is not told again. The false and true that follow bring
    // `told` to true, false, true: three entries for one handover and three calls.
    GoogleAD_CXX::showBannerAd(true);
    GoogleAD_CXX::showBannerAd(false);
    GoogleAD_CXX::showBannerAd(true);
    EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(java.isBannerShown());
    EXPECT_EQ(java.getBannerRect().size.height, 0);
    tapAt(ct::Vec2(320, DesktopJavaSide::kBannerHeight / 2));
    EXPECT_EQ(gameTouches, 1) << "the bottom of the frame is the game's";
}

TEST_F(DesktopJavaSideTest, AWatchedVideoEarnsOnePill) {
    VideoAD_CXX::show();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::VideoAd});
    // Stops 0.2 s before the end of the video, and the next 0.3 s crosses it by 0.1 s, so the pill
    // is tied to the full length from both sides.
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
    advance(1);
    press("Close");
    // Time goes on after the close: the reward belongs to the open panel, not to a countdown left
    // behind by it.
    advance(5);
    EXPECT_EQ(pills(), 0);
}

TEST_F(DesktopJavaSideTest, ASharedPanelEarnsOnePillACancelledOneNothing) {
    WeiboShare::showPanel();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::SharePanel});
    press("Cancel");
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
    // A tap in the middle of the advert neither closes it nor reaches the game; the final count of
    // 0 covers this tap and the one on Close.
    tapAt(ct::Vec2(320, 700));
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::Interstitial});
    press("Close");
    EXPECT_TRUE(java.getOverlays().empty());
    EXPECT_EQ(gameTouches, 0);
}

TEST_F(DesktopJavaSideTest, OverlaysFollowTheSceneShown) {
    int results = 0;
    Message_CXX::showMessageBox("t", "", "Confirm", [&](int) { ++results; });
    ct::Scene* next = ct::Scene::create();
    manager->replaceScene(next);
    frames(2);
    EXPECT_EQ(java.getRootNode()->getParent(), next);

    GoogleAD_CXX::showBannerAd(true);
    ct::Scene* last = ct::Scene::create();
    // The fade lasts 2.0 s and swaps the scenes halfway. After 2 frames the outgoing scene is
    // still drawn, 1.2 s later the incoming one is, and 1.0 s after that the fade is over.
    manager->replaceScene(ct::TransitionFade::create(2.0, last));
    frames(2);
    EXPECT_EQ(java.getRootNode()->getParent(), next) << "drawn with the outgoing scene";
    advance(1.2);
    EXPECT_EQ(java.getRootNode()->getParent(), last) << "then with the incoming one";
    advance(1.0);
    EXPECT_EQ(manager->getRunningScene(), last);
    EXPECT_EQ(java.getRootNode()->getParent(), last);
    // The box was opened two scenes ago, and its button and callback still work after the root
    // node has moved twice.
    press("Confirm");
    advance(0.1);
    EXPECT_EQ(results, 1);
}

TEST_F(DesktopJavaSideTest, NativeAlertsShowAsOverlaysWhileAsked) {
    int confirmed = 0;
    Message_CXX::showMessageBox("box", "", "Confirm", [&](int) { ++confirmed; });
    java.setPresentsNativeAlerts(true);
    // The message comes first and the title second, so "Use Clock" is the title the overlay shows
    // and "Success" its message.
    ct::showNativeAlert("Success", "Use Clock");
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::MessageBox, Kind::NativeAlert}));
    EXPECT_EQ(java.getOverlays()[1].title, "Use Clock");
    EXPECT_EQ(java.getOverlays()[1].message, "Success");
    press("OK");
    advance(0.1);
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::MessageBox});
    EXPECT_EQ(confirmed, 0) << "an alert confirms nothing";
    press("Confirm");

    java.setPresentsNativeAlerts(false);
    // Created only after the overlays stop taking alerts, so it is the presenter in place for the
    // next one. The empty overlay list below also shows that Confirm closed the box.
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
        DesktopJavaSide other;
        other.install();
        Message_CXX::showMessageBox("t", "", "Confirm", [](int) {});
        GoogleAD_CXX::showBannerAd(true);
        EXPECT_EQ(other.getRootNode()->getParent(), manager->getRunningScene());
    }
    // Installing `other` replaced the fixture's `java` as backend. Its destruction leaves no
    // backend at all and does not bring `java` back.
    EXPECT_EQ(ct::StaticMethodLookup::getBackend(), nullptr);
    tapAt(ct::Vec2(320, 50));
    EXPECT_EQ(gameTouches, 1);
    // Runs frames after the destruction, so that a scheduled call or a node still pointing at
    // `other` would come to light here.
    advance(1);
}

}  // namespace
