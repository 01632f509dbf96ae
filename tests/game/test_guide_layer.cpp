// The opening guide on the game's own content: its children and texts, the timed sequence frame
// by frame, the music, its callback, the touches it keeps from the home screen, and broken
// content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ContentHelpers.h"
#include "GuideLayer.h"
#include "ct/audio/audio_engine.h"
#include "ct/platform/view.h"
#include "ct/scene/color_layer.h"
#include "ct/scene/label.h"
#include "ct/ui/image_view.h"
#include "tests/game/screen_fixture.h"
#include "tests/game/touch_probe.h"

namespace {

using game::test::TouchProbe;

constexpr int kFps = 60;
constexpr int frameAt(double seconds) {
    return static_cast<int>(seconds * kFps + 0.5);
}

// What a home screen does on a first launch: a bar (here a probe that counts taps) and, above
// it, the guide, created, started and added at z-order 0.
class GuideLayerTest : public game::test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        loadConfig(config, GuideLayer::kConfigFile);
        win = manager->getWinSize();
    }

    GuideLayer* create() {
        screen = ct::Layer::create();
        scene->addChild(screen);
        below = TouchProbe::create();
        screen->addChild(below, 0);
        guide = GuideLayer::create();
        return guide;
    }
    // Created, started and added as the home screen does; frame 0 is the start.
    GuideLayer* start(std::function<void()> callback = {}) {
        if (guide == nullptr) {
            create();
        }
        guide->startAnimationWithCallBack(std::move(callback));
        screen->addChild(guide, 0);
        elapsed = 0;
        return guide;
    }
    void runToFrame(int frame) {
        ASSERT_GE(frame, elapsed);
        frames(frame - elapsed);
        elapsed = frame;
    }
    // The content's text with each backslash-n as a line break.
    [[nodiscard]] std::string shown(const char* key) const {
        std::string text = ct::lookup(config, key).asString();
        for (std::size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;) {
            text.replace(at, 2, "\n");
        }
        return text;
    }
    [[nodiscard]] float storyHeight() const {
        return guide->getStoryLabel()->getContentSize().height;
    }
    [[nodiscard]] int shade() const { return guide->getShade()->getOpacity(); }
    [[nodiscard]] int closing() const { return guide->getClosingLabel()->getOpacity(); }

    ct::ValueMap config;
    ct::Size win;
    ct::Layer* screen = nullptr;
    TouchProbe* below = nullptr;
    GuideLayer* guide = nullptr;
    int elapsed = 0;
};

TEST_F(GuideLayerTest, BuildsThePictureTheShadeAndBothTextsInThatOrder) {
    create();
    const std::vector<ct::Node*> order = {guide->getStartPicture(), guide->getShade(),
                                          guide->getStoryLabel(), guide->getClosingLabel()};
    EXPECT_EQ(guide->getChildren(), order);
    for (ct::Node* child : order) {
        EXPECT_EQ(child->getLocalZOrder(), 0);
    }

    ct::ui::ImageView* picture = guide->getStartPicture();
    EXPECT_EQ(picture->getFile(), "bg_start_01.png");
    EXPECT_EQ(picture->getPosition(), ct::Vec2(win.width / 2, win.height / 2));
    EXPECT_TRUE(picture->isTouchEnabled());

    EXPECT_EQ(guide->getShade()->getDisplayedColor(), ct::Color3B::BLACK);
    EXPECT_EQ(shade(), 255) << "dark until the sequence starts";

    ct::Label* story = guide->getStoryLabel();
    EXPECT_EQ(story->getSystemFontSize(), 40);
    EXPECT_EQ(story->getDimensions(), ct::Size(600, 0));
    EXPECT_LE(story->getContentSize().width, 600);
    EXPECT_EQ(story->getHorizontalAlignment(), ct::TextAlignment::Center);
    EXPECT_EQ(story->getDisplayedColor(), ct::Color3B::WHITE);
    EXPECT_EQ(story->getPosition(), ct::Vec2(-999, 0)) << "off the screen until it starts";

    ct::Label* line = guide->getClosingLabel();
    EXPECT_EQ(line->getSystemFontSize(), 40);
    EXPECT_EQ(line->getDimensions().width, 0) << "no width: it wraps only at its breaks";
    EXPECT_EQ(line->getHorizontalAlignment(), ct::TextAlignment::Center);
    EXPECT_EQ(line->getDisplayedColor(), ct::Color3B::WHITE);
    EXPECT_EQ(line->getPosition(), ct::Vec2(win.width / 2, win.height / 2));
    EXPECT_EQ(closing(), 0);
}

// Both texts come with backslash-n breaks; the labels show line breaks there and nothing of the
// two characters.
TEST_F(GuideLayerTest, TheTextsBreakLinesWhereTheContentSaysBackslashN) {
    create();
    for (const char* key : {GuideLayer::kStoryKey, GuideLayer::kClosingKey}) {
        SCOPED_TRACE(key);
        EXPECT_NE(ct::lookup(config, key).asString().find("\\n"), std::string::npos)
            << "the content has a break to convert";
    }
    const std::string story = guide->getStoryLabel()->getString();
    EXPECT_EQ(story, shown(GuideLayer::kStoryKey));
    EXPECT_EQ(story.find('\\'), std::string::npos);

    const std::string line = guide->getClosingLabel()->getString();
    EXPECT_EQ(line, shown(GuideLayer::kClosingKey));
    EXPECT_EQ(guide->getClosingLabel()->getLineCount(),
              static_cast<std::size_t>(std::count(line.begin(), line.end(), '\n') + 1));
    EXPECT_LE(guide->getClosingLabel()->getContentSize().width, win.width)
        << "the closing line has no width limit, so it must fit as it stands";
}

TEST_F(GuideLayerTest, PlaysItsOwnMusicInPlaceOfTheHomeMusicAndKeepsItPlaying) {
    ct::AudioEngine::getInstance()->playBackgroundMusic("bgm_now1.mp3", true);
    audio->clearCalls();
    start();
    EXPECT_EQ(files("loadMusic"), std::vector<std::string>{"bgm_openig.mp3"});
    ASSERT_EQ(files("playMusic"), std::vector<std::string>{"bgm_openig.mp3"});
    EXPECT_TRUE(audio->getCalls("playMusic").front().loop);
    EXPECT_EQ(ct::AudioEngine::getInstance()->getBackgroundMusic(), "bgm_openig.mp3");
    runToFrame(frameAt(60));
    EXPECT_TRUE(audio->getCalls("stopMusic").empty()) << "the home screen plays its own again";
    EXPECT_EQ(audio->getCalls("playMusic").size(), 1u);
}

// The milestones of the 50.5 s: the picture dims to 190 in 3 s, the story waits 3 s and rises
// for 40 s, the screen goes black in 2 s, the closing line fades in for 1.5 s and stays 2 s,
// then it and the shade fade out together in 2 s and the callback runs, on that very frame.
TEST_F(GuideLayerTest, TheSequenceRunsItsMilestonesAndCallsBackOnceAtTheEnd) {
    int calls = 0;
    start([&] { ++calls; });
    const float h = storyHeight();
    ASSERT_GT(h, win.height) << "the game's story is taller than the screen";
    const float below = -h / 2;
    const float above = win.height + h / 2;
    struct Milestone {
        double seconds;
        int shade;
        float storyY;
        int closing;
    };
    const std::vector<Milestone> milestones = {
        {0, 0, below, 0},
        {1.5, 95, below, 0},
        {3, 190, below, 0},
        {13, 190, below + (above - below) / 4, 0},
        {23, 190, win.height / 2, 0},
        {43, 190, above, 0},
        {44, 222, above, 0},
        {45, 255, above, 0},
        {45.75, 255, above, 127},
        {46.5, 255, above, 255},
        {48.5, 255, above, 255},
        {49.5, 127, above, 127},
        {50.5, 0, above, 0},
    };
    for (const Milestone& m : milestones) {
        SCOPED_TRACE(testing::Message() << m.seconds << " s");
        runToFrame(frameAt(m.seconds) - (m.seconds == 50.5 ? 1 : 0));
        if (m.seconds == 50.5) {
            EXPECT_EQ(calls, 0) << "not a frame early";
            runToFrame(frameAt(m.seconds));
        }
        EXPECT_NEAR(shade(), m.shade, 1);
        EXPECT_NEAR(closing(), m.closing, 1);
        EXPECT_FLOAT_EQ(guide->getStoryLabel()->getPositionX(), win.width / 2);
        EXPECT_NEAR(guide->getStoryLabel()->getPositionY(), m.storyY, 0.01f);
        EXPECT_EQ(calls, m.seconds == 50.5 ? 1 : 0);
    }
    runToFrame(frameAt(120));
    EXPECT_EQ(calls, 1);
    // The guide stays, its picture showing through a clear shade.
    EXPECT_EQ(guide->getParent(), screen);
    EXPECT_TRUE(guide->getStartPicture()->isVisible());
    EXPECT_EQ(shade(), 0);
    EXPECT_EQ(closing(), 0);
    EXPECT_EQ(GuideLayer::kSequenceSeconds, 50.5);
}

TEST_F(GuideLayerTest, AnEmptyCallbackIsNeverCalled) {
    start();
    runToFrame(frameAt(60));  // calling it would throw std::bad_function_call
    EXPECT_EQ(shade(), 0);
}

// Both ends use half the label's height: however many lines, its top starts at the bottom edge
// and its bottom ends at the top edge, and the rise takes 40 s all the same.
TEST_F(GuideLayerTest, TheStoryStartsJustBelowAndEndsJustAboveWhateverItsHeight) {
    std::string many;
    for (int i = 0; i < 60; ++i) {
        many += "a line of the story\n";
    }
    const std::vector<std::string> stories = {"", "One line.", many};
    for (const std::string& story : stories) {
        SCOPED_TRACE(story.size());
        if (guide) {
            guide->removeFromParent();
            guide = nullptr;
        }
        create()->getStoryLabel()->setString(story);
        start();
        const ct::Label* label = guide->getStoryLabel();
        const float h = storyHeight();
        EXPECT_FLOAT_EQ(label->getPositionY() + h / 2, 0);
        runToFrame(frameAt(3));
        EXPECT_FLOAT_EQ(label->getPositionY() + h / 2, 0);
        runToFrame(frameAt(43) - 1);
        EXPECT_LT(label->getPositionY() - h / 2, win.height);
        runToFrame(frameAt(43));
        EXPECT_FLOAT_EQ(label->getPositionY() - h / 2, win.height);
    }
}

// The start picture is centred and touch-enabled: whatever the screen's shape, no touch on the
// guide reaches the home screen's bar below it, during the sequence or after it.
TEST_F(GuideLayerTest, NoTouchReachesTheScreenBelowOnAnyWindow) {
    struct Window {
        const char* name;
        ct::Size frame;
    };
    const std::vector<Window> windows = {
        {"design", {640, 900}}, {"4:3", {768, 1024}},   {"16:9", {1080, 1920}},
        {"20:9", {1080, 2400}}, {"21:9", {1080, 2520}},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        if (guide) {
            screen->removeFromParent();
            guide = nullptr;
        }
        manager->setView(ct::View::create("guide", w.frame));
        manager->setDesignResolutionSize(640, 900, ct::ResolutionPolicy::FixedWidth);
        win = manager->getWinSize();
        start();
        const std::vector<ct::Vec2> points = {{win.width / 2, win.height / 2},
                                              {5, 5},
                                              {win.width - 5, win.height - 5},
                                              {win.width / 2, win.height - 40}};
        for (double at : {1.0, 30.0, 55.0}) {
            runToFrame(frameAt(at));
            for (const ct::Vec2& point : points) {
                tapAt(point);
                elapsed += 2;  // a frame each for the press and the release
            }
        }
        EXPECT_EQ(below->taps, 0) << "window height " << win.height;
    }
}

// Content written by the test: a guide table without one of its texts (or with one that is
// no text) is one content error naming the file and the key; the guide shows what it has and
// still runs to its callback.
class GuideLayerBrokenContentTest : public game::test::GameTest {};

TEST_F(GuideLayerBrokenContentTest, AMissingTextIsReportedAndTheSequenceStillEnds) {
    struct Case {
        const char* name;
        bool writeFile;
        ct::ValueMap table;
        std::vector<const char*> reported;
        std::string story;
        std::string closing;
    };
    const std::vector<Case> cases = {
        {"no content_2", true, {{"content_1", "A\\nB"}}, {"content_2"}, "A\nB", ""},
        {"no content_1", true, {{"content_2", "C"}}, {"content_1"}, "", "C"},
        {"content_1 not a text",
         true,
         {{"content_1", ct::ValueMap{{"0", "A"}}}, {"content_2", "C"}},
         {"content_1"},
         "",
         "C"},
        {"no file", false, {}, {"content_1", "content_2"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(res / GuideLayer::kConfigFile);
        if (c.writeFile) {
            writePlist(GuideLayer::kConfigFile, c.table);
        }
        ct::FileSearch::getInstance()->purgeCache();
        ct::test::LogCapture log;
        GuideLayer* guide = GuideLayer::create();
        ASSERT_NE(guide, nullptr);
        for (const char* key : {GuideLayer::kStoryKey, GuideLayer::kClosingKey}) {
            const bool expected = std::find(c.reported.begin(), c.reported.end(),
                                            std::string_view(key)) != c.reported.end();
            int lines = 0;
            for (const auto& line : log.lines()) {
                lines += line.text.find(GuideLayer::kConfigFile) != std::string::npos &&
                         line.text.find(key) != std::string::npos;
            }
            EXPECT_EQ(lines, expected ? 1 : 0) << key;
        }
        EXPECT_EQ(guide->getStoryLabel()->getString(), c.story);
        EXPECT_EQ(guide->getClosingLabel()->getString(), c.closing);
        int calls = 0;
        guide->startAnimationWithCallBack([&] { ++calls; });
        scene->addChild(guide);
        frames(frameAt(GuideLayer::kSequenceSeconds) - 1);
        EXPECT_EQ(calls, 0);
        frames(1);
        EXPECT_EQ(calls, 1);
        guide->removeFromParent();
    }
}

}  // namespace
