// The home screen on the game's own content: what it shows in each state of the progress, the
// first launch's guide and what follows it, the rating request and its agree step, the album
// button, the touch counter for the full-screen advertisement, and the content faults it survives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ButtomBar.h"
#include "Comment.h"
#include "DataFileView.h"
#include "FrontLayer.h"
#include "GameConstants.h"
#include "Girl.h"
#include "GuideLayer.h"
#include "Introduce.h"
#include "LevelLayer.h"
#include "ZuPlayerInfo.h"
#include "ct/headless/recording_url_opener.h"
#include "ct/platform/open_url.h"
#include "ct/ui/button.h"
#include "ct/ui/image_view.h"
#include "tests/game/screen_fixture.h"
#include "tests/game/touch_probe.h"
#include "valid_fun.h"

namespace game::test {
namespace {

// The store is the input to each test here: laterLaunch() and the set...ForKey calls must come
// before enter(), because what the home screen shows is already settled when enter() returns. A
// test that calls only enter() is a first launch, with the guide.
class FrontLayerTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip raised in the base SetUp() returns from that function only, so without this check
        // the lines below would run on a fixture that was never fully set up.
        if (IsSkipped()) {
            return;
        }
        // Files a test writes into its own folder come before the game's.
        ct::FileSearch::getInstance()->setSearchPaths({res.string(), "res"});
        // A fixed seed gives each test the same drand48 sequence, whatever ran before it in the
        // process.
        srand48(2015);
    }
    void TearDown() override {
        // The callback is a global, so one set during a test would otherwise stay, with all it
        // captured, into the next test.
        valid_fun = nullptr;
        ScreenTest::TearDown();
    }

    // A later launch (the guide was seen), with 2012 at `stage` of its two stages.
    void laterLaunch(int stage) {
        store().setBoolForKey(FrontLayer::kNotFirstTimeKey, true);
        store().setIntegerForKey("2012StageSaveKey", stage);
    }
    FrontLayer* enter() {
        // The pointer does not own the screen; the scene keeps it alive. The lookups through home
        // need this call first.
        home = FrontLayer::create();
        scene->addChild(home);
        return home;
    }
    [[nodiscard]] int javaCallsOf(std::string_view method) const {
        int n = 0;
        for (const auto& call : java.getCalls()) {
            // The comparison counts as 1 or 0, so n rises by one for each call of that name,
            // whatever its arguments.
            n += call.methodName == method;
        }
        return n;
    }
    // Returns nullptr when no image has that file, which the state tests use as the sign that the
    // picture is absent.
    ct::ui::ImageView* ecoPicture() const {
        for (auto* image : childrenOf<ct::ui::ImageView>(home)) {
            if (image->getFile() == FrontLayer::kEcoPicture) {
                return image;
            }
        }
        return nullptr;
    }
    // A copy of one of the game's property lists with `change` applied, in the test's folder.
    void overridePlist(const std::string& name, const std::function<void(ct::ValueMap&)>& change) {
        // Reads from the game's folder directly and not through the search paths, so the change
        // starts from the game's own table even when the test's folder already holds a copy.
        ct::ValueMap table =
            ct::PropertyList::readFile((std::filesystem::path(content) / name).string());
        change(table);
        writePlist(name, table);
    }

    FrontLayer* home = nullptr;
    // Building a std::string from a null pointer is undefined, so an unset variable is turned into
    // an empty text first.
    std::string content = std::getenv("CHRONOTAP_RES") ? std::getenv("CHRONOTAP_RES") : "";
};

// One state of the progress and what the home screen must show for it. When firstLaunch is true
// the stage is never written to the store, so stage2012 has no effect in that row.
struct StateCase {
    const char* name;
    bool firstLaunch;
    int stage2012;  // of 2
    bool guide;
    bool eco;
    int bars;
    const char* music;  // of her economy value, which 2012 raises
    // GoogleTest finds this function by the argument's type and prints the case's name in a
    // failure instead of the raw bytes of the struct.
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class FrontLayerStates : public FrontLayerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(FrontLayerStates, ShowTheGuideOrTheEcoPictureWithItsSecondBarByTheProgress) {
    const StateCase& c = GetParam();
    if (!c.firstLaunch) {
        laterLaunch(c.stage2012);
    }
    // Capturing starts before enter(), so the messages logged while the screen is built are
    // checked too.
    ct::test::LogCapture log;
    enter();
    EXPECT_EQ(childrenOf<GuideLayer>(home).size(), c.guide ? 1u : 0u);
    EXPECT_EQ(ecoPicture() != nullptr, c.eco);
    if (c.eco) {
        EXPECT_TRUE(ecoPicture()->isTouchEnabled()) << "it blocks the first bar";
        EXPECT_FLOAT_EQ(ecoPicture()->getPositionY(), 170);
    }
    const auto bars = childrenOf<ButtomBar>(home);
    // Stops the test on a wrong count, since bars.back() below must not be called on an empty
    // list.
    ASSERT_EQ(bars.size(), static_cast<size_t>(c.bars));
    EXPECT_EQ(ButtomBar::getInstance(), bars.back()) << "the last bar answers";
    EXPECT_EQ(childrenOf<LevelLayer>(home).size(), static_cast<size_t>(c.bars));
    EXPECT_EQ(childrenOf<DataFileView>(home).size(), static_cast<size_t>(c.bars));
    EXPECT_EQ(home->getAlbum(), childrenOf<DataFileView>(home).back());
    EXPECT_FALSE(home->getAlbum()->isVisible());

    // The girl before her background; both 50 points up with the bridge's measurements at 1.
    const auto girls = childrenOf<Girl>(home);
    ASSERT_EQ(girls.size(), 1u);
    EXPECT_EQ(girls[0]->getPosition(), ct::Vec2(320, 425));
    ASSERT_FALSE(files("playMusic").empty());
    EXPECT_EQ(files("playMusic").front(), c.music);
    EXPECT_EQ(home->getHomeMusic(), c.music);

    // Without the guide the banner has been asked for exactly once by 0.6 s; under the guide it
    // has not been asked for at all.
    advance(0.6);
    EXPECT_EQ(javaCallsOf("showAdBanner"), c.guide ? 0 : 1) << "no banner under the guide";
    for (const auto& line : log.lines()) {
        EXPECT_LT(line.level, ct::LogLevel::Warning) << line.text;
    }
}

// The track follows the stage: 0, 1 and 2 give bgm_now1, bgm_now2 and bgm_now3. The second bar
// comes only with the eco picture. The lambda makes each name part of the test's name, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Progress, FrontLayerStates,
    ::testing::Values(StateCase{"FirstLaunch", true, 0, true, false, 1, "bgm_now1.mp3"},
                      StateCase{"Unfinished2012", false, 1, false, true, 2, "bgm_now2.mp3"},
                      StateCase{"Untouched2012", false, 0, false, true, 2, "bgm_now1.mp3"},
                      StateCase{"Finished2012", false, 2, false, false, 1, "bgm_now3.mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrontLayerTest, TheGuideEndsWithANewBarTheFlagTheIntroductionTheMusicAndTheBanner) {
    enter();
    EXPECT_FALSE(store().getBoolForKey(FrontLayer::kNotFirstTimeKey));
    // The two steps bracket the end of the guide: nothing has changed at 50.4 s and everything has
    // at 50.6 s. A change to the guide's length in its content moves both numbers.
    advance(50.4);
    EXPECT_FALSE(store().getBoolForKey(FrontLayer::kNotFirstTimeKey));
    EXPECT_TRUE(childrenOf<Introduce>(home).empty());
    // The home screen already played bgm_now1.mp3 when it was entered, so the file name alone
    // would not prove a new start; the longer list does.
    const size_t musicBefore = files("playMusic").size();
    advance(0.2);
    EXPECT_TRUE(store().getBoolForKey(FrontLayer::kNotFirstTimeKey));
    const auto panels = childrenOf<Introduce>(home);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_FLOAT_EQ(panels[0]->getPositionY(), 300);
    EXPECT_EQ(panels[0]->getLocalZOrder(), 4);
    EXPECT_EQ(childrenOf<ButtomBar>(home).size(), 2u) << "a bar above the guide";
    ASSERT_GT(files("playMusic").size(), musicBefore);
    EXPECT_EQ(files("playMusic").back(), "bgm_now1.mp3");
    EXPECT_EQ(javaCallsOf("showAdBanner"), 0);
    advance(0.5);
    EXPECT_EQ(javaCallsOf("showAdBanner"), 1);

    // The next home screen skips the guide.
    auto* next = FrontLayer::create();
    // This screen is never added to the scene, so the choice to leave out the guide is seen to be
    // made in create() itself.
    EXPECT_TRUE(childrenOf<GuideLayer>(next).empty());
}

TEST_F(FrontLayerTest, TheRatingRequestComesOnceWhenDueAndItsAgreeStepOpensTheStorePage) {
    laterLaunch(2);
    // Has to be set before enter(), which uses the request up: the flag reads false right after
    // it.
    ZuPlayerInfo::getInstance()->setShowComment(true);
    ct::RecordingURLOpener urls;
    enter();
    const auto panels = childrenOf<Comment>(home);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->getLocalZOrder(), 55);
    const ct::Size window = manager->getWinSize();
    EXPECT_EQ(panels[0]->getPosition(), ct::Vec2(window.width / 2, window.height / 2));
    EXPECT_FALSE(ZuPlayerInfo::getInstance()->isShowComment()) << "at most once until set again";
    EXPECT_TRUE(childrenOf<Comment>(FrontLayer::create()).empty());

    // Taken before the tap, so the reward is checked as a difference of 3 and does not depend on
    // the starting amount.
    const int pills = ZuPlayerInfo::getInstance()->getPills();
    ct::Node* confirm = nullptr;
    // The lambda calls itself, so it needs a named std::function captured by reference. It walks
    // the whole tree below the panel and does not stop at a match; with several nodes of that name
    // the last one visited would be kept.
    std::function<void(ct::Node*)> search = [&](ct::Node* node) {
        for (ct::Node* child : node->getChildren()) {
            if (child->getName() == "Button_Confirm") {
                confirm = child;
            }
            search(child);
        }
    };
    search(panels[0]);
    ASSERT_NE(confirm, nullptr);
    advance(0.5);
    tapAt(centreOf(confirm));
    advance(0.5);
    EXPECT_EQ(urls.getURLs(), std::vector<std::string>{kStorePageUrl});
    EXPECT_TRUE(store().getBoolForKey(FrontLayer::kHadCommenteKey));
    EXPECT_EQ(ZuPlayerInfo::getInstance()->getPills(), pills + 3);

    // Once agreed, never asked again.
    ZuPlayerInfo::getInstance()->setShowComment(true);
    EXPECT_TRUE(childrenOf<Comment>(FrontLayer::create()).empty());
}

TEST_F(FrontLayerTest, EveryHundredthEndedTouchShowsTheFullScreenAdvertisement) {
    laterLaunch(2);
    enter();
    advance(1.5);
    // The count is the process's: tap up to just before the next multiple of 100.
    while ((ZuPlayerInfo::getTouchCount() + 1) % FrontLayer::kAdTouchPeriod != 0) {
        // From a count of 37 this taps 62 times and stops at 99; from 99 it does not tap at all.
        // The loop ends only because an ended touch here raises the count.
        tapAt({20, 600});
    }
    // A cancelled touch is not counted.
    touch(ct::TouchPhase::Began, {20, 600});
    touch(ct::TouchPhase::Cancelled, {20, 600});
    // Also shows that none of the taps leading up to the multiple brought the advertisement.
    EXPECT_EQ(javaCallsOf("showInterstitial"), 0);
    tapAt({20, 600});
    EXPECT_EQ(javaCallsOf("showInterstitial"), 1);
}

TEST_F(FrontLayerTest, TheAlbumButtonOpensTheAlbumOnReleaseOnly) {
    laterLaunch(2);
    enter();
    advance(1.5);
    ct::ui::Button* button = home->getAlbumButton();
    ASSERT_NE(button, nullptr);
    const ct::Vec2 at = centreOf(button);
    // Pressed, then the finger slides off.
    touch(ct::TouchPhase::Began, at);
    touch(ct::TouchPhase::Moved, {at.x + 300, at.y - 300});
    touch(ct::TouchPhase::Ended, {at.x + 300, at.y - 300});
    EXPECT_FALSE(home->getAlbum()->isVisible());
    const auto pressed = files("playEffect");
    // Counts this one file instead of expecting an empty list, so other effects may play without
    // failing the test.
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "se_album.mp3"), 0);

    tapAt(at);
    DataFileView* album = home->getAlbum();
    EXPECT_TRUE(album->isVisible());
    const ct::Size window = manager->getWinSize();
    EXPECT_EQ(album->getPosition(), ct::Vec2(window.width / 2, window.height / 2));
    advance(0.2);
    // This screen (900 points) is too low for the whole page: it opens smaller.
    EXPECT_LT(album->getOpenScale(), 1.0f);
    // By 0.2 s the opening has come to rest at the reduced scale, not at 1.
    EXPECT_FLOAT_EQ(album->getScale(), album->getOpenScale());
    const auto effects = files("playEffect");
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "se_album.mp3"), 1);
}

TEST_F(FrontLayerTest, MissingHomeContentIsReportedAndTheScreenShowsWhatItCan) {
    laterLaunch(2);
    // A bar layout without its album button, and no home for the girl's economy.
    writeText(FrontLayer::kBarFile,
              R"({"version": 1, "root": {"type": "Node", "name": "Root", "size": [640, 200]}})");
    overridePlist("girlconfig.plist", [](ct::ValueMap& config) {
        // The stage set above needs only economy_2; with all three gone, no other economy value
        // could supply a track either.
        for (const char* key : {"economy_0", "economy_1", "economy_2"}) {
            config.erase(key);
        }
    });
    ct::test::LogCapture log;
    enter();
    EXPECT_TRUE(log.contains(FrontLayer::kBarFile) && log.contains(FrontLayer::kAlbumButtonName))
        << "names the file and the node";
    // 2012 done: her economy is 2.
    EXPECT_TRUE(log.contains("girlconfig.plist") && log.contains("economy_2"));
    EXPECT_EQ(home->getAlbumButton(), nullptr);
    EXPECT_TRUE(files("playMusic").empty()) << "no music without its entry";
    EXPECT_EQ(childrenOf<Girl>(home).size(), 1u) << "the girl is still there";
    EXPECT_EQ(childrenOf<ButtomBar>(home).size(), 1u);
    // Nothing is checked after this: the two seconds pass if the screen keeps running without its
    // button and music.
    advance(2.0);
}

TEST_F(FrontLayerTest, AGuideFileWithoutTheIntroductionIsReportedWhenTheGuideEnds) {
    overridePlist("config_guide.plist", [](ct::ValueMap& guide) { guide.erase("introduce"); });
    ct::test::LogCapture log;
    enter();
    advance(51);
    // The flag is stored even though the introduction could not be shown, so the next launch does
    // not repeat the guide.
    EXPECT_TRUE(store().getBoolForKey(FrontLayer::kNotFirstTimeKey));
    EXPECT_TRUE(childrenOf<Introduce>(home).empty());
    EXPECT_TRUE(log.contains("config_guide.plist") && log.contains("introduce"));
    advance(0.5);
    EXPECT_EQ(javaCallsOf("showAdBanner"), 1) << "the home screen goes on";
}

}  // namespace
}  // namespace game::test
