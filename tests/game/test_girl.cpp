// The girl on the game's own content (her statuses, speech bubble, taps, lines and voices) and on
// small broken content of the test's own; formatStringLF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "ContentHelpers.h"
#include "Girl.h"
#include "ct/layout/timeline.h"
#include "ct/scene/sprite.h"
#include "ct/ui/image_view.h"
#include "ct/ui/text.h"
#include "tests/game/screen_fixture.h"

namespace {

using ct::test::LogCapture;

// A text and what must become of it. Both are C++ literals, so two backslashes in the source are
// one in the text.
struct LineBreakCase {
    const char* text;
    const char* expected;
    // Prints the text with its escapes, so a real line break can be told from a backslash and an
    // n.
    friend void PrintTo(const LineBreakCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(std::string(c.text));
    }
};

class FormatStringLFTest : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(FormatStringLFTest, TurnsBackslashNIntoLineBreaks) {
    std::string text = GetParam().text;
    // Changes the string in place.
    formatStringLF(text);
    EXPECT_EQ(text, GetParam().expected) << "from \"" << GetParam().text << "\"";
}

// In the text backslash, backslash, n, the second backslash and the n become a break and the first
// backslash stays. The last case does the same with three backslashes and leaves two.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatStringLFTest,
    ::testing::Values(LineBreakCase{"", ""}, LineBreakCase{"abc", "abc"},
                      LineBreakCase{"a\\nb", "a\nb"}, LineBreakCase{"a\\nb\\nc\\n", "a\nb\nc\n"},
                      LineBreakCase{"\\n\\n\\n", "\n\n\n"},
                      // A lone backslash and a lone "n" stay as they are.
                      LineBreakCase{"a\\b", "a\\b"}, LineBreakCase{"end\\", "end\\"},
                      LineBreakCase{"n\\", "n\\"}, LineBreakCase{"line\nbreak", "line\nbreak"},
                      // The break left by a replacement starts no new sequence.
                      LineBreakCase{"\\\\n", "\\\n"}, LineBreakCase{"\\\\nn", "\\\nn"},
                      LineBreakCase{"\\\\\\nn", "\\\\\nn"}),
    // The text spelt out: backslashes and line breaks are no name characters.
    [](const auto& info) {
        // The index keeps names apart and gives the empty text a name as well: "Text0_". The third
        // case becomes "Text2_aBsnb", and the one with a real break "Text8_lineLfbreak".
        std::string name = "Text" + std::to_string(info.index) + "_";
        for (const char* c = info.param.text; *c != '\0'; ++c) {
            name += *c == '\\' ? "Bs" : *c == '\n' ? "Lf" : std::string(1, *c);
        }
        return name;
    });

// A girl placed on the screen as the home screen places her.
class GirlTest : public game::test::ScreenTest {
  protected:
    static constexpr ct::Vec2 kAt{320, 450};

    // Builds her, places her and adds her to the scene. The fixture keeps a reference until the
    // next call, so she can still be read after removeFromParent().
    Girl* make(int faces, int body, int personality, int sound, bool touchable) {
        girl = Girl::createWithInfo(faces, body, personality, sound, touchable);
        girl->setPosition(kAt);
        scene->addChild(girl.get());
        return girl.get();
    }
    [[nodiscard]] std::string statusText(const char* key) const {
        return ct::lookup(girl->getStatusDictionary(), key).asString();
    }
    // The range her timeline plays is the animation the status file names under `key`, looping.
    void expectPlaying(const char* key) const {
        // Goes by two steps: the status file turns the key into an animation name, and the
        // timeline turns that name into a frame range. A failed ASSERT leaves only this helper,
        // not the calling test.
        ct::Timeline* timeline = girl->getTimeline();
        ASSERT_NE(timeline, nullptr);
        const ct::AnimationInfo* animation = timeline->getAnimationInfo(statusText(key));
        ASSERT_NE(animation, nullptr) << key;
        EXPECT_TRUE(timeline->isPlaying());
        EXPECT_TRUE(timeline->isLooping());
        EXPECT_EQ(timeline->getStartFrame(), animation->startIndex) << key;
        EXPECT_EQ(timeline->getEndFrame(), animation->endIndex) << key;
    }
    // The bubble and its text have flags of their own, so both must be on.
    [[nodiscard]] bool bubbleShown() const {
        return girl->getSpeechBubble()->isVisible() && girl->getTextLabel()->isVisible();
    }
    // The line of her speech file whose formatted text the bubble shows.
    [[nodiscard]] const ct::ValueMap* shownLine(std::string* text = nullptr) const {
        // The keys of the dictionary are the lines as written in the file, while the label holds
        // the formatted text, so each key is formatted before comparing. The result is null if the
        // label shows no line of hers. The map returned is part of the girl's own data, so read it
        // before she is replaced.
        for (const auto& [key, voices] : girl->getSpeechDictionary()) {
            std::string formatted = key;
            formatStringLF(formatted);
            if (formatted == girl->getTextLabel()->getString()) {
                // Hands back the line as the file has it, before formatting.
                if (text) {
                    *text = key;
                }
                return &voices.asValueMap();
            }
        }
        return nullptr;
    }

    ct::RefPtr<Girl> girl;
};

TEST_F(GirlTest, EachStatusShowsItsOwnLayout) {
    // All 27 statuses: 1, 2 and 0 give "1_2_0" and so the picture "girl/girl_1_2_0.png".
    for (int faces = 0; faces <= 2; ++faces) {
        for (int body = 0; body <= 2; ++body) {
            for (int personality = 0; personality <= 2; ++personality) {
                const std::string status =
                    toString(faces) + "_" + toString(body) + "_" + toString(personality);
                make(faces, body, personality, 0, false);
                auto* picture = girl->getLayoutNode()->getChildByName<ct::Sprite*>("Body");
                ASSERT_NE(picture, nullptr) << status;
                EXPECT_EQ(picture->getFile(), "girl/girl_" + status + ".png");
                EXPECT_EQ(girl->getSpeechBubble()->getFile(), statusText("textbackground"));
                EXPECT_FALSE(girl->getSpeechDictionary().empty()) << status;
                // Takes her off the screen before the next is added, so they do not pile up in the
                // scene.
                girl->removeFromParent();
            }
        }
    }
}

TEST_F(GirlTest, StartsSilentBlinkingWithHerBubbleAboveHer) {
    make(1, 2, 0, 0, true);
    frames(1);
    expectPlaying("blink");
    EXPECT_FALSE(girl->getSpeechBubble()->isVisible());
    EXPECT_FALSE(girl->getTextLabel()->isVisible());
    EXPECT_TRUE(girl->isTouchEnabled());

    const ct::Size layout = girl->getLayoutNode()->getContentSize();
    // The qualified call goes past her own override to the base class, which holds the layout's
    // size from the start. Her override still gives zero at this point, until setSize() is called.
    EXPECT_EQ(girl->Node::getContentSize(), layout);
    EXPECT_EQ(girl->getAnchorPoint(), ct::Vec2(0.5f, 0.5f));
    ct::ui::ImageView* bubble = girl->getSpeechBubble();
    const ct::Size bubbleSize = bubble->getContentSize();
    EXPECT_GT(bubbleSize.width, 0);
    // Centred over her, a third of the bubble's height above the layout's top: a layout 400 high
    // with a bubble 90 high puts it at 430.
    EXPECT_EQ(bubble->getPosition(),
              ct::Vec2(layout.width / 2, layout.height + bubbleSize.height / 3));
    ct::ui::Text* label = girl->getTextLabel();
    EXPECT_EQ(label->getParent(), bubble);
    EXPECT_EQ(label->getPosition(), ct::Vec2(bubbleSize.width / 2, bubbleSize.height / 2));
    EXPECT_EQ(label->getFontSize(), 25);
    EXPECT_EQ(label->getColor(), ct::Color3B::BLACK);
    EXPECT_EQ(label->getTextHorizontalAlignment(), ct::TextAlignment::Center);
    EXPECT_EQ(label->getTextVerticalAlignment(), ct::VerticalAlignment::Center);
}

TEST_F(GirlTest, EveryLineFitsHerBubble) {
    for (int status = 0; status < 27; ++status) {
        // Splits one number into the three status values: 14 gives 14 / 9 = 1, 14 / 3 % 3 = 1 and
        // 14 % 3 = 2.
        make(status / 9, status / 3 % 3, status % 3, 0, false);
        const ct::Size bubble = girl->getSpeechBubble()->getContentSize();
        for (const auto& [line, voices] : girl->getSpeechDictionary()) {
            std::string text = line;
            formatStringLF(text);
            // Sets the label directly, since speak() takes no new line while one is still showing.
            girl->getTextLabel()->setString(text);
            // A margin for the bubble's rounded edge.
            const ct::Size size = girl->getTextLabel()->getContentSize();
            EXPECT_LE(size.width, bubble.width - 20) << line;
            EXPECT_LE(size.height, bubble.height - 20) << line;
        }
        girl->removeFromParent();
    }
}

TEST_F(GirlTest, HerOwnSizeFollowsHerScaleWhileTapsHitTheWholeLayout) {
    make(0, 0, 0, 0, true);
    EXPECT_EQ(girl->getContentSize(), ct::Size(0, 0)) << "before setSize";
    const ct::Size layout = girl->getLayoutNode()->getContentSize();
    girl->setScale(0.5f);
    // Has to follow setScale(): the size is worked out from the scale at the time of this call.
    girl->setSize();
    EXPECT_EQ(girl->getContentSize(), ct::Size(layout.width / 2, layout.height / 2));
    // Through a base pointer the same size must come back, so code that knows her only as a node
    // sees the scaled size too.
    const ct::Node* asNode = girl.get();
    EXPECT_EQ(asNode->getContentSize(), girl->getContentSize()) << "an override";

    // The scaled layout spans a quarter of it on each side of her centre.
    tapAt(kAt + ct::Vec2(layout.width / 4 + 2, 0));
    EXPECT_FALSE(girl->isSpeaking()) << "beside her";
    // A layout 400 wide at half scale is 200 across, so its edge lies 100 from her centre: 98 hits
    // and 102 misses. The height works the same way.
    tapAt(kAt + ct::Vec2(layout.width / 4 - 2, -layout.height / 4 + 2));
    EXPECT_TRUE(girl->isSpeaking()) << "near her corner";
}

TEST_F(GirlTest, ATapSaysALineForItsIntervalWithItsVoiceThenSheBlinksAgain) {
    // Sound value 2 picks the third voice of the line.
    make(2, 1, 1, 2, true);
    frames(1);
    tapAt(kAt);
    ASSERT_TRUE(bubbleShown());
    std::string text;
    const ct::ValueMap* line = shownLine(&text);
    ASSERT_NE(line, nullptr) << "not a line of hers: " << girl->getTextLabel()->getString();
    // The sound value she was made with is the key of the voice inside the line's map.
    const ct::ValueMap& voice = ct::lookup(*line, "2").asValueMap();
    const std::string sound = ct::lookup(voice, "sound").asString();
    // The audio record holds names without folders, so everything up to the last slash is cut.
    // Without a slash, rfind() gives npos, and adding 1 wraps to 0, which keeps the whole name.
    EXPECT_EQ(files("playEffect"), std::vector<std::string>{sound.substr(sound.rfind('/') + 1)});
    expectPlaying("speak");

    // The delay started with the tap's frame; it ends after interval / 1000 seconds in all.
    const int intervalFrames = ct::lookup(voice, "interval").asInt() * 60 / 1000;
    // The next step runs two frames fewer than this, so the number has to stay above zero.
    ASSERT_GT(intervalFrames, 2);
    frames(intervalFrames - 2);
    EXPECT_TRUE(bubbleShown());
    expectPlaying("speak");
    // One frame is enough to end the line, hide both parts of the bubble and bring the blink back.
    frames(1);
    EXPECT_FALSE(girl->getSpeechBubble()->isVisible());
    EXPECT_FALSE(girl->getTextLabel()->isVisible());
    EXPECT_FALSE(girl->isSpeaking());
    expectPlaying("blink");

    tapAt(kAt);
    EXPECT_TRUE(bubbleShown()) << "she speaks again once silent";
    EXPECT_EQ(files("playEffect").size(), 2u);
}

TEST_F(GirlTest, SpeakShowsTheFormattedTextForTheInterval) {
    make(0, 0, 0, 0, false);
    // Called directly, so it works for a girl who takes no touches.
    girl->speak("a\\nb", "se_bottun.mp3", 2500);
    EXPECT_EQ(girl->getTextLabel()->getString(), "a\nb");
    EXPECT_TRUE(bubbleShown());
    EXPECT_EQ(files("playEffect"), std::vector<std::string>{"se_bottun.mp3"});
    // 2500 milliseconds are 150 frames. No tap has used up a frame here, so the bubble stays for
    // 149 and goes on the 150th.
    frames(149);
    EXPECT_TRUE(bubbleShown()) << "2.5 s less a frame";
    frames(1);
    EXPECT_FALSE(bubbleShown());
    expectPlaying("blink");
}

TEST_F(GirlTest, ATapWhileSheSpeaksChangesNothing) {
    make(0, 0, 0, 0, true);
    tapAt(kAt);
    const std::string first = girl->getTextLabel()->getString();
    frames(30);
    for (int i = 0; i < 20; ++i) {
        tapAt(kAt);
    }
    // A direct call is turned away as well: the text, the sound count and the timing all stay with
    // the first line, though this one is much shorter.
    girl->speak("other", "se_ng.mp3", 100);
    EXPECT_EQ(girl->getTextLabel()->getString(), first);
    EXPECT_EQ(files("playEffect").size(), 1u);
    // Still on the first line's timing: silent when it ends, not later.
    const ct::ValueMap* line = shownLine();
    ASSERT_NE(line, nullptr);
    const int intervalFrames =
        ct::lookup(ct::lookup(*line, "0").asValueMap(), "interval").asInt() * 60 / 1000;
    // Takes off the 30 frames waited and the 40 used by twenty taps at two frames each. An
    // interval of 3000 gives 180 - 2 - 30 - 40 = 108 frames, after which the bubble is still up
    // for one more.
    frames(intervalFrames - 2 - 30 - 40);
    EXPECT_TRUE(bubbleShown());
    frames(1);
    EXPECT_FALSE(bubbleShown());
}

TEST_F(GirlTest, NotTouchableSheTakesNoTaps) {
    make(0, 0, 0, 0, false);
    EXPECT_FALSE(girl->isTouchEnabled());
    // The tap lands on her centre, so it is the missing touch handling that keeps her silent, not
    // the place.
    tapAt(kAt);
    EXPECT_FALSE(bubbleShown());
    EXPECT_TRUE(files("playEffect").empty());
}

TEST_F(GirlTest, TheEngineClockChoosesTheLine) {
    // The generator is seeded from the engine's clock when she is built, whatever the system
    // time is.
    const ct::ValueMap lines = make(1, 1, 1, 0, true)->getSpeechDictionary();
    // `lines` is a copy, so it stays good after she has gone.
    girl->removeFromParent();
    for (const double time : {1000.0, 1001.0, 123456.0}) {
        // Repeats her choice: seed with the time, take the first number drawn, and use its
        // remainder by the number of lines as a position in the map's order. Another draw between
        // her seeding and the tap would move the result and fail this test.
        srand48(static_cast<long>(time));
        const long n = lrand48() % static_cast<long>(lines.size());
        std::string expected = std::next(lines.begin(), n)->first;
        formatStringLF(expected);
        srand48(0);  // whatever she draws from must come from her own seed
        // Set before make(), because the clock is read while she is being built.
        ct::Clock::setCurrentTime(time);
        make(1, 1, 1, 0, true);
        tapAt(kAt);
        EXPECT_EQ(girl->getTextLabel()->getString(), expected) << "at " << time;
        girl->removeFromParent();
    }
}

// Small content of the test's own: a girl status whose files the case writes.
class GirlContentTest : public game::test::GameTest {
  protected:
    // Writes a complete, working girl of status 0_0_0; the cases then spoil one part of it at a
    // time.
    void SetUp() override {
        GameTest::SetUp();
        // An empty file will do, as the tests look only at the name of the sound played.
        writeText("hi.mp3", "");
        writeText("girl.csb", R"({"version": 1, "root": {"name": "Girl", "size": [100, 200]},
            "timeline": {"duration": 20, "animations": [{"name": "idle", "start": 0, "end": 9},
                                                        {"name": "talk", "start": 10, "end": 20}]}})");
        writePlist("girlconfig.plist", {{"status_0_0_0", "status.plist"}});
        // Kept in a member and not written yet, so that a case can change it before make() does
        // the writing.
        status = {{"csbfile", "girl.csb"},
                  {"blink", "idle"},
                  {"speak", "talk"},
                  {"textbackground", ""},
                  {"speakcontent", "speech.plist"}};
        writePlist("speech.plist", {{"Hi", ct::ValueMap{{"0", voice("hi.mp3", 500)}}}});
    }
    static ct::ValueMap voice(const char* sound, int interval) {
        return {{"sound", sound}, {"interval", interval}};
    }
    Girl* make(int sound = 0) {
        // Written anew on each call and before she is created, so changes to `status` made after
        // this have no effect on her.
        writePlist("status.plist", status);
        girl = Girl::createWithInfo(0, 0, 0, sound, true);
        girl->setPosition({320, 450});
        scene->addChild(girl.get());
        return girl.get();
    }
    // Counts the reports of bad content by their common wording, so the tests can ask for exactly
    // one.
    [[nodiscard]] static int contentErrors(const LogCapture& log) {
        return log.count("content error");
    }

    ct::ValueMap status;
    ct::RefPtr<Girl> girl;
};

// The animations are called "idle" and "talk", unlike the keys "blink" and "speak", so the right
// frames can come only by way of the status file.
TEST_F(GirlContentTest, SheSpeaksHerOwnLineAndPlaysHerOwnAnimations) {
    make();
    EXPECT_EQ(girl->getTimeline()->getEndFrame(), 9) << "\"idle\" as her blink";
    tapAt({320, 450});
    EXPECT_EQ(girl->getTextLabel()->getString(), "Hi");
    EXPECT_EQ(girl->getTimeline()->getStartFrame(), 10) << "\"talk\" as her speak";
    EXPECT_EQ(files("playEffect"), std::vector<std::string>{"hi.mp3"});
}

TEST_F(GirlContentTest, ATapOnAGirlWithoutLinesDoesNothing) {
    // Two ways to have no lines: no speech file named, and a file with nothing in it. A random
    // choice among zero lines would divide by zero, so the tap has to stop before it.
    for (const char* speech : {"", "empty.plist"}) {
        writePlist("empty.plist", {});
        status["speakcontent"] = speech;
        make();
        EXPECT_TRUE(girl->getSpeechDictionary().empty());
        tapAt({320, 450});
        EXPECT_FALSE(girl->isSpeaking()) << "speech file \"" << speech << "\"";
        EXPECT_FALSE(girl->getSpeechBubble()->isVisible());
        EXPECT_TRUE(files("playEffect").empty());
        girl->removeFromParent();
    }
}

TEST_F(GirlContentTest, AStatusFileWithoutItsLayoutIsReportedAndSheStillSpeaks) {
    status.erase("csbfile");
    // Starts before make(), because the missing layout is reported while she is being built.
    LogCapture log;
    make();
    EXPECT_EQ(contentErrors(log), 1);
    EXPECT_EQ(log.count("status.plist: 'csbfile'"), 1);
    // The layout node exists even without a layout, only empty, so callers need no null check for
    // it; the timeline, on the other hand, is null.
    EXPECT_EQ(girl->getLayoutNode()->getChildrenCount(), 0u) << "no picture";
    EXPECT_EQ(girl->getTimeline(), nullptr);
    // This and the next two calls must get by without a timeline and a layout.
    girl->play("blink");
    girl->setSize();
    girl->speak("Hi", "hi.mp3", 500);
    EXPECT_TRUE(girl->getSpeechBubble()->isVisible());
    advance(0.5);
    EXPECT_FALSE(girl->getSpeechBubble()->isVisible());
    // Still one: playing, sizing and speaking without the layout do not report it again.
    EXPECT_EQ(contentErrors(log), 1);
}

TEST_F(GirlContentTest, AStatusMissingFromTheConfigurationIsReportedOnce) {
    // An entry that is absent and one that is there but empty count as the same fault and give the
    // same report.
    for (const ct::ValueMap& config :
         {ct::ValueMap{{"status_0_0_0", "status.plist"}}, ct::ValueMap{{"status_1_2_0", ""}}}) {
        writePlist("girlconfig.plist", config);
        LogCapture log;
        // Built directly, since make() asks for status 0_0_0, which the first of these tables does
        // have.
        girl = Girl::createWithInfo(1, 2, 0, 0, true);
        ASSERT_NE(girl, nullptr);
        EXPECT_EQ(contentErrors(log), 1);
        EXPECT_EQ(log.count("girlconfig.plist: 'status_1_2_0'"), 1);
        EXPECT_TRUE(girl->getStatusDictionary().empty());
        EXPECT_EQ(girl->getLayoutNode()->getChildrenCount(), 0u);
    }
}

TEST_F(GirlContentTest, ALineWithoutAWholeVoiceForHerSoundIsReportedAndLeftUnsaid) {
    struct Case {
        ct::ValueMap voices;
        const char* key;
    };
    // She has sound value 1. The first line has a voice only for 0, the second has one for 1 but
    // without its sound. The closing quote in "Hi.1'" makes sure the report names the voice itself
    // and not something inside it.
    const Case cases[] = {
        {{{"0", voice("hi.mp3", 500)}}, "Hi.1'"},
        {{{"1", ct::ValueMap{{"interval", 500}}}}, "Hi.1.sound"},
    };
    for (const Case& c : cases) {
        writePlist("speech.plist", {{"Hi", c.voices}});
        // The same file name was used by the case before, so what the search remembers is dropped
        // before she is built from the new content.
        ct::FileSearch::getInstance()->purgeCache();
        make(1);
        // Starts after make(), so that only what the tap reports is counted.
        LogCapture log;
        tapAt({320, 450});
        EXPECT_EQ(contentErrors(log), 1) << c.key;
        EXPECT_EQ(log.count(std::string("speech.plist: '") + c.key), 1) << c.key;
        EXPECT_FALSE(girl->isSpeaking()) << c.key;
        girl->removeFromParent();
    }
    // Checked once for both cases: a single sound from either would show here.
    EXPECT_TRUE(files("playEffect").empty());
}

TEST_F(GirlContentTest, ABadSpeechIntervalIsReportedAndTheLineLastsTheDefault) {
    // Missing, text that looks like a number, a fraction, zero, a negative number, and one above
    // the largest allowed. Each must be refused, not converted or cut to fit.
    const ct::Value cases[] = {ct::Value(),     ct::Value("500"),
                               ct::Value(0.5),  ct::Value(0),
                               ct::Value(-500), ct::Value(Girl::kMaxSpeechIntervalMs + 1)};
    for (const ct::Value& interval : cases) {
        ct::ValueMap entry{{"sound", "hi.mp3"}};
        // The null value stands for an entry that is left out, not for one written as null.
        if (!interval.isNull()) {
            entry["interval"] = interval;
        }
        writePlist("speech.plist", {{"Hi", ct::ValueMap{{"1", entry}}}});
        ct::FileSearch::getInstance()->purgeCache();
        make(1);
        LogCapture log;
        tapAt({320, 450});
        const std::string what = ct::toString(interval.getType());
        EXPECT_EQ(contentErrors(log), 1) << what;
        EXPECT_EQ(log.count("speech.plist: 'Hi.1.interval'"), 1) << what;
        // Unlike a missing sound, a bad interval does not silence the line.
        EXPECT_TRUE(girl->isSpeaking()) << what;
        // The bubble must still be up 0.1 seconds before the default time and gone 0.1 seconds
        // after it, so the length is pinned from both sides.
        advance(Girl::kDefaultSpeechIntervalMs / 1000.0 - 0.1);
        EXPECT_TRUE(girl->getSpeechBubble()->isVisible()) << what;
        advance(0.2);
        EXPECT_FALSE(girl->getSpeechBubble()->isVisible()) << what;
        girl->removeFromParent();
    }
}

}  // namespace
