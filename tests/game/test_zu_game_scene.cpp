// The game scene on the game's own content: its tree, the bars and the selection, the guides, the
// stage end with its cover and message box, the game over, and the content faults it survives.
// Collected characters are sent to the scene directly; real taps on the field are the level
// scenario's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ButtomBar.h"
#include "ContentHelpers.h"
#include "EndingLayer.h"
#include "FrontLayer.h"
#include "GameOverLayer.h"
#include "Introduce.h"
#include "LevelLayer.h"
#include "LevelLayerReader.h"
#include "TopBar.h"
#include "ZuGameScene.h"
#include "ZuTouchItem.h"
#include "ZuTouchItemStatus.h"
#include "ct/layout/layout_loader.h"
#include "ct/platform/transition.h"
#include "ct/scene/grid_node.h"
#include "ct/scene/label.h"
#include "ct/ui/button.h"
#include "ct/ui/char_map_label.h"
#include "ct/ui/image_view.h"
#include "ct/ui/page_view.h"
#include "ct/ui/text.h"
#include "tests/game/screen_fixture.h"
#include "tests/game/touch_probe.h"
#include "valid_fun.h"

namespace game::test {
namespace {

// The levels of the game's configuration that a play-through has to finish.
const std::vector<std::string> kLevels = {"2012", "2005", "1999", "1989", "1970", "20XX"};

// Fixture that drives a game scene through its collect event instead of touches on the field,
// while a stepped clock and recorded Java and audio calls supply what the tests compare. A test
// first prepares the store, content and level progress, then calls enter(), which leaves the scene
// in `game`; collect(), panels(), worldGrid() and cover() read that pointer and need an entry
// before them. Tests that build a scene in a loop destroy the TopBar singleton at the end of a
// pass, as TearDown does at the end of a test.
class ZuGameSceneTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so this one has to stop
        // by itself. Going on would reach getenv, which gives null for an unset variable, and a
        // std::string must not be assigned null.
        if (IsSkipped()) {
            return;
        }
        content = std::getenv("CHRONOTAP_RES");
        // Files a test writes into its own folder come before the game's.
        ct::FileSearch::getInstance()->setSearchPaths({res.string(), "res"});
        // A fixed seed makes the drand48 family give the same sequence in each run, so what the
        // world draws at random does not vary between runs.
        srand48(2015);
    }
    void TearDown() override {
        Singleton<TopBar>::destroyInstance();
        // A global outlives the fixture. Clearing it keeps the next test from starting with a
        // value this one left behind.
        valid_fun = nullptr;
        ScreenTest::TearDown();
    }

    static ZuPlayerInfo* player() { return ZuPlayerInfo::getInstance(); }
    static ZuLevelInfo* level(const std::string& name) { return player()->getLevelInfo(name); }

    // A copy of one of the game's property lists, to change and write to the test's folder.
    [[nodiscard]] ct::ValueMap gameTable(const std::string& name) const {
        // Reads from the content folder rather than through the search paths, so a test that has
        // already written its own changed copy still gets the game's table. Loops over broken
        // variants rely on this to start from a whole list each time.
        return ct::PropertyList::readFile((std::filesystem::path(content) / name).string());
    }
    // The game's level configuration with other points per stage for 2012; before the player
    // progress is first asked for.
    void setStages2012(std::initializer_list<int> times) {
        ct::ValueMap config = gameTable(ZuPlayerInfo::kLevelConfigFile);
        ct::ValueList points;
        for (int t : times) {
            points.emplace_back(t);
        }
        // Replaces only the points list of 2012 and leaves its other settings alone. {10, 9}
        // stands for two stages, with 10 points needed in stage 0 and 9 in stage 1.
        config["2012"].asValueMap()["times"] = ct::Value(points);
        writePlist(ZuPlayerInfo::kLevelConfigFile, config);
    }
    // Every level but `last` complete; `last` at its last stage, one point short.
    static void oneToGo(const std::string& last) {
        for (const std::string& name : kLevels) {
            // Stages count from 0: with two stages a level, 1 is the last one to play and 2 lies
            // past the end, which counts as complete.
            level(name)->setStage(name == last ? 1 : 2);
        }
        ZuLevelInfo* info = level(last);
        // The stage has to be set before this, because the maximum is that of the current stage.
        // With 12 points needed the level would stand at 11, and a single collect() ends it.
        info->setCurPoint(info->getMaxPointInCurrentStage() - 1);
        // Marks the level as visited, so that entering it brings no introduction panel.
        info->diveInto();
    }

    // The level's game scene as the level selection opens it, entered.
    ZuGameScene* enter(const std::string& name) {
        ct::Scene* engineScene = ZuGameScene::sceneWith(level(name));
        manager->replaceScene(engineScene);
        // The replacement takes effect with the next frame, so one frame has to pass before the
        // running scene is compared.
        frames(1);
        EXPECT_EQ(manager->getRunningScene(), engineScene);
        game = childOf<ZuGameScene>(engineScene);
        EXPECT_NE(game, nullptr);
        return game;
    }
    void collect(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // No character is passed: these tests count points and don't need one on the field.
            game->onEventCollectTouchItem(nullptr);
        }
    }
    [[nodiscard]] std::vector<Introduce*> panels() const { return childrenOf<Introduce>(game); }
    [[nodiscard]] ct::GridNode* worldGrid() const {
        // The world hangs inside the grid node that ripples it. The cast gives null if the parent
        // is of another type, and the scene must still hold its world when this is called.
        return dynamic_cast<ct::GridNode*>(game->getGameLayer()->getParent());
    }
    [[nodiscard]] ct::GridNode* cover() const {
        // The cover's grid node is a sibling of the game, not a child, so the search starts at the
        // game's parent. Looking for the EndingLayer inside tells it from other grid nodes, and
        // null means the cover has gone.
        for (ct::GridNode* grid : childrenOf<ct::GridNode>(game->getParent())) {
            if (childOf<EndingLayer>(grid) != nullptr) {
                return grid;
            }
        }
        return nullptr;
    }
    [[nodiscard]] std::vector<std::string> calls(const char* method) const {
        std::vector<std::string> found;
        for (const auto& call : java.getCalls(method)) {
            found.push_back(call.toString());
        }
        return found;
    }
    [[nodiscard]] int plays(const std::string& file) const {
        int n = 0;
        // Compares the whole file name, and each match adds 1 because a bool converts to 0 or 1.
        for (const std::string& played : files("playEffect")) {
            n += played == file;
        }
        return n;
    }
    [[nodiscard]] bool inputOn() const { return manager->getEventDispatcher()->isEnabled(); }
    [[nodiscard]] ct::TransitionFade* fade() const {
        // A running fade is itself the running scene, so the cast doubles as the test for one:
        // null means that no fade is under way.
        return dynamic_cast<ct::TransitionFade*>(manager->getRunningScene());
    }
    // The running scene's layer of type T once no fade runs.
    template <typename T>
    [[nodiscard]] T* shown() const {
        ct::Scene* running = manager->getRunningScene();
        // Gives null for as long as a fade runs, even if the incoming scene already holds the
        // layer. A non-null result therefore also proves that the transition has finished.
        return running && !fade() ? childOf<T>(running) : nullptr;
    }
    // Answers the message box by calling the native function from the Java side. No touch is
    // involved, so it works while input is switched off. A failed ASSERT leaves this helper only,
    // and the calling test goes on.
    void confirm() { ASSERT_TRUE(java.callNative(JniBriage::kClassName, "CallFun")); }
    // Releases the panel's next button until the panel has closed.
    void readToTheEnd(Introduce* closing) {
        const ct::RefPtr<Introduce> panel(closing);  // removed on closing
        // The limit of ten pages turns a panel that refuses to close into a failed expectation
        // below instead of an endless loop.
        for (int page = 0; page < 10 && panel->getParent() != nullptr; ++page) {
            tapAt(centreOf(panel->getNextButton()));
            advance(0.15);
        }
        EXPECT_EQ(panel->getParent(), nullptr) << "the panel closed";
    }

    static std::string date(ButtomBar* bar) {
        // The order of the names is the order of the digits: four for the year, two for the month,
        // two for the day, so 2012, 07 and 04 read as "20120704". The uneven underscores are part
        // of the node names, and each digit sits three levels down, in a panel, an image and a
        // label built from the same name.
        const char* const names[] = {"Year_1",   "Year_2",  "Year__3", "Year_4",
                                     "Month__1", "Month_2", "Day_1",   "Day_2"};
        std::string text;
        ct::Node* background = bar->getRootNode()->getChildByName("Background");
        for (const std::string name : names) {
            const ct::Node* label = background->getChildByName("Panel_" + name)
                                        ->getChildByName("Image_" + name)
                                        ->getChildByName("Label_" + name);
            text += dynamic_cast<const ct::ui::CharMapLabel*>(label)->getString();
        }
        return text;
    }
    // Joins two one-digit texts, tens first, so five levels read as "05" and not "5".
    static std::string counter(ButtomBar* bar) {
        ct::Node* background = bar->getRootNode()->getChildByName("Background");
        return background->getChildByName<ct::ui::Text*>("Text_Count_1")->getString() +
               background->getChildByName<ct::ui::Text*>("Text_Count_2")->getString();
    }

    std::string content;
    ZuGameScene* game = nullptr;
};

TEST_F(ZuGameSceneTest, AFirstEntryBuildsTheWorldTheBarsTheSelectionAndTheIntroduction) {
    // No home screen ran: the loader is fresh and knows no reader.
    ASSERT_FALSE(ct::LayoutLoader::getInstance()->isReaderRegistered(LevelLayerReader::kName));
    ct::test::LogCapture log;
    // Has to be read before the entry, which marks 2012 as visited and lowers the count from 6 to
    // the 5 that the bottom bar shows further down.
    ASSERT_EQ(player()->uncheckLevelCount(), 6);
    enter("2012");
    EXPECT_EQ(game->getParent()->getChildrenCount(), 1u);
    EXPECT_EQ(game->getLevelInfo(), level("2012"));

    // Drawing order: z-order first, then the order of arrival.
    const auto& children = game->getChildren();
    // An ASSERT rather than an EXPECT, because the lines below index up to children[4] and must
    // not run on a shorter list.
    ASSERT_EQ(children.size(), 5u);
    auto* grid = dynamic_cast<ct::GridNode*>(children[0]);
    auto* top = dynamic_cast<TopBar*>(children[1]);
    auto* bottom = dynamic_cast<ButtomBar*>(children[2]);
    auto* selection = dynamic_cast<LevelLayer*>(children[3]);
    auto* introduction = dynamic_cast<Introduce*>(children[4]);
    ASSERT_TRUE(grid && top && bottom && selection && introduction);
    EXPECT_EQ(grid->getLocalZOrder(), 0);
    EXPECT_EQ(top->getLocalZOrder(), 3);
    EXPECT_EQ(bottom->getLocalZOrder(), 3);
    EXPECT_EQ(selection->getLocalZOrder(), 4);
    EXPECT_EQ(introduction->getLocalZOrder(), 4);

    ZuWorld* world = game->getGameLayer();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(grid->getChildren(), std::vector<ct::Node*>{world});
    EXPECT_EQ(grid->getContentSize(), world->getContentSize());
    // The cast to the delegate base gives the address of that part of the scene, which is the
    // pointer the world holds.
    EXPECT_EQ(world->getDelegate(), static_cast<ZuWorldDelegate*>(game));
    EXPECT_EQ(world->getLevelInfo(), level("2012"));

    EXPECT_EQ(game->getTopBar(), top);
    EXPECT_EQ(top->getTitleText()->getString(), "Summer Festival 2012");
    EXPECT_EQ(top->getCurrentText()->getString(), "0");
    EXPECT_EQ(top->getMaxText()->getString(), "12");
    EXPECT_EQ(top->getPillsShown(), 1) << "the first launch's pill";

    EXPECT_EQ(selection->getCurrentLevel(), level("2012"));
    EXPECT_EQ(introduction->getPositionY(), 300);
    EXPECT_EQ(introduction->getContent(), world->getContent());
    EXPECT_TRUE(level("2012")->hasDiveInto());
    // Counted after the entry: 2012 is no longer unvisited.
    EXPECT_EQ(counter(bottom), "05");

    // The date 20120704 rolls in as 2012 / 07 / 04.
    advance(20);
    EXPECT_EQ(date(bottom), "20120704");
    EXPECT_EQ(log.count("content error"), 0);

    // The bottom bar's button opens the selection built through the reader.
    bottom->clickButton(bottom->getRedButton(), ct::ui::TouchEventType::Ended);
    advance(0.35);
    EXPECT_TRUE(selection->isVisible());
    // This screen is low (900 points): the pages open smaller, whole between the bars.
    const ct::ui::PageView* pages = selection->getPageView();
    // A bounding box is given in the parent's coordinates, so it is the parent's transform, not
    // the page view's own, that takes it to the world space in which the bars' clearances are
    // measured.
    const ct::Rect box =
        pages->getParent()->getNodeToWorldTransform().applyToRect(pages->getBoundingBox());
    EXPECT_GT(pages->getScale(), 0.5f);
    EXPECT_LT(pages->getScale(), 1.0f);
    // Half a point of tolerance absorbs rounding from the scaling.
    EXPECT_GE(box.getMinY(), LevelLayer::kBottomClearance - 0.5f);
    EXPECT_LE(box.getMaxY(), ct::SceneManager::getInstance()->getVisibleSize().height -
                                 LevelLayer::kTopClearance + 0.5f);
}

TEST_F(ZuGameSceneTest, LoadingALevelWithoutAWorldIsAFailedAssertionThatGoesOn) {
    level("2012")->diveInto();
    enter("2012");
    // The extra reference keeps the world readable after the scene lets go of it. Once the scene's
    // reference is dropped, the count is 2: this one and the one its parent node holds.
    const ct::RefPtr<ZuWorld> world(game->getGameLayer());
    game->setGameLayer(nullptr);
    EXPECT_EQ(world->getReferenceCount(), 2u) << "ours and the grid node's";
    ct::test::LogCapture log;
    game->updateGameLayer(level("2012"));
    // The expected text stops after "line ", so moving the assertion within its source file does
    // not break the test.
    EXPECT_EQ(log.count("assertion failed: m_gameLayer (Classes/ZuGameScene.cpp, void "
                        "ZuGameScene::updateGameLayer(ZuLevelInfo*), line "),
              1);
    // Runs further frames to show that the scene keeps updating without a world.
    advance(0.1);
}

TEST_F(ZuGameSceneTest, ASecondEntryShowsNoIntroductionAndTheBannerComesAfterEachEnter) {
    enter("2012");
    EXPECT_EQ(panels().size(), 1u);
    // Brackets the banner's delay: nothing has been asked for after 0.75 s, and the call is there
    // after 0.85 s.
    advance(0.75);
    EXPECT_TRUE(calls("showAdBanner").empty());
    advance(0.1);
    EXPECT_EQ(calls("showAdBanner"), std::vector<std::string>{"showAdBanner(true)"});

    // The player progress is kept between the two entries, so the level counts as visited now: no
    // panel comes and the counter stays at "05". The recorded calls are kept too, hence two banner
    // calls in total below.
    enter("2012");
    EXPECT_TRUE(panels().empty());
    EXPECT_EQ(counter(childOf<ButtomBar>(game)), "05");
    advance(0.85);
    EXPECT_EQ(calls("showAdBanner").size(), 2u);
}

TEST_F(ZuGameSceneTest, EachPointRefreshesTheTopBarAndTheStagesLastPointEndsIt) {
    setStages2012({10, 9});
    // Marks both guides as already shown, so that no guide panel joins in at the first or tenth
    // point.
    store().setBoolForKey("FirstPlay", true);
    store().setBoolForKey("FirstPlayArrow", true);
    enter("2012");
    TopBar* top = game->getTopBar();
    for (int point = 1; point < 10; ++point) {
        collect();
        EXPECT_EQ(top->getCurrentText()->getString(), std::to_string(point));
        EXPECT_EQ(top->getMaxText()->getString(), "10");
        EXPECT_FALSE(game->isStageEnded());
    }
    EXPECT_EQ(plays("se_clear.mp3"), 0);
    collect();
    EXPECT_TRUE(game->isStageEnded());
    // The bar and the level part here on purpose: the level already stands at stage 1 with 0
    // points, while the bar goes on showing the full 10 of the stage just ended.
    EXPECT_EQ(top->getCurrentText()->getString(), "10");
    EXPECT_EQ(level("2012")->getStage(), 1);
    EXPECT_EQ(level("2012")->getCurPoint(), 0);
    EXPECT_TRUE(player()->isShowComment());
    EXPECT_EQ(plays("se_clear.mp3"), 1);

    // Characters still collected while the ripple plays change nothing.
    collect(5);
    EXPECT_EQ(level("2012")->getStage(), 1);
    EXPECT_EQ(level("2012")->getCurPoint(), 0);
    EXPECT_EQ(top->getCurrentText()->getString(), "10");
    EXPECT_EQ(plays("se_clear.mp3"), 1);
    EXPECT_EQ(childrenOf<ct::GridNode>(game->getParent()).size(), 1u) << "one cover";
}

TEST_F(ZuGameSceneTest, TheUseItemGuideComesAtTheTenthPointOfAStageOfAtLeastTen) {
    struct Case {
        std::initializer_list<int> times;
        int stage;
        bool guide;  // at the tenth point
    };
    // The guide needs a stage that reaches ten points. A stage of 10 shows it on the very point
    // that ends the stage, one of 12 shows it two points earlier, and stages of 9 or 5 end before
    // it is due.
    for (const Case& c : {Case{{10, 9}, 0, true}, Case{{10, 9}, 1, false}, Case{{12, 15}, 0, true},
                          Case{{12, 5}, 1, false}}) {
        const int points = *(c.times.begin() + c.stage);
        SCOPED_TRACE(std::to_string(points) + " points");
        // The progress object has to go before the store is emptied and the new configuration
        // written, so that the next level() call builds it again from both.
        ZuPlayerInfo::destroyInstance();
        store().reset();
        store().setBoolForKey("FirstPlay", true);
        setStages2012(c.times);
        level("2012")->setStage(c.stage);
        // Without this the introduction panel would be counted along with the guide's.
        level("2012")->diveInto();
        enter("2012");
        for (int point = 1; point <= points; ++point) {
            collect();
            // Stays true past the tenth point because nobody closes the panel: in the stage of 12
            // it is still open at points 11 and 12.
            const bool expected = c.guide && point >= 10;
            ASSERT_EQ(panels().size(), expected ? 1u : 0u) << "point " << point;
            ASSERT_EQ(game->getGuideArrow() != nullptr, expected) << "point " << point;
        }
        EXPECT_EQ(store().getBoolForKey("FirstPlayArrow"), c.guide);
        EXPECT_TRUE(game->isStageEnded());
        Singleton<TopBar>::destroyInstance();
    }
}

TEST_F(ZuGameSceneTest, TheUseItemGuidesArrowBlinksOnTheTopBarUntilThePanelCloses) {
    store().setBoolForKey("FirstPlay", true);
    level("2012")->diveInto();
    // One short of ten in a stage of 12, so the next point brings the guide up without ending the
    // stage.
    level("2012")->setCurPoint(9);
    enter("2012");
    collect();
    EXPECT_FALSE(game->isStageEnded()) << "10 of 12";
    EXPECT_TRUE(store().getBoolForKey("FirstPlayArrow"));
    ASSERT_EQ(panels().size(), 1u);
    Introduce* panel = panels()[0];
    EXPECT_EQ(panel->getContent(), ct::lookup(gameTable("config_guide.plist"), "useitem"));
    EXPECT_EQ(panel->getPositionY(), 300);
    EXPECT_EQ(panel->getLocalZOrder(), 4);

    ct::ui::ImageView* arrow = game->getGuideArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getParent(), game->getTopBar());
    EXPECT_EQ(arrow->getFile(), "guide_arrow.png");
    EXPECT_EQ(arrow->getPosition(), ct::Vec2(200, 280));
    int hidden = 0;
    int seen = 0;
    // Counts both states over 120 frames instead of checking given frames, so the blink's phase
    // does not matter. More than 30 of each still rules out an arrow that stays on, stays off or
    // merely flickers once.
    for (int frame = 0; frame < 120; ++frame) {
        frames(1);
        (arrow->isVisible() ? seen : hidden) += 1;
    }
    EXPECT_GT(hidden, 30);
    EXPECT_GT(seen, 30);

    // Keeps the arrow alive after the scene drops it, so that its missing parent can be checked
    // below.
    const ct::RefPtr<ct::ui::ImageView> kept(arrow);
    readToTheEnd(panel);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(game->getGuideArrow(), nullptr);
    EXPECT_TRUE(inputOn());

    // Once only: the next stage's tenth point shows nothing.
    level("2012")->setStage(1);
    level("2012")->setCurPoint(9);
    collect();
    EXPECT_TRUE(panels().empty());
}

TEST_F(ZuGameSceneTest, TheFirstPointOfTheGameShowsTheFirstPlayGuideEvenWhenItEndsTheStage) {
    // With 0 points before, the collected point leaves the stage open; with 11 it is the twelfth
    // and ends it. The second case goes from 11 to 12 and so jumps over the tenth point, which is
    // why the other guide adds no second panel.
    for (const int before : {0, 11}) {
        SCOPED_TRACE(std::to_string(before) + " points before");
        // Clears the flag that the pass before has set. The progress object is kept, so stage and
        // points are put back by hand.
        store().reset();
        level("2012")->setStage(0);
        level("2012")->setCurPoint(before);
        level("2012")->diveInto();
        enter("2012");
        collect();
        EXPECT_TRUE(store().getBoolForKey("FirstPlay"));
        ASSERT_EQ(panels().size(), 1u);
        EXPECT_EQ(panels()[0]->getContent(),
                  ct::lookup(gameTable("config_guide.plist"), "firstplay"));
        EXPECT_EQ(panels()[0]->getPositionY(), 300);
        EXPECT_EQ(panels()[0]->getLocalZOrder(), 4);
        EXPECT_EQ(game->isStageEnded(), before == 11);
        collect();
        EXPECT_EQ(panels().size(), 1u) << "once";
        Singleton<TopBar>::destroyInstance();
    }
}

TEST_F(ZuGameSceneTest, AStageEndRipplesCoversAsksAndTravelsHome) {
    store().setBoolForKey("FirstPlay", true);
    ZuLevelInfo* info = level("2005");
    info->diveInto();
    // The stage takes 14 points, so the single collect() below ends it.
    info->setCurPoint(13);
    enter("2005");
    advance(1);
    collect();

    EXPECT_EQ(plays("se_clear.mp3"), 1);
    EXPECT_EQ(info->getStage(), 1);
    EXPECT_EQ(info->getCurPoint(), 0);
    // 2005 raises her faces: the new status is recorded.
    EXPECT_EQ(player()->getPersonalityValue(PersonalityTypeFaces), 1);
    EXPECT_TRUE(store().getBoolForKey("status_1_0_0"));
    EXPECT_TRUE(player()->isShowComment());

    // The field ripples through its grid node; the cover's own grid node lies over the game.
    ct::GridNode* field = worldGrid();
    ASSERT_NE(field, nullptr);
    ct::GridNode* ending = cover();
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(game->getParent()->getChildren(), (std::vector<ct::Node*>{game, ending}));
    // One second in, both grids should be in mid-wave. Vertices move to either side of the plane,
    // so the height is compared by its absolute value.
    advance(1);
    for (const ct::GridNode* grid : {field, ending}) {
        EXPECT_TRUE(grid->isGridActive());
        EXPECT_EQ(grid->getGridColumns(), 40);
        EXPECT_EQ(grid->getGridRows(), 40);
        float highest = 0;
        for (const ct::GridVertex& vertex : grid->getVertices()) {
            highest = std::max(highest, std::abs(vertex.z));
        }
        EXPECT_GT(highest, 1.0f);
    }

    // Brackets the end of the ripple: 1 + 2.9 = 3.9 s after the last point the cover still lies
    // there and no box has come; at 4.05 s the cover has gone and the box has been asked for.
    advance(2.9);  // 3.9 s
    EXPECT_NE(cover(), nullptr);
    EXPECT_TRUE(calls("messageBoxC").empty());
    advance(0.15);
    EXPECT_EQ(cover(), nullptr);
    EXPECT_EQ(
        calls("messageBoxC"),
        std::vector<std::string>{
            R"(messageBoxC("Stage cleared! 2005's visitors are back in their own time.", "", "Confirm", "Confirm"))"});
    // Ripple B leaves the field flat on a finer grid.
    EXPECT_EQ(field->getGridColumns(), 50);
    for (const ct::GridVertex& vertex : field->getVertices()) {
        ASSERT_EQ(vertex.z, 0);
    }

    confirm();
    advance(0.05);
    EXPECT_EQ(plays("se_timemachine.mp3"), 1);
    ASSERT_NE(fade(), nullptr);
    EXPECT_EQ(fade()->getColor(), ct::Color3B::WHITE);
    EXPECT_DOUBLE_EQ(fade()->getDuration(), 2.0);
    EXPECT_NE(childOf<FrontLayer>(fade()->getIncomingScene()), nullptr);
    // The fade has already begun in the 0.05 s before, so its full length of 2 s is enough to
    // finish it.
    advance(2.0);
    EXPECT_NE(shown<FrontLayer>(), nullptr);
    EXPECT_TRUE(inputOn());
}

TEST_F(ZuGameSceneTest, TheLastStageOfTheLastLevelEndsThePlayThroughWithTheTurnsScreen) {
    struct Case {
        int turn;
        const char* entry;
        int nextTurn;
    };
    const ct::ValueMap gameOver = gameTable("GameOver.plist");
    // The endings alternate after the first play-through: turn 0 shows entry "1" and leads to turn
    // 1, turn 1 shows "2" and leads to turn 2, and turn 2 shows "1" again and leads back to turn
    // 1.
    for (const Case& c : {Case{0, "1", 1}, Case{1, "2", 2}, Case{2, "1", 1}}) {
        SCOPED_TRACE("turn " + std::to_string(c.turn));
        ZuPlayerInfo::destroyInstance();
        store().reset();
        store().setBoolForKey("FirstPlay", true);
        player()->turnAdd(c.turn);
        oneToGo("20XX");
        // The counts below are meant for one pass, so calls recorded in the pass before have to go
        // first.
        java.clearCalls();
        audio->clearCalls();
        ct::test::LogCapture log;
        enter("20XX");
        collect();

        EXPECT_EQ(plays("se_clear.mp3"), 1);
        EXPECT_TRUE(worldGrid()->isGridActive());
        EXPECT_EQ(log.count("~~~"), 1);
        // The next turn started: every level is back at its start.
        EXPECT_EQ(player()->getTurn(), c.nextTurn);
        for (const std::string& name : kLevels) {
            EXPECT_EQ(level(name)->getStage(), 0) << name;
        }
        advance(0.05);
        ASSERT_NE(fade(), nullptr);
        EXPECT_EQ(fade()->getColor(), ct::Color3B::WHITE);
        EXPECT_DOUBLE_EQ(fade()->getDuration(), 2.0);
        advance(2.0);
        GameOverLayer* over = shown<GameOverLayer>();
        ASSERT_NE(over, nullptr);
        const ct::ValueMap& entry = ct::lookup(gameOver, c.entry).asValueMap();
        EXPECT_EQ(over->getBackground()->getFile(), ct::lookup(entry, "background").asString());
        EXPECT_EQ(over->getContent(), ct::lookup(entry, "content").asString());
        EXPECT_EQ(log.count("content error"), 0);

        // The scroll, then the finishing tap: home through black. No stage-end box came.
        for (int i = 0; i < 120 && !over->getHintLabel()->isVisible(); ++i) {
            advance(0.5);
        }
        ASSERT_TRUE(over->getHintLabel()->isVisible());
        EXPECT_TRUE(calls("messageBoxC").empty());
        tapAt({320, 450});
        advance(0.05);
        ASSERT_NE(fade(), nullptr);
        EXPECT_EQ(fade()->getColor(), ct::Color3B::BLACK);
        EXPECT_DOUBLE_EQ(fade()->getDuration(), 2.0);
        advance(2.0);
        EXPECT_NE(shown<FrontLayer>(), nullptr);
        Singleton<TopBar>::destroyInstance();
    }
}

TEST_F(ZuGameSceneTest, ABrokenGuideIsReportedOnceAndThePlayGoesOn) {
    struct Case {
        const char* key;
        bool removed;  // else not a dictionary
    };
    // Breaks each guide in two ways, by leaving its entry out and by giving a text where a
    // dictionary belongs. Both have to give the same single report.
    for (const Case& c : {Case{"firstplay", true}, Case{"useitem", true}, Case{"firstplay", false},
                          Case{"useitem", false}}) {
        SCOPED_TRACE(std::string(c.key) + (c.removed ? " missing" : " a text"));
        ZuPlayerInfo::destroyInstance();
        store().reset();
        // The list written below has to be found in the test's folder, so lookups remembered from
        // earlier must not answer for it.
        ct::FileSearch::getInstance()->purgeCache();
        ct::ValueMap guide = gameTable("config_guide.plist");
        if (c.removed) {
            guide.erase(c.key);
        } else {
            guide[c.key] = ct::Value("Tap!");
        }
        writePlist("config_guide.plist", guide);
        level("2012")->diveInto();
        // The store is empty, so the first-play guide is still open, and the tenth point makes the
        // other one due as well: one collect() triggers both.
        level("2012")->setCurPoint(9);
        ct::test::LogCapture log;
        enter("2012");
        collect();  // both guides are due at once
        EXPECT_EQ(log.count("content error"), 1);
        EXPECT_EQ(log.count(std::string("content error: config_guide.plist: '") + c.key), 1);
        // The other guide still shows; both are done with.
        const std::string other = std::string(c.key) == "firstplay" ? "useitem" : "firstplay";
        ASSERT_EQ(panels().size(), 1u);
        EXPECT_EQ(panels()[0]->getContent(), ct::lookup(guide, other));
        EXPECT_EQ(game->getGuideArrow() != nullptr, other == "useitem");
        EXPECT_TRUE(store().getBoolForKey("FirstPlay"));
        EXPECT_TRUE(store().getBoolForKey("FirstPlayArrow"));
        // Two more points make 12 and end the stage, which shows both that the fault is not
        // reported again and that play goes on to the end.
        collect(2);
        EXPECT_EQ(log.count("content error"), 1) << "reported once";
        EXPECT_TRUE(game->isStageEnded());
        Singleton<TopBar>::destroyInstance();
    }
}

TEST_F(ZuGameSceneTest, AGameOverWithoutTheTurnsEntryGoesHomeAndStartsTheNextTurn) {
    ct::ValueMap gameOver = gameTable("GameOver.plist");
    // A fresh player stands at turn 0, whose ending is entry "1", so removing that entry leaves
    // this game over without a screen.
    gameOver.erase("1");
    writePlist("GameOver.plist", gameOver);
    store().setBoolForKey("FirstPlay", true);
    oneToGo("20XX");
    ct::test::LogCapture log;
    enter("20XX");
    collect();
    EXPECT_EQ(log.count("content error"), 1);
    EXPECT_EQ(log.count("content error: GameOver.plist: '1'"), 1);
    // Otherwise every level stays done and no level can be played any more.
    EXPECT_EQ(player()->getTurn(), 1);
    EXPECT_FALSE(player()->getIsAllTaskDone());
    EXPECT_EQ(level("2012")->getStage(), 0);
    advance(0.05);
    ASSERT_NE(fade(), nullptr);
    EXPECT_EQ(fade()->getColor(), ct::Color3B::WHITE);
    EXPECT_NE(childOf<FrontLayer>(fade()->getIncomingScene()), nullptr);
    advance(2.0);
    EXPECT_NE(shown<FrontLayer>(), nullptr);
    EXPECT_TRUE(inputOn());
}

TEST_F(ZuGameSceneTest, AGameOverEntryWithoutItsTextIsReportedAndScrollsNothing) {
    ct::ValueMap gameOver = gameTable("GameOver.plist");
    // Changes the nested dictionary in place. The entry itself stays, so the game over screen
    // still comes, with its background but with an empty text.
    gameOver["1"].asValueMap().erase("content");
    writePlist("GameOver.plist", gameOver);
    store().setBoolForKey("FirstPlay", true);
    oneToGo("20XX");
    ct::test::LogCapture log;
    enter("20XX");
    collect();
    EXPECT_EQ(log.count("content error"), 1);
    // The dotted key gives the path inside the list: "content" within entry "1".
    EXPECT_EQ(log.count("content error: GameOver.plist: '1.content'"), 1);
    advance(2.05);
    GameOverLayer* over = shown<GameOverLayer>();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getContent(), "");
    EXPECT_EQ(over->getBackground()->getFile(),
              ct::lookup(gameOver["1"].asValueMap(), "background").asString());
}

TEST_F(ZuGameSceneTest, ASelectionLayoutNotBuiltByItsReaderIsReportedAndThePlayGoesOn) {
    // Takes the place of the game's layout, because the test's folder is searched first. Its root
    // is a plain Widget, not what the level selection's reader would build.
    writeText("LevelLayer.csb",
              R"({"version": 1, "root": {"name": "LevelLayer", "type": "Widget"}})");
    store().setBoolForKey("FirstPlay", true);
    level("2012")->diveInto();
    ct::test::LogCapture log;
    enter("2012");
    EXPECT_EQ(log.count("content error"), 1);
    EXPECT_EQ(log.count("content error: LevelLayer.csb: 'root'"), 1);
    EXPECT_EQ(childOf<LevelLayer>(game), nullptr);
    ButtomBar* bottom = childOf<ButtomBar>(game);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(counter(bottom), "05");
    // Its button has nothing to open.
    bottom->clickButton(bottom->getRedButton(), ct::ui::TouchEventType::Ended);
    advance(0.5);
    collect();
    EXPECT_EQ(game->getTopBar()->getCurrentText()->getString(), "1");
}

TEST_F(ZuGameSceneTest, InputSwitchedOffAtTheStageEndIsBackAfterTheFadeHome) {
    for (const bool punch : {false, true}) {
        SCOPED_TRACE(punch ? "mid-punch" : "mid-closing of the menu's catcher");
        store().reset();
        store().setBoolForKey("FirstPlay", true);
        level("2012")->setStage(0);
        level("2012")->diveInto();
        level("2012")->setCurPoint(11);
        enter("2012");
        advance(1);
        collect();
        // Past the ripple, so the cover has gone and the message box is waiting for its answer.
        advance(4.05);
        ASSERT_EQ(cover(), nullptr);
        TopBar* top = game->getTopBar();
        if (punch) {
            // The hero reaches a wanderer: the punch switches input off for up to 2 s.
            ZuWorld* world = game->getGameLayer();
            ZuTouchItem* wanderer = nullptr;
            // Takes a walking character other than the hero. If several walk, the last one in the
            // list is used; which one makes no difference here.
            for (const auto& item : world->getItems()) {
                if (item.get() != world->getMainCharacter() &&
                    item->getCurrentStatus() == TouchItemStatusWalking) {
                    wanderer = item.get();
                }
            }
            ASSERT_NE(wanderer, nullptr);
            world->ZuTouchItemMoveToTouchItem(wanderer);
        } else {
            tapAt(centreOf(top->getPillButton()));
            advance(0.2);
            tapAt({320, 100});  // the catcher: input off while the menu folds
        }
        // Makes sure that input really is off before the answer comes; otherwise the checks after
        // the fade would prove nothing.
        ASSERT_FALSE(inputOn());
        confirm();
        advance(0.05);
        ASSERT_NE(fade(), nullptr);
        EXPECT_FALSE(inputOn()) << "off through the fade";
        advance(2.0);
        EXPECT_NE(shown<FrontLayer>(), nullptr);
        EXPECT_TRUE(inputOn());
        // Leaves time for whatever the old scene had pending, such as the end of a punch of up to
        // 2 s, and checks that input is still on afterwards.
        advance(3);
        EXPECT_TRUE(inputOn());
        Singleton<TopBar>::destroyInstance();
    }
}

TEST_F(ZuGameSceneTest, TheMenuUsesAPillToRefillTheFieldAndLogsVideoAndShare) {
    store().setBoolForKey("FirstPlay", true);
    level("2012")->diveInto();
    enter("2012");
    advance(0.5);
    ZuWorld* world = game->getGameLayer();
    TopBar* top = game->getTopBar();
    const int before = world->getCurrentItemCount();
    // Without a free place on the field the refill could not be told from no refill at all.
    ASSERT_LT(before, world->getMaxTouchItemCount());
    ASSERT_EQ(player()->getPills(), 1);
    ct::test::LogCapture log;

    // Each menu button leaves the catcher, which the next tap outside takes away.
    const auto press = [&](ct::ui::Button* button) {
        tapAt(centreOf(top->getPillButton()));
        advance(0.2);
        tapAt(centreOf(button));
        advance(0.1);
        tapAt({320, 100});
        advance(0.2);
    };
    press(top->getUseButton());
    EXPECT_EQ(player()->getPills(), 0);
    EXPECT_EQ(world->getCurrentItemCount(), world->getMaxTouchItemCount());
    EXPECT_EQ(top->getPillsShown(), 0);

    // Compares whole lines, since a search for "1" inside the text would also hit other lines that
    // contain the digit.
    const auto lines = [&](const char* text) {
        int n = 0;
        for (const auto& line : log.lines()) {
            n += line.text == text;
        }
        return n;
    };
    press(top->getVideoButton());
    EXPECT_EQ(lines("1"), 1);
    EXPECT_EQ(lines("2"), 0);
    press(top->getShareButton());
    // The video's line is still there once and no second has come, so the share button logged its
    // own line alone.
    EXPECT_EQ(lines("1"), 1);
    EXPECT_EQ(lines("2"), 1);
}

// The clock's menu as a player uses it: a pill's refill is seen on the field, and a video's pill
// at the badge, on the game's own bar.
TEST_F(ZuGameSceneTest, APillRefillsTheFieldInSightAndAVideosPillRisesFromTheBadge) {
    store().setBoolForKey("FirstPlay", true);
    level("2012")->diveInto();
    enter("2012");
    advance(0.5);
    ZuWorld* world = game->getGameLayer();
    TopBar* top = game->getTopBar();
    // The number of free places, which is also the number of characters the pill has to bring in:
    // with a maximum of 10 and 7 present, 3 would have to pop in.
    const int newcomers = world->getMaxTouchItemCount() - world->getCurrentItemCount();
    ASSERT_GT(newcomers, 0);
    // Counts the characters whose entrance is still running. The action sits on the root node of
    // the character's picture, not on the item, so it is looked up there by its tag.
    const auto popping = [&] {
        int n = 0;
        for (const ct::RefPtr<ZuTouchItem>& item : world->getItems()) {
            n += item->getRender()->getRootNode()->getActionByTag(ZuWorld::kEntranceTag) != nullptr;
        }
        return n;
    };

    tapAt(centreOf(top->getPillButton()));
    advance(0.2);
    tapAt(centreOf(top->getUseButton()));
    EXPECT_EQ(popping(), newcomers) << "from the tap's own frame";
    EXPECT_NE(world->getChildByName(ZuWorld::kRefillFlashName), nullptr);
    EXPECT_EQ(alerts->getAlerts(), (std::vector<ct::NativeAlert>{{"Use Clock", "Success"}}));
    advance(0.5);
    EXPECT_EQ(popping(), 0);
    EXPECT_EQ(world->getChildByName(ZuWorld::kRefillFlashName), nullptr);
    EXPECT_EQ(world->getCurrentItemCount(), world->getMaxTouchItemCount());

    // Grants the video's pill by calling the native function from the Java side, with no video
    // involved.
    ASSERT_TRUE(java.callNative(JniBriage::kClassName, "AddItem"));
    advance(0.05);
    ct::Node* gift = top->getGift();
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getChildByName<ct::Label*>(TopBar::kGiftTextName)->getString(), "+1");
    EXPECT_EQ(top->getPillCountText()->getString(), "1");
    // Builds the gift's box in world space from its two opposite corners, so that the next check
    // can tell whether the whole of it lies inside the window and not just its position.
    const ct::Vec2 corner = gift->convertToWorldSpace({0, 0});
    const ct::Vec2 far =
        gift->convertToWorldSpace({gift->getContentSize().width, gift->getContentSize().height});
    const ct::Rect box(corner.x, corner.y, far.x - corner.x, far.y - corner.y);
    EXPECT_TRUE(ct::Rect(ct::Vec2(), manager->getWinSize()).containsRect(box));
    // Together with the 0.05 s before, this passes the gift's full time: it has gone by then,
    // while the pill it announced stays in the count.
    advance(TopBar::kGiftSeconds);
    EXPECT_EQ(top->getGift(), nullptr);
    EXPECT_EQ(top->getPillCountText()->getString(), "1");
}

}  // namespace
}  // namespace game::test
