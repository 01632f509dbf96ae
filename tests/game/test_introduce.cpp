// The stage introduction on the game's own layout: pages, the closing shrink and the touches it
// keeps from the screen below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Introduce.h"
#include "ct/ui/button.h"
#include "ct/ui/text.h"
#include "tests/game/screen_fixture.h"
#include "tests/game/touch_probe.h"

namespace {

using game::test::centreOf;
using game::test::TouchProbe;

// A panel placed as its callers place it (y 300, z-order 4) over a probe standing for the screen
// below.
class IntroduceTest : public game::test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        screen = ct::Layer::create();
        scene->addChild(screen);
        below = TouchProbe::create();
        screen->addChild(below, 0);
    }

    Introduce* open(const ct::ValueMap& pages) {
        panel = Introduce::createWithContent(pages);
        panel->setPositionY(300);
        screen->addChild(panel, 4);
        return panel.get();
    }
    void next() { tapAt(centreOf(panel->getNextButton())); }
    [[nodiscard]] std::string page() const { return panel->getContentText()->getString(); }
    [[nodiscard]] bool inputOn() const { return manager->getEventDispatcher()->isEnabled(); }
    // Releases the next button until the panel starts closing (input goes off); the pages seen
    // on the way, the first one included.
    std::vector<std::string> readToTheEnd() {
        std::vector<std::string> pages{page()};
        for (int i = 0; i < 20 && inputOn(); ++i) {
            next();
            if (inputOn()) {
                pages.push_back(page());
            }
        }
        return pages;
    }

    ct::Layer* screen = nullptr;
    TouchProbe* below = nullptr;
    ct::RefPtr<Introduce> panel;
};

TEST_F(IntroduceTest, EachReleaseShowsTheNextPageAndTheLastOneCloses) {
    open({{"0", "A"}, {"1", "B"}, {"2", "C"}});
    int calls = 0;
    panel->setCallBack([&] {
        ++calls;
        EXPECT_EQ(panel->getParent(), screen) << "the callback runs before the panel goes";
    });
    EXPECT_EQ(page(), "A");
    EXPECT_EQ(panel->getPageIndex(), 1);
    next();
    EXPECT_EQ(page(), "B");
    next();
    EXPECT_EQ(page(), "C");
    EXPECT_EQ(panel->getPageIndex(), 3);
    next();
    EXPECT_EQ(page(), "C") << "the last release closes";
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(calls, 0) << "after the shrink";
    advance(Introduce::kCloseSeconds);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_TRUE(inputOn());
    advance(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(files("playEffect"), std::vector<std::string>(3, "se_bottun.mp3"));
}

TEST_F(IntroduceTest, PagesComeByNumberAndTheCountOfEntriesDecidesTheClose) {
    struct Case {
        const char* name;
        ct::ValueMap pages;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"one page", {{"0", "only"}}, {"only"}},
        {"no pages", {}, {""}},
        // Key "1" is absent: an empty page, and the two entries still close after two pages.
        {"a gap", {{"0", "A"}, {"2", "C"}}, {"A", ""}},
        {"numbers by value, not by text order",
         {{"0", "A"},
          {"1", "B"},
          {"10", "K"},
          {"2", "C"},
          {"3", "D"},
          {"4", "E"},
          {"5", "F"},
          {"6", "G"},
          {"7", "H"},
          {"8", "I"},
          {"9", "J"}},
         {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}},
        {"a page that is not text", {{"0", 2015}}, {"2015"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio->clearCalls();
        open(c.pages);
        EXPECT_EQ(readToTheEnd(), c.shown);
        EXPECT_EQ(files("playEffect").size(), c.shown.size()) << "every release, the last too";
        advance(Introduce::kCloseSeconds);
        EXPECT_EQ(panel->getParent(), nullptr);
        EXPECT_TRUE(inputOn());
    }
}

TEST_F(IntroduceTest, TheOpenPanelKeepsEveryTouchFromTheScreenBelow) {
    open({{"0", "A"}, {"1", "B"}});
    auto* background = panel->getRootNode()->getChildByName("Image_Background");
    auto* blocker = panel->getRootNode()->getChildByName("Panel_1");
    ASSERT_NE(background, nullptr);
    ASSERT_NE(blocker, nullptr);
    const ct::Size window = manager->getWinSize();
    for (const ct::Vec2 at : {centreOf(background), centreOf(panel->getContentText()),
                              ct::Vec2(5, 5), ct::Vec2(window.width - 5, window.height - 5)}) {
        tapAt(at);
    }
    EXPECT_EQ(below->taps, 0);
    EXPECT_EQ(page(), "A") << "only the next button turns the page";

    next();
    next();
    tapAt({5, 5});
    EXPECT_EQ(below->taps, 0) << "no input while the panel shrinks";
    advance(Introduce::kCloseSeconds);
    tapAt({5, 5});
    EXPECT_EQ(below->taps, 1) << "gone, the screen takes touches again";
}

// The closing shrink switches all input off and only its own last step switches it on; a scene
// that replaces the screen meanwhile must not inherit a dead screen.
TEST_F(IntroduceTest, ASceneReplacedWhileThePanelClosesTakesInput) {
    int calls = 0;
    open({{"0", "A"}})->setCallBack([&] { ++calls; });
    next();
    ASSERT_FALSE(inputOn());
    ct::Scene* nextScene = ct::Scene::create();
    TouchProbe* probe = TouchProbe::create();
    nextScene->addChild(probe);
    manager->replaceScene(nextScene);
    scene = nextScene;
    frames(1);
    EXPECT_TRUE(inputOn());
    tapAt({5, 5});
    EXPECT_EQ(probe->taps, 1);
    advance(1);
    EXPECT_EQ(calls, 0) << "the shrink went with its scene";
}

// Without its layout file the panel shows nothing and takes no touches; the loader names the
// file once.
class IntroduceWithoutLayoutTest : public game::test::GameTest {};

TEST_F(IntroduceWithoutLayoutTest, ThePanelIsEmptyAndHarmless) {
    ct::test::LogCapture log;
    ct::RefPtr<Introduce> panel(Introduce::createWithContent({{"0", "A"}, {"1", "B"}}));
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel.get(), 4);
    EXPECT_EQ(log.count("IntroduceLayer.csb"), 1);
    EXPECT_EQ(panel->getNextButton(), nullptr);
    EXPECT_EQ(panel->getPageIndex(), 1);
    panel->show();
    EXPECT_EQ(panel->getPageIndex(), 2);
    TouchProbe* below = TouchProbe::create();
    scene->addChild(below, 0);
    tapAt({320, 450});
    EXPECT_EQ(below->taps, 1);
}

}  // namespace
