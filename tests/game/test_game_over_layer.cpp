/*
 * Checks the game-over screen by building it over a scene and stepping frames at 60 a second.
 * Credits scroll over a picture, then a hint appears and one tap on the picture leaves the screen
 * through the callback. The fixture reads the game's own table, and show() puts a layer in the
 * scene and keeps it in a member that the other helpers measure and tap. So show() has to come
 * before labelHeight() and scrollEndFrame(), whose results depend on the height of the text just
 * shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ContentHelpers.h"
#include "GameOverLayer.h"
#include "ZuLevelInfo.h"
#include "ct/scene/label.h"
#include "ct/ui/image_view.h"
#include "tests/game/screen_fixture.h"

namespace {

using game::test::ScreenTest;

class GameOverLayerTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        loadConfig(gameOver, "GameOver.plist");
        win = manager->getWinSize();
    }

    // The entry of a play-through ("1" or "2") of the game's own table.
    [[nodiscard]] std::string entryText(const std::string& turn, const char* key) const {
        return ct::lookup(ct::lookup(gameOver, turn).asValueMap(), key).asString();
    }
    // The picture is the first play-through's whatever the text, so tests vary only the credits.
    // The scene keeps the layer alive; a test that shows a second one removes the first itself.
    GameOverLayer* show(const std::string& content, std::function<void()> callback = {}) {
        layer = GameOverLayer::create(entryText("1", "background"), content, std::move(callback));
        scene->addChild(layer);
        return layer;
    }
    [[nodiscard]] float labelHeight() const {
        return layer->getScrollingLabel()->getContentSize().height;
    }
    // The frame on which the scroll has certainly ended (a frame of rounding either way).
    [[nodiscard]] int scrollEndFrame() const {
        // A text 100 points high takes 2 + 100 / 25 = 6 s, which is frame 360. Rounding up keeps a
        // fraction of a frame from giving a number too early.
        return static_cast<int>(std::ceil((2.0 + labelHeight() / 25.0) * 60.0));
    }
    void tapPicture() { tapAt(ct::Vec2(win.width / 2, 300)); }

    ct::ValueMap gameOver;
    ct::Size win;
    // Null until the first show(), which is how the looping tests know whether an earlier layer
    // has to be removed.
    GameOverLayer* layer = nullptr;
};

TEST_F(GameOverLayerTest, EveryPlayThroughHasAPictureAndCreditsWithRealLineBreaks) {
    for (const char* turn : {"1", "2"}) {
        SCOPED_TRACE(turn);
        const std::string content = entryText(turn, "content");
        // The screen shows the text as it stands: no backslash-n left to convert.
        EXPECT_EQ(content.find("\\n"), std::string::npos);
        EXPECT_NE(content.find('\n'), std::string::npos);
        ct::test::LogCapture log;
        auto* screen = GameOverLayer::create(entryText(turn, "background"), content, {});
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getBackground()->getContentSize().width, 640);
        EXPECT_GE(screen->getBackground()->getContentSize().height, 900);
        // GoogleTest evaluates the streamed text only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    }
}

TEST_F(GameOverLayerTest, BuildsThePictureTheCreditsAndTheHiddenHint) {
    show(entryText("1", "content"));
    ct::ui::ImageView* background = layer->getBackground();
    EXPECT_EQ(background->getParent(), layer);
    EXPECT_EQ(background->getAnchorPoint(), ct::Vec2(0, 0));
    EXPECT_EQ(background->getPosition(), ct::Vec2(0, 0));
    EXPECT_TRUE(background->isTouchEnabled());

    ct::Label* credits = layer->getScrollingLabel();
    EXPECT_EQ(credits->getParent(), background);
    EXPECT_EQ(credits->getString(), entryText("1", "content"));
    EXPECT_EQ(credits->getSystemFontSize(), 35);
    EXPECT_EQ(credits->getDisplayedColor(), ct::Color3B::BLACK);
    EXPECT_EQ(credits->getHorizontalAlignment(), ct::TextAlignment::Center);
    // A picture 640 points wide gives a wrapping width of 540. The measured text may be narrower
    // than that but never wider.
    EXPECT_EQ(credits->getDimensions().width, background->getContentSize().width - 100);
    EXPECT_LE(credits->getContentSize().width, background->getContentSize().width - 100);

    ct::Label* hint = layer->getHintLabel();
    EXPECT_EQ(hint->getParent(), layer);
    EXPECT_EQ(hint->getString(),
              "After passing each customs barrier\nWe could unlock the new future for us two.");
    EXPECT_EQ(hint->getLineCount(), 2u);
    EXPECT_EQ(hint->getPosition(), ct::Vec2(win.width / 2, 100));
    EXPECT_EQ(hint->getSystemFontSize(), 30);
    EXPECT_EQ(hint->getDisplayedColor(), (ct::Color3B{255, 0, 0}));
    EXPECT_EQ(hint->getHorizontalAlignment(), ct::TextAlignment::Center);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(layer->isScrollFinished());
}

// The text waits 2 s below the bottom edge, then rises evenly for (its height / 25) seconds
// until it has left the top edge; only then does the hint show.
TEST_F(GameOverLayerTest, CreditsRiseForTheirHeightOverTwentyFiveSecondsAfterTheDelay) {
    struct Case {
        const char* name;
        std::string content;
    };
    std::string paragraph;
    // 640 characters without a line break, so any further lines come from wrapping alone.
    for (int i = 0; i < 40; ++i) {
        paragraph += "the years go by ";
    }
    std::string tall;  // about 500 points of 35-point lines
    for (int i = 0; i < 12; ++i) {
        tall += "line\n";
    }
    const std::vector<Case> cases = {
        {"one line", "The end"},
        {"a paragraph wrapped at the width", paragraph},
        {"a tall list of lines", tall},
        {"the first credits", entryText("1", "content")},
        {"the second credits", entryText("2", "content")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (layer) {
            layer->removeFromParent();
        }
        show(c.content);
        ct::Label* credits = layer->getScrollingLabel();
        const float h = labelHeight();
        // The height is a divisor below and sets the length of the scroll, so zero would make the
        // rest meaningless.
        ASSERT_GT(h, 0);
        if (c.content == paragraph) {
            EXPECT_GT(credits->getLineCount(), 3u);
        }
        // With h = 100 the text's centre starts at -100, its top edge 50 points below the screen,
        // and ends 50 points above the screen's top, where its bottom edge has just left.
        const float startY = -(h / 2) - 50;
        const float endY = win.height + h / 2;
        EXPECT_FLOAT_EQ(credits->getPosition().y, startY);

        frames(119);  // still waiting
        EXPECT_FLOAT_EQ(credits->getPosition().y, startY);
        // A third of the time, a third of the way (within a frame's travel).
        const double seconds = h / 25.0;
        const int third = static_cast<int>(seconds * 60 / 3);
        // The single extra frame completes the 120 of the delay; the others are spent moving. With
        // h = 100 the scroll lasts 240 frames, so third is 80.
        frames(1 + third);
        // On a screen 900 points high, h = 100 gives 1050 points in 240 frames, or 4.375 a frame;
        // that is also the tolerance, as the movement may begin a frame early or late.
        const double perFrame = (endY - startY) / (seconds * 60);
        EXPECT_NEAR(credits->getPosition().y, startY + perFrame * third, perFrame);
        EXPECT_FLOAT_EQ(credits->getPosition().x, win.width / 2);
        EXPECT_FALSE(layer->getHintLabel()->isVisible());

        const int end = scrollEndFrame();
        // 120 + third frames have passed, so this stops two frames before the end. With h = 100
        // the end is 360: 200 have passed, 158 follow, and the count stands at 358.
        frames(end - 1 - 120 - third - 1);
        EXPECT_FALSE(layer->getHintLabel()->isVisible());
        EXPECT_FALSE(layer->isScrollFinished());
        // Reaches the computed end. The hint and the flag may change on either of these two
        // frames, which absorbs the rounding.
        frames(2);
        EXPECT_TRUE(layer->getHintLabel()->isVisible());
        EXPECT_TRUE(layer->isScrollFinished());
        EXPECT_FLOAT_EQ(credits->getPosition().y, endY);
        EXPECT_FLOAT_EQ(credits->getPosition().x, win.width / 2);
    }
}

TEST_F(GameOverLayerTest, TapsBeforeTheScrollEndsAreNotRemembered) {
    // Seconds after the screen is shown: in the delay, just after it, late in the scroll.
    for (const double at : {0.5, 2.1, 0.0}) {
        SCOPED_TRACE(at);
        if (layer) {
            layer->removeFromParent();
        }
        int runs = 0;
        show(entryText("2", "content"), [&] { ++runs; });
        // The 0.0 in the list is a marker, not a time: it stands for three frames before the end,
        // which differs with the text's height. The others give frames 30 and 126, the second
        // being six frames into the scroll.
        const int tapFrame = at > 0 ? static_cast<int>(at * 60) : scrollEndFrame() - 3;
        frames(tapFrame);
        tapPicture();
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(layer->isScrollFinished());
        frames(scrollEndFrame() - tapFrame);
        ASSERT_TRUE(layer->isScrollFinished());
        // One more second after the end, in which a tap kept from earlier would show itself by
        // running the callback.
        frames(60);
        EXPECT_EQ(runs, 0);
    }
}

TEST_F(GameOverLayerTest, TwoTapsAfterTheScrollRunTheCallbackOnce) {
    int runs = 0;
    show("The end", [&] { ++runs; });
    frames(scrollEndFrame());
    // A touch that only begins, or is cancelled, is no tap.
    touch(ct::TouchPhase::Began, ct::Vec2(win.width / 2, 300));
    touch(ct::TouchPhase::Cancelled, ct::Vec2(win.width / 2, 300));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(layer->isScrollFinished());
    tapPicture();
    EXPECT_EQ(runs, 1);
    // The first full tap clears the flag, and with it cleared the second tap finds nothing to
    // finish.
    EXPECT_FALSE(layer->isScrollFinished());
    tapPicture();
    EXPECT_EQ(runs, 1);
}

TEST_F(GameOverLayerTest, WithoutACallbackTheFinishingTapOnlyClearsTheFlag) {
    show("The end");
    frames(scrollEndFrame());
    ASSERT_TRUE(layer->isScrollFinished());
    // Calling an empty std::function throws, so the tap must get through without calling it.
    tapPicture();
    EXPECT_FALSE(layer->isScrollFinished());
    EXPECT_TRUE(layer->getHintLabel()->isVisible());
}

TEST_F(GameOverLayerTest, HidesTheBannerAndPlaysTheEndingMusicLooping) {
    show("The end");
    // Comparing the whole list also proves that the banner was not asked for again.
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{"showAdBanner(false)"}));
    EXPECT_EQ(files("loadMusic"), (std::vector<std::string>{"bgm_ending.mp3"}));
    const std::vector<ct::AudioCall> plays = audio->getCalls("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    // Only the end of the path is compared, so the folder the file was found in does not matter.
    EXPECT_TRUE(plays[0].file.ends_with("bgm_ending.mp3"));
    EXPECT_TRUE(plays[0].loop);
}

TEST_F(GameOverLayerTest, MakingTheSceneStartsTheNextTurn) {
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    ZuLevelInfo* level = player->getLevelInfo("2012");
    ASSERT_NE(level, nullptr);
    // The level is given a stage, a point and the dived-into mark first; on a fresh level the
    // zeros expected below would prove nothing.
    level->setStage(1);
    level->setCurPoint(3);
    level->diveInto();
    const int turn = player->getTurn();

    // The scene is only made, never run, so the turn and the level are seen to change in Scene()
    // itself.
    ct::Scene* made = GameOverLayer::Scene(entryText("1", "background"), "The end", {});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<GameOverLayer*>(made->getChildren().front()), nullptr);
    EXPECT_EQ(player->getTurn(), turn + 1);
    EXPECT_EQ(level->getStage(), 0);
    EXPECT_EQ(level->getCurPoint(), 0);
    EXPECT_FALSE(level->hasDiveInto());
}

TEST_F(GameOverLayerTest, AnUnreadablePictureIsReportedAndTheScreenCanStillBeLeft) {
    ct::test::LogCapture log;
    int runs = 0;
    layer = GameOverLayer::create("story/missing.png", "The end", [&] { ++runs; });
    scene->addChild(layer);
    EXPECT_EQ(log.count("GameOver.plist"), 1);
    EXPECT_TRUE(log.contains("story/missing.png"));
    // Without a size of its own the background takes the window's, so the credits still have a
    // width to wrap at and the tap below still lands on it.
    EXPECT_EQ(layer->getBackground()->getContentSize(), win);
    EXPECT_EQ(layer->getScrollingLabel()->getDimensions().width, win.width - 100);
    frames(scrollEndFrame());
    tapPicture();
    EXPECT_EQ(runs, 1);
}

}  // namespace
