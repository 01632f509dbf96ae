// The level selection on the game's own content: built through its reader, the looks of the
// pages by progress, opening and closing, the touch band, the presses and the travels; and what
// faulty content does to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ButtomBar.h"
#include "FrontLayer.h"
#include "LevelLayer.h"
#include "LevelLayerReader.h"
#include "ZuGameScene.h"
#include "ct/layout/layout_loader.h"
#include "ct/platform/transition.h"
#include "ct/ui/button.h"
#include "ct/ui/char_map_label.h"
#include "ct/ui/image_view.h"
#include "ct/ui/page_view.h"
#include "tests/game/screen_fixture.h"
#include "valid_fun.h"

namespace game::test {
namespace {

// The page names of Levels.plist, in page order.
const std::vector<std::string> kPages = {"2015", "2012", "2005", "1999", "1989", "1970", "20XX"};

// Each test builds the layer with build(), opens it with open() and taps it with press(). Results
// are read from the recorded audio and Java calls and from the running scene. These records pile
// up until they are cleared, so a test clears them just before the step it wants to look at alone.
class LevelLayerTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) {
            // A skip in the base SetUp only leaves the base function, so this one has to check for
            // it and stop too. Nothing below may run without the game's content.
            return;
        }
        // A 16:9 phone's screen: the panel opens where the layout puts it (a lower one shrinks
        // it between the bars).
        manager->setDesignResolutionSize(640, 1136, ct::ResolutionPolicy::FixedWidth);
        // A std::string cannot be assigned from null, so the variable has to be set whenever the
        // skip check lets the test get this far.
        content = std::getenv("CHRONOTAP_RES");
        // Files a test writes into its own folder come before the game's.
        ct::FileSearch::getInstance()->setSearchPaths({res.string(), "res"});
        // What the screens do before they load the layer.
        ct::LayoutLoader::getInstance()->registerReader(LevelLayerReader::kName,
                                                        &LevelLayerReader::getInstance);
        // A fixed seed makes whatever is drawn from the drand48 family repeat from run to run.
        srand48(7);
    }
    void TearDown() override {
        // valid_fun comes from its own header and not from the fixture, so a value left behind by
        // a test would otherwise still be there for the next one.
        valid_fun = nullptr;
        ScreenTest::TearDown();
    }

    // Asked for anew on each use and not kept, because one test destroys the instance between its
    // cases. Level pointers taken before that must not be used after it.
    static ZuPlayerInfo* player() { return ZuPlayerInfo::getInstance(); }
    static ZuLevelInfo* level(const std::string& name) { return player()->getLevelInfo(name); }
    // Every level but the present year at `stage` (2: complete, so "20XX" opens).
    static void setAllStages(int stage) {
        // "20XX" is set along with the others, so tests that want it open but not yet played put
        // its own stage back to 0 afterwards.
        for (const std::string& name : kPages) {
            if (name != "2015") {
                level(name)->setStage(stage);
            }
        }
    }

    // A null level stands for the home screen, any other for the level being played. The cast
    // gives null unless the registered reader made the root node a LevelLayer, and then nothing is
    // added to the scene. setup() runs before the layer joins the scene.
    LevelLayer* build(ZuLevelInfo* current) {
        auto* layer = dynamic_cast<LevelLayer*>(ct::LayoutLoader::createNode("LevelLayer.csb"));
        if (layer != nullptr) {
            layer->setup(current);
            scene->addChild(layer);
        }
        return layer;
    }
    // The name has to be that of an existing page: the helpers built on this one use the result
    // without a null check.
    static ct::Node* page(LevelLayer* layer, const std::string& name) {
        return layer->getPageView()->getChildByName(name);
    }
    static ct::ui::Button* button(LevelLayer* layer, const std::string& name) {
        return page(layer, name)->getChildByName<ct::ui::Button*>("ReadyButton");
    }
    static std::string picture(LevelLayer* layer, const std::string& name,
                               const std::string& view) {
        return page(layer, name)->getChildByName<ct::ui::ImageView*>(view)->getFile();
    }
    // Grey and an opacity of 50 are both required. This is not the negation of looksNormal(): a
    // button with only one of the two changed fails both checks.
    static bool looksDisabled(LevelLayer* layer, const std::string& name) {
        const ct::ui::Button* ready = button(layer, name);
        return ready->getColor() == ct::Color3B::GRAY && ready->getOpacity() == 50;
    }
    static bool looksNormal(LevelLayer* layer, const std::string& name) {
        const ct::ui::Button* ready = button(layer, name);
        return ready->getColor() == ct::Color3B::WHITE && ready->getOpacity() == 255;
    }
    // show() toggles, so this must be called on a closed layer; on an open one it would close it.
    // The 0.35 s let the movement finish before anything is tapped.
    void open(LevelLayer* layer) {
        layer->show();
        advance(0.35);
    }
    // Visibility alone proves nothing, since a freshly built layer is visible while its page view
    // still has scale 0.
    [[nodiscard]] bool isOpen(LevelLayer* layer) const {
        return layer->isVisible() && layer->getPageView()->getScale() == 1.0f;
    }
    // A real tap on the page's ready button, the page turned into view first.
    void press(LevelLayer* layer, const std::string& name) {
        ct::ui::PageView* pages = layer->getPageView();
        const auto& list = pages->getPages();
        const auto at = std::find(list.begin(), list.end(), page(layer, name));
        // The page is set directly, without a scroll, so the button is in place for the tap in the
        // same step.
        pages->setCurrentPageIndex(static_cast<int>(at - list.begin()));
        const ct::Size size = button(layer, name)->getContentSize();
        // The middle of the button is taken in its own coordinates and converted to world space,
        // so the offset of the layer and the scale of the panel are included. The tap therefore
        // only lands if the layer is open.
        tapAt(button(layer, name)->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    // Holds every box asked for since the last java.clearCalls(), not just the latest, so an empty
    // list means that no press since then got through.
    [[nodiscard]] std::vector<std::string> messageBoxes() const {
        std::vector<std::string> boxes;
        for (const auto& call : java.getCalls("messageBoxCC")) {
            boxes.push_back(call.toString());
        }
        return boxes;
    }
    // Plays the Java side reporting a confirmed box. A failed ASSERT here leaves only this helper;
    // the test that called it goes on.
    void confirm() { ASSERT_TRUE(java.callNative(JniBriage::kClassName, "CallFun")); }
    // The layer of the running scene's first child of type T, once a fade has ended.
    template <typename T>
    [[nodiscard]] T* shownLayer() const {
        ct::Scene* running = manager->getRunningScene();
        // During a fade the running scene is the transition itself, so its children say nothing
        // about which screen has been reached.
        if (running == nullptr || dynamic_cast<ct::TransitionFade*>(running) != nullptr) {
            return nullptr;
        }
        for (ct::Node* child : running->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child)) {
                return layer;
            }
        }
        return nullptr;
    }

    // A copy of one of the game's property lists, changed and written to the test's folder.
    ct::ValueMap gameTable(const std::string& name) const {
        // Reads by full path from the game's folder and not through the search paths. A changed
        // copy written earlier by the same test is thus never picked up, and each case starts from
        // the unchanged table.
        return ct::PropertyList::readFile((std::filesystem::path(content) / name).string());
    }

    std::string content;
};

TEST_F(LevelLayerTest, TheLayoutBuildsALevelLayerThroughItsReaderWithOnePagePerYear) {
    // Capturing starts before the build, because content errors are logged while the layer is
    // being built.
    ct::test::LogCapture log;
    LevelLayer* layer = build(nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getCurrentLevel(), nullptr);
    ct::ui::PageView* pages = layer->getPageView();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getPageCount(), static_cast<int>(kPages.size()));
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        const std::string& name = kPages[i];
        EXPECT_EQ(pages->getPage(static_cast<int>(i))->getName(), name);
        EXPECT_EQ(picture(layer, name, "titleView"), "level/stage_" + name + "_title.png");
        EXPECT_EQ(picture(layer, name, "textView"), "level/stage_" + name + "_text.png");
        EXPECT_EQ(page(layer, name)->getChildByName("heartView")->isVisible(), name != "2015");
    }
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(pages->getScrollThreshold(), 175);
    EXPECT_EQ(pages->getBackGroundColorOpacity(), 0);
    // Closed, far off to the left; the layer itself is not hidden, and sits 100 points low.
    EXPECT_EQ(pages->getAnchorPoint(), ct::Vec2(0.5f, 0.5f));
    // 568 is half the design height of 1136, and -5120 is eight times the design width of 640 to
    // the left.
    EXPECT_EQ(pages->getPosition(), ct::Vec2(-5120, 568));
    EXPECT_EQ(pages->getScale(), 0.0f);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->getPositionY(), -100);
    EXPECT_EQ(log.count("content error"), 0);
}

TEST_F(LevelLayerTest, OnTheHomeScreenThePresentYearAndLockedYearsAreDisabled) {
    LevelLayer* layer = build(nullptr);
    EXPECT_TRUE(looksDisabled(layer, "2015"));
    EXPECT_TRUE(looksNormal(layer, "2012"));
    for (const char* locked : {"2005", "1999", "1989", "1970", "20XX"}) {
        EXPECT_TRUE(looksDisabled(layer, locked)) << locked;
    }
    // From setup the grey reaches the button's children too.
    EXPECT_TRUE(button(layer, "2015")->isCascadeColorEnabled());
    EXPECT_TRUE(button(layer, "2015")->isCascadeOpacityEnabled());
    EXPECT_EQ(picture(layer, "20XX", "imageView"), "stage7_image_nodata.png");
    EXPECT_EQ(picture(layer, "2015", "imageView"), "stage0_1_image.png");

    open(layer);
    // Each press is a real tap on a greyed button. It must neither ask for a box nor count as a
    // tap outside the panel, which would close it.
    for (const char* name : {"2015", "2005", "20XX"}) {
        press(layer, name);
    }
    advance(0.1);
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_TRUE(isOpen(layer));
}

TEST_F(LevelLayerTest, InALevelItsOwnPageIsDisabledAndThePresentYearLeadsHome) {
    // Stage 1 leaves the level begun but not complete, so its page is disabled for being the
    // current level and not for being finished.
    level("2012")->setStage(1);
    LevelLayer* layer = build(level("2012"));
    EXPECT_EQ(layer->getCurrentLevel(), level("2012"));
    EXPECT_TRUE(looksDisabled(layer, "2012"));
    EXPECT_TRUE(looksNormal(layer, "2015"));

    open(layer);
    press(layer, "2012");
    EXPECT_TRUE(messageBoxes().empty());
    press(layer, "2015");
    EXPECT_EQ(messageBoxes(),
              (std::vector<std::string>{
                  R"(messageBoxCC("Today 2015", "Travel to 2015?", "Cancel", "Confirm"))"}));

    // Drops the opening sound and the message box call, so the checks below see only what the
    // confirmation causes.
    audio->clearCalls();
    java.clearCalls();
    confirm();
    advance(0.1);
    EXPECT_EQ(files("playEffect"), (std::vector<std::string>{"se_timemachine.mp3"}));
    // Besides the new home screen's two measurements, only the banner is switched off.
    std::vector<std::string> calls = javaCalls();
    std::erase_if(calls, [](const std::string& call) {
        return call == "getDisplayMetrics()" || call == "getScale()";
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"showAdBanner(false)"}));
    auto* fade = dynamic_cast<ct::TransitionFade*>(manager->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getColor(), ct::Color3B::WHITE);
    EXPECT_DOUBLE_EQ(fade->getDuration(), 2.0);
    // With the 0.1 s already passed this goes beyond the 2 s fade, so the home screen is then the
    // running scene.
    advance(2.0);
    EXPECT_NE(shownLayer<FrontLayer>(), nullptr);
}

TEST_F(LevelLayerTest, TheHeartFollowsTheLevelsProgressAndACompleteLevelIsDisabled) {
    struct Case {
        int stages, stage;
        const char* heart;
        bool disabled;
    };
    for (const Case& c : {Case{2, 0, "heart_0.png", false}, Case{2, 1, "heart_50.png", false},
                          Case{2, 2, "heart_100.png", true},
                          Case{3, 1, "guide_arrow.png", false}}) {  // 33 %: the page's own
        ct::ValueMap levels = gameTable("levelConfigration.plist");
        // The number of entries in "times" is the number of stages, so the cases come to 0/2 = 0
        // %, 1/2 = 50 %, 2/2 = 100 % and 1/3 = 33 %. Only the first three have a heart picture of
        // their own.
        levels["2012"].asValueMap()["times"] = ct::ValueList(c.stages, ct::Value(10));
        writePlist("levelConfigration.plist", levels);
        ct::ValueMap pages = gameTable("Levels.plist");
        // Entry 1 is the page "2012". Its heart gets a picture that no percentage uses, so the 33
        // % case shows that the page's own picture was kept.
        pages["Levels"].asValueList()[1].asValueMap()["heart"] = "guide_arrow.png";
        writePlist("Levels.plist", pages);
        ct::FileSearch::getInstance()->purgeCache();
        // The levels must be built again from the table just written. This has to come before the
        // stage is set, as the stage would be lost with the old instance.
        ZuPlayerInfo::destroyInstance();
        level("2012")->setStage(c.stage);

        LevelLayer* layer = build(nullptr);
        EXPECT_EQ(picture(layer, "2012", "heartView"), c.heart) << c.stage << "/" << c.stages;
        EXPECT_EQ(looksDisabled(layer, "2012"), c.disabled) << c.stage << "/" << c.stages;
        open(layer);
        press(layer, "2012");
        EXPECT_EQ(messageBoxes().size(), c.disabled ? 0u : 1u) << c.stage << "/" << c.stages;
        // The layer of a finished case would otherwise stay in the scene, open, and could take the
        // taps meant for the next one.
        layer->removeFromParent();
        java.clearCalls();
    }
}

TEST_F(LevelLayerTest, ThePresentYearShowsTheGirlsEconomyAndTheFutureItsLock) {
    struct Case {
        int stage;  // of every level; "2012" gives the economy
        const char* present;
        const char* future;
    };
    for (const Case& c : {Case{0, "stage0_1_image.png", "stage7_image_nodata.png"},
                          Case{1, "stage0_2_image.png", "stage7_image_nodata.png"},
                          Case{2, "stage0_3_image.png", "level/stage_20XX_image.png"}}) {
        setAllStages(c.stage);
        // The future page has to open through the other levels being complete, so its own stage is
        // kept at 0 in every case.
        level("20XX")->setStage(0);
        LevelLayer* layer = build(nullptr);
        EXPECT_EQ(picture(layer, "2015", "imageView"), c.present) << c.stage;
        EXPECT_EQ(picture(layer, "20XX", "imageView"), c.future) << c.stage;
        layer->removeFromParent();
    }
}

TEST_F(LevelLayerTest, OpensAndClosesAndEveryOpeningStartsOnTheSecondPage) {
    LevelLayer* layer = build(nullptr);
    ct::ui::PageView* pages = layer->getPageView();
    layer->show();
    advance(0.35);
    EXPECT_TRUE(isOpen(layer));
    // The layer sits at y -100, so a y of 668 inside it puts the panel's centre at 568 on the
    // screen, half of the 1136 height.
    EXPECT_EQ(pages->getPosition(), ct::Vec2(320, 668));

    // Moves away from the second page, so that the check after the next opening can only pass if
    // opening goes back to it.
    pages->scrollToPage(4);
    layer->show();
    advance(0.35);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(pages->getScale(), 0.0f);
    EXPECT_EQ(pages->getPosition(), ct::Vec2(-5120, 668));

    // Progress made meanwhile shows at the next opening (only the heart changes).
    level("2012")->setStage(1);
    open(layer);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(picture(layer, "2012", "heartView"), "heart_50.png");

    // A second press while the panel moves closes it; both presses sound.
    layer->show();
    advance(0.35);
    audio->clearCalls();
    layer->show();
    // Well short of the 0.35 s a full movement is given, so the next call to show() arrives while
    // the panel is still moving.
    advance(0.1);
    layer->show();
    advance(0.35);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(pages->getScale(), 0.0f);
    EXPECT_EQ(files("playEffect"),
              (std::vector<std::string>{"se_panel_open.mp3", "se_panel_open.mp3"}));
}

TEST_F(LevelLayerTest, TouchesOnThePanelAsDrawnTurnPagesAndTouchesAboveOrBelowCloseIt) {
    LevelLayer* layer = build(nullptr);
    open(layer);
    ct::ui::PageView* pages = layer->getPageView();
    // Where the panel is drawn: (320, 668) in the layer, which sits at y -100.
    const ct::Vec2 low = pages->convertToWorldSpace({0, 0});
    const ct::Vec2 high = pages->convertToWorldSpace({580, 680});
    // The panel is 580 by 680 and centred at (320, 568) on the screen: 320 - 290 = 30 and 568 -
    // 340 = 228. The upper corner is (320 + 290, 568 + 340) = (610, 908).
    ASSERT_EQ(low, ct::Vec2(30, 228));
    ASSERT_EQ(high, ct::Vec2(610, 908));

    // Touches on the panel, low or high, and beside it at its height keep it open.
    for (const ct::Vec2 at :
         {ct::Vec2(80, 250), ct::Vec2(500, 890), ct::Vec2(10, 600), ct::Vec2(630, 300)}) {
        // The last two points lie left and right of the panel, at x 10 and 630, but within its
        // heights of 228 to 908. Only the height decides whether a touch closes it.
        tapAt(at);
        advance(0.35);
        EXPECT_TRUE(isOpen(layer)) << at.x << ", " << at.y;
    }
    // A swipe on its lower part turns the page.
    touch(ct::TouchPhase::Began, {500, 260});
    touch(ct::TouchPhase::Moved, {300, 260});
    // The finger has gone 300 points to the left, more than the scroll threshold of 175, so the
    // view moves on from page 1 to page 2.
    touch(ct::TouchPhase::Ended, {200, 260});
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);

    // Above or below the panel: closed.
    for (const ct::Vec2 at : {ct::Vec2(320, 950), ct::Vec2(320, 200)}) {
        // 950 is above the panel's upper edge at 908 and 200 is below its lower edge at 228.
        tapAt(at);
        advance(0.35);
        EXPECT_FALSE(layer->isVisible()) << at.x << ", " << at.y;
        open(layer);
    }
    // Closed, it takes no touches: what lies below gets them.
    layer->show();
    advance(0.35);
    // The listener is asked directly: false from onTouchBegan means the touch is not claimed and
    // goes on to what lies below.
    EXPECT_FALSE(layer->getTouchListener()->onTouchBegan(nullptr, nullptr));
}

TEST_F(LevelLayerTest, AConfirmedLevelIsReachedThroughWhiteWithItsSounds) {
    struct Case {
        const char* name;
        const char* sound;
    };
    for (const Case& c :
         {Case{"2012", "se_timemachine_after.mp3"}, Case{"20XX", "se_timemachine_before.mp3"}}) {
        SCOPED_TRACE(c.name);
        // "20XX" needs all the other levels complete before it can be pressed, whereas "2012" must
        // not be complete, since a complete level is disabled.
        setAllStages(std::string(c.name) == "20XX" ? 2 : 0);
        level("20XX")->setStage(0);
        // The case before ended in the game scene, so each one gets a new scene. The fixture's
        // pointer has to follow, because build() adds the layer to it.
        scene = ct::Scene::create();
        manager->replaceScene(scene);
        // One frame lets the replacement take effect before the layer is built and tapped.
        frames(1);
        ButtomBar* bar = ButtomBar::create();
        bar->setTime(2015, 4, 1);
        scene->addChild(bar);
        LevelLayer* layer = build(nullptr);
        open(layer);
        java.clearCalls();
        press(layer, c.name);
        ASSERT_EQ(messageBoxes().size(), 1u);
        EXPECT_NE(messageBoxes()[0].find(std::string("Travel to ") + c.name + "?"),
                  std::string::npos);

        // Opening the layer has already played a sound, which must not be counted among those of
        // the travel.
        audio->clearCalls();
        java.clearCalls();
        confirm();
        advance(0.1);
        EXPECT_EQ(files("playEffect"), (std::vector<std::string>{c.sound, "se_bottun.mp3"}));
        EXPECT_EQ(javaCalls(), (std::vector<std::string>{"showAdBanner(false)"}));
        // The console rolls its date away.
        const auto* day = dynamic_cast<ct::ui::CharMapLabel*>(bar->getRootNode()
                                                                  ->getChildByName("Background")
                                                                  ->getChildByName("Panel_Day_2")
                                                                  ->getChildByName("Image_Day_2")
                                                                  ->getChildByName("Label_Day_2"));
        EXPECT_NE(day->getString(), "1");
        advance(2.0);
        ZuGameScene* game = shownLayer<ZuGameScene>();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getLevelInfo(), level(c.name));
    }
}

TEST_F(LevelLayerTest, AMessageBoxAnswerOtherThanOneDoesNothing) {
    for (int answer : {0, 2, -1}) {
        // The functions that receive the box's answer are called directly, without a layer or a
        // box, so the answer alone decides what happens.
        LevelLayer::travelHome()(answer);
        LevelLayer::travelToLevel(level("2012"), "2012")(answer);
    }
    // Longer than the 2 s fade, so a travel started by mistake would have replaced the scene by
    // the time it is compared.
    advance(2.5);
    EXPECT_TRUE(files("playEffect").empty());
    EXPECT_TRUE(javaCalls().empty());
    EXPECT_EQ(manager->getRunningScene(), scene);
}

TEST_F(LevelLayerTest, APageOfNoKnownLevelIsReportedAndDisabled) {
    ct::ValueMap pages = gameTable("Levels.plist");
    // Appended after the seven pages of the game, the new one has index 7, which is the index the
    // error has to name.
    pages["Levels"].asValueList().push_back(
        ct::ValueMap{{"name", "1960"}, {"image", "stage0_1_image.png"}});
    writePlist("Levels.plist", pages);
    ct::test::LogCapture log;
    LevelLayer* layer = build(nullptr);
    EXPECT_EQ(log.count("content error"), 1);
    EXPECT_EQ(log.count("content error: Levels.plist: 'Levels[7]/name'"), 1);
    EXPECT_TRUE(looksDisabled(layer, "1960"));
    open(layer);
    press(layer, "1960");
    advance(0.1);
    EXPECT_TRUE(messageBoxes().empty());
    // Still one after the opening and the press: the error belongs to the build and is not
    // repeated on use.
    EXPECT_EQ(log.count("content error"), 1);
}

TEST_F(LevelLayerTest, AStageFileWithoutItsMessageBoxTextsIsReportedAndItsPageDisabled) {
    for (const char* key : {"title", "msgbox"}) {
        // Read afresh for each key, so exactly one of the two texts is absent in each round.
        ct::ValueMap world = gameTable("world_2012.plist");
        world.erase(key);
        writePlist("world_2012.plist", world);
        ct::FileSearch::getInstance()->purgeCache();
        ct::test::LogCapture log;
        LevelLayer* layer = build(nullptr);
        // The absent text is reported while the layer is built, before anyone presses the button.
        EXPECT_EQ(log.count("content error"), 1) << key;
        EXPECT_EQ(log.count(std::string("content error: world_2012.plist: '") + key + "'"), 1);
        EXPECT_TRUE(looksDisabled(layer, "2012")) << key;
        open(layer);
        EXPECT_TRUE(looksDisabled(layer, "2012")) << key;  // opening keeps it
        press(layer, "2012");
        advance(0.1);
        EXPECT_TRUE(messageBoxes().empty()) << key;
        layer->removeFromParent();
    }
}

TEST_F(LevelLayerTest, ALayoutWithoutPageViewOrReadyButtonsIsReportedAndNothingBreaks) {
    // A page layout with its picture but no ready button, so the layer has nothing to grey out or
    // press on any page.
    writeText("LevelItem.csb", R"({"version": 1, "root": {"name": "Page", "type": "Panel",
        "size": [580, 680], "children": [{"name": "imageView", "type": "ImageView"}]}})");
    {
        ct::test::LogCapture log;
        LevelLayer* layer = build(nullptr);
        // All seven pages lack the button, yet the layout is reported only once.
        EXPECT_EQ(log.count("content error: LevelItem.csb: 'ReadyButton'"), 1);
        open(layer);
        EXPECT_TRUE(isOpen(layer));
        tapAt({320, 500});
        layer->removeFromParent();
    }

    writeText("LevelLayer.csb", R"({"version": 1, "root": {"name": "LevelLayer",
        "type": "Widget", "reader": "LevelLayerReader", "anchor": [0, 0], "size": [640, 1138]}})");
    // The first half of the test has already loaded LevelLayer.csb, so without this the loader
    // could hand back the earlier layout in place of the one just written.
    ct::LayoutLoader::getInstance()->purgeCache();
    ct::FileSearch::getInstance()->purgeCache();
    audio->clearCalls();
    ct::test::LogCapture log;
    LevelLayer* layer = build(nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(log.count("content error: LevelLayer.csb: 'PageView'"), 1);
    // The public methods are called straight after one another to show that each copes with there
    // being no page view.
    layer->show();
    layer->updateUI();
    layer->set201520XX();
    tapAt({320, 500});
    advance(0.5);
    // show() still plays its sound although there is no panel to move, and neither the other calls
    // nor the tap add another.
    EXPECT_EQ(files("playEffect"), (std::vector<std::string>{"se_panel_open.mp3"}));
}

}  // namespace
}  // namespace game::test
