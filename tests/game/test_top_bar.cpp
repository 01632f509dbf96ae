// The top bar on the game's own layout: title, points, pill badge and the clock's menu with its
// touch catcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TopBar.h"
#include "ZuPlayerInfo.h"
#include "ct/layout/layout_loader.h"
#include "ct/platform/transition.h"
#include "ct/scene/label.h"
#include "ct/ui/button.h"
#include "ct/ui/image_view.h"
#include "ct/ui/loading_bar.h"
#include "ct/ui/text.h"
#include "tests/game/screen_fixture.h"
#include "tests/game/touch_probe.h"
#include "valid_fun.h"

namespace {

using game::test::centreOf;
using game::test::TouchProbe;

// A bar in a level layer at z-order 3, as the game scene places it, over a probe standing for
// the play field.
class TopBarTest : public game::test::ScreenTest {
  protected:
    // A skip raised in the base SetUp returns from that function alone, so it is checked here
    // before the scene is used. The probe goes in at z-order 0, under the bar and its catchers: it
    // counts a tap just when nothing above it has swallowed the touch.
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        player = ZuPlayerInfo::getInstance();
        level = ct::Layer::create();
        scene->addChild(level);
        field = TouchProbe::create();
        level->addChild(field, 0);
    }
    void TearDown() override {
        // The singleton holds its own reference to the last bar, so removing the scene's nodes
        // does not free it. Without this call the next test would start with this test's bar still
        // installed as the current instance.
        Singleton<TopBar>::destroyInstance();
        ScreenTest::TearDown();
    }

    // The player's count is not passed on here, so the badge starts at 0 whatever the player
    // holds. The three callbacks append their names to `calls`, and the use callback also spends a
    // pill through used().
    TopBar* makeBar() {
        bar =
            TopBar::createWithUseCallBack([this] { used(); }, [this] { calls.push_back("video"); },
                                          [this] { calls.push_back("share"); });
        level->addChild(bar, 3);
        return bar;
    }
    // A bar as the game scene builds it: the count set, then shown.
    TopBar* enterLevelBar() {
        bar =
            TopBar::createWithUseCallBack([this] { used(); }, [this] { calls.push_back("video"); },
                                          [this] { calls.push_back("share"); });
        bar->setPills(player->getPills());
        level->addChild(bar, 3);
        return bar;
    }
    // The game scene's use: spend a pill.
    void used() {
        // Nothing here stops the count from going below zero. The bar has to check the player's
        // pills before it calls back, which the "no pills" case below verifies by expecting an
        // empty `calls`.
        calls.push_back("use");
        player->setPills(player->getPills() - 1);
    }
    void tap(const ct::Node* node) { tapAt(centreOf(node)); }
    // Opens the menu and lets it grow to full size.
    void openMenu() {
        // The wait covers the whole growth, since the tap has already run a frame of it. A failed
        // ASSERT leaves just this helper, not the calling test, so later failures in that test may
        // be a consequence of the menu not opening.
        tap(bar->getPillButton());
        advance(TopBar::kMenuFoldSeconds);
        ASSERT_TRUE(bar->getMenu()->isVisible());
    }
    // Low on the screen: the play field, far from the bar.
    static ct::Vec2 outside() { return {320, 100}; }
    // Catchers are found by exclusion: a widget directly under the level counts unless it is the
    // current bar or the probe. A catcher left over from an earlier round would be counted too, so
    // loops that expect exactly one empty the level between rounds.
    std::vector<ct::ui::Widget*> catchers() const {
        std::vector<ct::ui::Widget*> found;
        for (ct::Node* node : level->getChildren()) {
            auto* widget = dynamic_cast<ct::ui::Widget*>(node);
            if (widget && node != bar && node != field) {
                found.push_back(widget);
            }
        }
        return found;
    }
    bool inputOn() const { return manager->getEventDispatcher()->isEnabled(); }
    // Where the layout file places the node at `path` (names from the root, joined by '/').
    static ct::Vec2 layoutPosition(const std::string& path) {
        // A fresh copy of the layout is loaded, so the answer does not depend on anything the bar
        // has moved. The loop takes one name per turn: for "Image_Menu/Button_Use" it cuts [0,
        // 10), then starts at 11, finds no further '/', and takes the path's length 21 as the end.
        // The next start, 22, is past the path and ends the loop.
        const ct::RefPtr<ct::Node> layout(ct::LayoutLoader::createNode(TopBar::kLayoutFile));
        const ct::Node* node = layout.get();
        for (size_t start = 0; node != nullptr && start <= path.size();) {
            const size_t end = std::min(path.find('/', start), path.size());
            node = node->getChildByName(path.substr(start, end - start));
            start = end + 1;
        }
        // A function that returns a value cannot use ASSERT, so a wrong path is recorded as a
        // failure here and the zero point is returned in place of dereferencing null.
        EXPECT_NE(node, nullptr) << path;
        return node != nullptr ? node->getPosition() : ct::Vec2();
    }

    // The node's content box in world points.
    static ct::Rect worldBox(const ct::Node* node) {
        // Two opposite corners are converted, and the minimum and absolute difference keep the
        // size positive even when a negative scale swaps them. The result is the true box as long
        // as the node is not rotated.
        const ct::Vec2 a = node->convertToWorldSpace({0, 0});
        const ct::Size& size = node->getContentSize();
        const ct::Vec2 b = node->convertToWorldSpace({size.width, size.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // The "+N" on the bar's screen: its text, or "" when none shows.
    std::string giftText() const {
        // The node found by name must also be the one the bar reports. A node left behind after
        // the bar has forgotten it, or a bar still pointing at a node it has removed, both read as
        // no gift.
        const ct::Node* gift = bar->getRootNode()->getChildByName(TopBar::kGiftName);
        if (gift == nullptr || gift != bar->getGift()) {
            return "";
        }
        return gift->getChildByName<const ct::Label*>(TopBar::kGiftTextName)->getString();
    }
    // The bridge's pill: the native AddItem's effect, 0.01 s later.
    void earnVideoPill() {
        // The wait of 0.02 s is longer than the 0.01 s delay, so the pill has been added to the
        // player's count by the time this returns.
        addItem();
        advance(0.02);
    }

    ZuPlayerInfo* player = nullptr;
    ct::Layer* level = nullptr;
    TouchProbe* field = nullptr;
    TopBar* bar = nullptr;
    std::vector<std::string> calls;
};

TEST_F(TopBarTest, AFreshBarHangsFromTheTopWithAHiddenBadgeAndMenu) {
    makeBar();
    EXPECT_EQ(Singleton<TopBar>::getInstance(), bar);
    // The pointers are checked first and with ASSERT, because the lines below dereference several
    // of them and a part that was not found would crash the test instead of failing it.
    for (const ct::Node* node : std::vector<const ct::Node*>{
             bar->getPillButton(), bar->getUseButton(), bar->getShareButton(),
             bar->getVideoButton(), bar->getProgressBar(), bar->getTitleText(), bar->getMaxText(),
             bar->getCurrentText(), bar->getPillCountText(), bar->getPillBadge(), bar->getMenu()}) {
        ASSERT_NE(node, nullptr);
    }
    // The bar is placed by its lower edge, so the strip's height is taken off the window's: a root
    // 100 points high in a window of 1000 would sit at y = 900, its top flush with the screen's.
    EXPECT_FLOAT_EQ(bar->getPositionY(),
                    manager->getWinSize().height - bar->getRootNode()->getContentSize().height);
    EXPECT_EQ(bar->getPositionX(), 0);
    EXPECT_FALSE(bar->getPillBadge()->isVisible());
    EXPECT_EQ(bar->getPillCountText()->getString(), "0");
    EXPECT_FALSE(bar->getMenu()->isVisible());
    EXPECT_EQ(bar->getMenuHomePosition(), layoutPosition("Image_Menu"));

    // The badge follows the count both ways. At 0 it is hidden, yet its text is still rewritten,
    // so no old number is waiting there when it is shown again.
    bar->setPills(1);
    EXPECT_TRUE(bar->getPillBadge()->isVisible());
    EXPECT_EQ(bar->getPillCountText()->getString(), "1");
    bar->setPills(0);
    EXPECT_FALSE(bar->getPillBadge()->isVisible());
    EXPECT_EQ(bar->getPillCountText()->getString(), "0");

    bar->setTitle("2012");
    EXPECT_EQ(bar->getTitleText()->getString(), "2012");
}

TEST_F(TopBarTest, TheNextBarTakesOverTheSingletonAndTheLastOneStaysAlive) {
    makeBar();
    const ct::RefPtr<TopBar> first(bar);
    level->removeChild(bar);
    // Some time has to pass so that the autorelease pool lets go of the bar; before that the count
    // could include the pool's share. What remains is the RefPtr here and the singleton, and the
    // second bar then takes the singleton's reference away.
    advance(0.1);
    EXPECT_EQ(first->getReferenceCount(), 2u) << "ours and the holder's";
    makeBar();
    EXPECT_EQ(Singleton<TopBar>::getInstance(), bar);
    EXPECT_EQ(first->getReferenceCount(), 1u);
}

// The fill is current * 100 / max as a fraction: 3 of 12 gives 25, and 1 of 3 gives 33.33, which
// integer division would cut to 33. With max 0 the division must be avoided; 0/0 and 5/0 both have
// to read 0.
TEST_F(TopBarTest, CountShowsBothNumbersAndTheFill) {
    struct Case {
        int current, max;
        float percent;
    };
    // A stage that needs 0 points (bad content) shows an empty bar rather than a full one.
    for (const Case& c : {Case{3, 12, 25}, Case{12, 12, 100}, Case{0, 7, 0}, Case{0, 0, 0},
                          Case{5, 0, 0}, Case{1, 3, 100.0f / 3}}) {
        SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.max));
        TopBar* topBar = TopBar::create();
        topBar->setCount(c.current, c.max);
        EXPECT_EQ(topBar->getCurrentText()->getString(), std::to_string(c.current));
        EXPECT_EQ(topBar->getMaxText()->getString(), std::to_string(c.max));
        EXPECT_FLOAT_EQ(topBar->getProgressBar()->getPercent(), c.percent);
    }
}

TEST_F(TopBarTest, WithoutFiveSwitchTheVideoGoesAndUseAndShareCloseTheGap) {
    for (const bool fiveSwitch : {true, false}) {
        SCOPED_TRACE(fiveSwitch);
        // The switch is stored before the bar is created, and a new bar is made for each value.
        // With it off, Use moves 50 to the right and Share 50 to the left, while the hidden video
        // button keeps its place from the layout.
        store().setBoolForKey("FiveSwitch", fiveSwitch);
        TopBar* topBar = TopBar::create();
        const float shift = fiveSwitch ? 0 : 50;
        EXPECT_EQ(topBar->getVideoButton()->isVisible(), fiveSwitch);
        EXPECT_EQ(topBar->getUseButton()->getPosition(),
                  layoutPosition("Image_Menu/Button_Use") + ct::Vec2(shift, 0));
        EXPECT_EQ(topBar->getShareButton()->getPosition(),
                  layoutPosition("Image_Menu/Button_Share") - ct::Vec2(shift, 0));
        EXPECT_EQ(topBar->getVideoButton()->getPosition(),
                  layoutPosition("Image_Menu/Button_Video"));
    }
}

TEST_F(TopBarTest, TheClockOpensTheMenuFromTheCornerAndLaysACatcherUnderTheBar) {
    makeBar();
    const ct::Vec2 home = bar->getMenuHomePosition();
    // The offset is home minus folded, so it is subtracted to get the folded place: (200, -100)
    // taken from home is 200 left and, with y pointing up, 100 higher.
    const ct::Vec2 folded = home - TopBar::kMenuFoldOffset;
    EXPECT_EQ(folded, home + ct::Vec2(-200, 100)) << "200 left, 100 up";
    tap(bar->getPillButton());

    // The release's frame has already taken one 1/60 s step of the 0.1 s growth.
    ct::ui::ImageView* menu = bar->getMenu();
    // One step of 1/60 s out of 0.1 s is a sixth of the way. The scale is then 0.2 + 0.8 / 6 =
    // 0.333, and the menu has moved 33.3 of its 200 points to the right and 16.7 of its 100 down.
    const float t = 1.0f / 6;
    EXPECT_TRUE(menu->isVisible());
    EXPECT_NEAR(menu->getScale(), 0.2f + 0.8f * t, 1e-4);
    EXPECT_NEAR(menu->getPositionX(), folded.x + (home.x - folded.x) * t, 1e-3);
    EXPECT_NEAR(menu->getPositionY(), folded.y + (home.y - folded.y) * t, 1e-3);
    advance(0.1);
    // These two are compared exactly, unlike the values on the way: the last step has to land on
    // full scale and on home itself, or small errors would add up with repeated opening.
    EXPECT_EQ(menu->getScale(), 1.0f);
    EXPECT_EQ(menu->getPosition(), home);

    const std::vector<ct::ui::Widget*> caught = catchers();
    ASSERT_EQ(caught.size(), 1u);
    const ct::Size window = manager->getWinSize();
    EXPECT_EQ(caught[0]->getContentSize(), ct::Size(8 * window.width, 8 * window.height));
    // The catcher takes the z-order the bar had, 3, and the bar rises by 3 to 6. That order keeps
    // the bar's buttons reachable above the catcher while everything lower in the level is
    // covered.
    EXPECT_EQ(caught[0]->getLocalZOrder(), 3);
    EXPECT_TRUE(caught[0]->isTouchEnabled());
    EXPECT_EQ(bar->getLocalZOrder(), 6);
    EXPECT_EQ(files("playEffect"), std::vector<std::string>{"se_bottun.mp3"});
}

TEST_F(TopBarTest, TheClockFoldsAnOpenMenuAwayAndLeavesTheCatcher) {
    makeBar();
    openMenu();
    ct::ui::ImageView* menu = bar->getMenu();
    const ct::Vec2 home = menu->getPosition();
    // Closing by the clock differs from closing by a tap on the catcher: input stays on
    // throughout, the catcher stays in the level and the bar keeps its raised z-order. Only the
    // menu moves, and it is hidden at the end of the fold, not at its start.
    tap(bar->getPillButton());
    EXPECT_TRUE(menu->isVisible()) << "hidden only once folded";
    advance(0.1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->getPosition(), home - TopBar::kMenuFoldOffset);
    EXPECT_FLOAT_EQ(menu->getScale(), 0.2f);
    EXPECT_EQ(catchers().size(), 1u);
    EXPECT_EQ(bar->getLocalZOrder(), 6);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(files("playEffect"), (std::vector<std::string>{"se_bottun.mp3", "se_bottun.mp3"}));
}

TEST_F(TopBarTest, UsingAPillAsksTheGameAndReportsTheOutcome) {
    struct Case {
        const char* name;
        int pills;
        bool withUse;
        std::vector<std::string> calls;
        int shown;  // on the badge afterwards
        std::vector<ct::NativeAlert> alerts;
        const char* sound;
    };
    // `shown` tells whether the bar read the player's count again. With two pills one is spent and
    // the badge reads 1; where no pill is spent it keeps the stale 7 that was set before the tap.
    const std::vector<Case> cases = {
        {"one pill", 1, true, {"use"}, 0, {{"Use Clock", "Success"}}, "se_capsule.mp3"},
        {"two pills", 2, true, {"use"}, 1, {{"Use Clock", "Success"}}, "se_capsule.mp3"},
        {"no pills",
         0,
         true,
         {},
         7,
         {{"Use Clock", "Please share or watch video to get the Clock"}},
         "se_ng.mp3"},
        // Nothing spent, nothing said; the menu still closes.
        {"no use callback", 1, false, {}, 7, {}, "se_capsule.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setPills(c.pills);
        if (c.withUse) {
            makeBar();
        } else {
            bar = TopBar::createWithUseCallBack(nullptr, nullptr, nullptr);
            level->addChild(bar, 3);
        }
        bar->setPills(7);  // a stale badge shows whether the bar read the player's count
        calls.clear();
        alerts->clear();
        openMenu();
        // The recording is cleared after the menu has opened, so the clock's own click is not in
        // the list that is compared with the use button's sound.
        audio->clearCalls();
        tap(bar->getUseButton());
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(bar->getPillsShown(), c.shown);
        EXPECT_EQ(alerts->getAlerts(), c.alerts);
        // No time is advanced after the tap, so this shows that the use button hides the menu at
        // once, without the 0.1 s fold that the clock and the catcher play.
        EXPECT_FALSE(bar->getMenu()->isVisible());
        EXPECT_EQ(files("playEffect"), std::vector<std::string>{c.sound});
        EXPECT_EQ(catchers().size(), 1u) << "the catcher waits for the next tap";
        // Both the bar and its waiting catcher have to go, or the next round would count two
        // catchers. The probe is removed along with them, so a new one is made and `field` is
        // pointed at it.
        level->removeAllChildren();
        field = TouchProbe::create();
        level->addChild(field, 0);
    }
}

TEST_F(TopBarTest, ShareAndVideoAskTheJavaSideThenTheGame) {
    struct Case {
        const char* name;
        // A pointer to the getter lets one loop drive both buttons. The name doubles as the entry
        // expected in `calls`, so it must match what makeBar() records.
        ct::ui::Button* (TopBar::*button)() const;
        const char* javaCall;
    };
    for (const Case& c : {Case{"share", &TopBar::getShareButton, "shareToWeixin()"},
                          Case{"video", &TopBar::getVideoButton, "showUnityAds()"}}) {
        SCOPED_TRACE(c.name);
        makeBar();
        openMenu();
        java.clearCalls();
        audio->clearCalls();
        calls.clear();
        tap((bar->*c.button)());
        EXPECT_EQ(javaCalls(), std::vector<std::string>{c.javaCall});
        EXPECT_EQ(calls, std::vector<std::string>{c.name});
        EXPECT_EQ(files("playEffect"), std::vector<std::string>{"se_bottun.mp3"});
        EXPECT_FALSE(bar->getMenu()->isVisible());
        EXPECT_TRUE(alerts->getAlerts().empty());
        level->removeChild(bar);
    }
}

TEST_F(TopBarTest, AfterAMenuButtonTheFirstTapOutsideOnlyDismissesTheCatcher) {
    makeBar();
    openMenu();
    tap(bar->getShareButton());
    ASSERT_FALSE(bar->getMenu()->isVisible());

    // This tap starts the whole dismissal even though the menu is already hidden: input goes off
    // for the 0.1 s of the fold, then the catcher is removed, the bar drops back to 3 and input
    // returns. The second tap is lost to the disabled dispatcher; the third reaches the field.
    tapAt(outside());
    EXPECT_EQ(field->taps, 0) << "swallowed by the catcher";
    EXPECT_FALSE(inputOn());
    tapAt(outside());
    EXPECT_EQ(field->taps, 0) << "no input while the menu folds";
    advance(0.1);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(catchers().empty());
    EXPECT_EQ(bar->getLocalZOrder(), 3);
    EXPECT_FALSE(bar->getMenu()->isVisible());

    tapAt(outside());
    EXPECT_EQ(field->taps, 1);
    EXPECT_EQ(calls, std::vector<std::string>{"share"}) << "the dismissing tap did nothing else";
}

TEST_F(TopBarTest, ATapOnTheCatcherFoldsAnOpenMenu) {
    makeBar();
    openMenu();
    const ct::Vec2 home = bar->getMenu()->getPosition();
    // Here the menu is still open when the catcher is tapped, so it has to be seen folding:
    // visible right after the tap, hidden and at its folded place 0.1 s later, with the tap never
    // reaching the field.
    tapAt(outside());
    EXPECT_TRUE(bar->getMenu()->isVisible());
    advance(0.1);
    EXPECT_FALSE(bar->getMenu()->isVisible());
    EXPECT_EQ(bar->getMenu()->getPosition(), home - TopBar::kMenuFoldOffset);
    EXPECT_TRUE(catchers().empty());
    EXPECT_EQ(field->taps, 0);
}

// Opening again over a catcher that is still there lays a second one; each tap removes one.
TEST_F(TopBarTest, EachCatcherRemovesOnlyItself) {
    makeBar();
    openMenu();
    tap(bar->getPillButton());  // folds; the catcher stays
    advance(0.1);
    openMenu();
    EXPECT_EQ(catchers().size(), 2u);
    // An opening raises the bar by 3 each time, from 3 to 6 and then to 9, so it stays above both
    // catchers. A dismissed catcher takes back its own 3, which gives 6 and then 3 in the loop
    // below.
    EXPECT_EQ(bar->getLocalZOrder(), 9);
    for (const int z : {6, 3}) {
        tapAt(outside());
        advance(0.1);
        EXPECT_EQ(bar->getLocalZOrder(), z);
    }
    EXPECT_TRUE(catchers().empty());
    EXPECT_EQ(field->taps, 0);
    tapAt(outside());
    EXPECT_EQ(field->taps, 1);
}

// The catcher's fold switches all input off and only its own last step switches it on; a scene
// that replaces the level meanwhile must not inherit a dead screen.
TEST_F(TopBarTest, ASceneReplacedWhileTheMenuFoldsTakesInput) {
    makeBar();
    openMenu();
    tapAt(outside());
    ASSERT_FALSE(inputOn());
    ct::Scene* next = ct::Scene::create();
    TouchProbe* probe = TouchProbe::create();
    next->addChild(probe);
    manager->replaceScene(next);
    // The fixture's `scene` has to follow the replacement, because the old scene is no longer the
    // running one. The frame after it lets the change take effect before input is checked.
    scene = next;
    frames(1);
    EXPECT_TRUE(inputOn());
    tapAt(outside());
    EXPECT_EQ(probe->taps, 1);
    // The old menu's fold would have ended within this time. Input must still be on afterwards,
    // whatever became of that animation.
    advance(0.1);
    EXPECT_TRUE(inputOn());
}

TEST_F(TopBarTest, PillsGivenRiseAsPlusNFromTheBadgeAndAreGoneAfterASecond) {
    struct Case {
        const char* name;
        std::function<void()> give;
        const char* shown;
        int pills;  // on the badge
    };
    // A round starts with 1 pill, so the badge must end at 1 plus the number risen. In the second
    // case the videos come about 0.3 s apart, while the first "+1" is still showing, and the sum
    // replaces it as "+2" with 3 on the badge.
    const std::vector<Case> cases = {
        {"a video's pill", [this] { earnVideoPill(); }, "+1", 2},
        {"two videos in a row add up",
         [this] {
             earnVideoPill();
             advance(0.3);
             earnVideoPill();
         },
         "+2", 3},
        // The rating's agree step stores the pills on the home screen, where no bar shows.
        {"the rating's pills, given at home",
         [this] {
             level->removeChild(bar);
             player->setPills(player->getPills() + 3);
             enterLevelBar();
         },
         "+3", 4},
        // The video ends after the player left the level: the old bar is held, not shown.
        {"a video's pill that arrives after the level has gone",
         [this] {
             const ct::RefPtr<TopBar> old(bar);
             level->removeChild(bar);
             earnVideoPill();
             EXPECT_EQ(old->getGift(), nullptr);
             enterLevelBar();
         },
         "+1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setPills(1);
        // Setting the count can itself register as a gift. Taking it here empties that record, so
        // the bar entering next shows nothing and whatever appears later comes from the case.
        player->takeGivenPills();
        enterLevelBar();
        ASSERT_EQ(giftText(), "");
        c.give();
        frames(1);
        EXPECT_EQ(giftText(), c.shown);
        EXPECT_EQ(bar->getPillCountText()->getString(), std::to_string(c.pills));
        EXPECT_TRUE(bar->getPillBadge()->isVisible());

        // At the badge, on screen, clear of the stage title and the points' fill.
        const ct::Rect gift = worldBox(bar->getGift());
        const ct::Rect badge = worldBox(bar->getPillBadge());
        EXPECT_LT(std::abs(gift.getMidX() - badge.getMidX()), badge.size.width);
        EXPECT_LT(badge.getMidY() - gift.getMidY(), 2 * badge.size.height);
        EXPECT_TRUE(ct::Rect(ct::Vec2(), manager->getWinSize()).containsRect(gift));
        EXPECT_FALSE(gift.intersectsRect(worldBox(bar->getTitleText())));
        EXPECT_FALSE(gift.intersectsRect(worldBox(bar->getProgressBar())));

        advance(TopBar::kGiftSeconds / 2);
        EXPECT_GT(worldBox(bar->getGift()).getMidY(), gift.getMidY()) << "it rises";
        advance(TopBar::kGiftSeconds / 2);
        EXPECT_EQ(giftText(), "");
        // The node itself has to be gone from the bar after the full time, not just hidden, so
        // that gifts do not pile up under the root.
        EXPECT_EQ(bar->getRootNode()->getChildByName(TopBar::kGiftName), nullptr);
        EXPECT_EQ(bar->getPillCountText()->getString(), std::to_string(c.pills));
        level->removeChild(bar);
    }
}

TEST_F(TopBarTest, PillsHeldSpentOrCountedAgainShowNoGift) {
    struct Case {
        const char* name;
        std::function<void()> act;
        int pills;  // on the badge
    };
    // A gift stands for a rise in the player's count. Here the count is merely loaded, set again
    // to the same 2, or falls from 2 to 1. The store is written directly, since player->setPills()
    // would record a rise as given.
    const std::vector<Case> cases = {
        {"a level opened with the pills the player holds", [] {}, 2},
        {"a point refreshing the count", [this] { bar->setPills(player->getPills()); }, 2},
        {"a pill used",
         [this] {
             openMenu();
             tap(bar->getUseButton());
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held before this run, as the store keeps them.
        store().setIntegerForKey("kKeyDefaultPills", 2);
        enterLevelBar();
        c.act();
        advance(0.1);
        EXPECT_EQ(bar->getGift(), nullptr);
        EXPECT_EQ(bar->getPillCountText()->getString(), std::to_string(c.pills));
        level->removeAllChildren();
        field = TouchProbe::create();
        level->addChild(field, 0);
    }
}

// A bar that comes in behind a fade shows its gift once the fade is over, not under it.
TEST_F(TopBarTest, AGiftGivenAwayFromTheLevelShowsWhenTheNextLevelHasFadedIn) {
    player->setPills(player->getPills() + 3);
    ct::Scene* next = ct::Scene::create();
    ct::Layer* nextLevel = ct::Layer::create();
    next->addChild(nextLevel);
    bar = TopBar::create();
    bar->setPills(player->getPills());
    nextLevel->addChild(bar, 3);
    // The fade lasts 2.0 s. At 1.5 s the bar is already running beneath it, which must not be
    // enough to start the gift; at 2.1 s the fade is over and the "+3" from the earlier rise
    // appears.
    manager->replaceScene(ct::TransitionFade::create(2.0, next, ct::Color3B::WHITE));
    advance(1.5);
    ASSERT_TRUE(bar->isRunning());
    EXPECT_EQ(giftText(), "");
    advance(0.6);
    EXPECT_EQ(giftText(), "+3");
    scene = next;
}

}  // namespace

// Without its layout file the bar is an empty strip: every operation is skipped quietly, and the
// loader names the file once.
class TopBarWithoutLayoutTest : public game::test::GameTest {
  protected:
    void TearDown() override {
        Singleton<TopBar>::destroyInstance();
        GameTest::TearDown();
    }
};

TEST_F(TopBarWithoutLayoutTest, EveryOperationIsSkipped) {
    ct::test::LogCapture log;
    // The use callback fails the test if it is ever reached. The setters below have no widgets to
    // write to, yet the pill count is still kept: getPillsShown() answers 3 without a badge to
    // show it.
    TopBar* bar = TopBar::createWithUseCallBack([] { FAIL(); }, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    EXPECT_EQ(log.count("TopBar.csb"), 1);
    EXPECT_EQ(bar->getMenu(), nullptr);
    bar->setTitle("2012");
    bar->setCount(1, 2);
    bar->setPills(3);
    bar->reSetButton();
    EXPECT_EQ(bar->getPillsShown(), 3);
    tapAt({320, 850});
    advance(0.2);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "no catcher without a menu";
}
