// The bottom bar on the game's own ButtomBar.csb: date and counter, the radar, the digit rolls,
// the red button and the class-wide instance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ButtomBar.h"
#include "ct/layout/timeline.h"
#include "ct/scene/clipping_node.h"
#include "ct/scene/shape_node.h"
#include "ct/ui/button.h"
#include "ct/ui/char_map_label.h"
#include "ct/ui/text.h"
#include "tests/game/screen_fixture.h"

namespace game::test {
namespace {

using ct::ui::CharMapLabel;

// The digit labels in the order of the date: year 1-4, month 1-2, day 1-2.
const char* const kDigitNames[] = {"Year_1",   "Year_2",  "Year__3", "Year_4",
                                   "Month__1", "Month_2", "Day_1",   "Day_2"};

// What one label showed during a roll.
struct Roll {
    std::vector<std::string> shown;  // every change of its text, in order
    std::vector<int> changeFrames;   // the frame of each change
    int endFrame = -1;               // the frame of the last step
    bool lastStepVisible = false;    // the target differed from the last random digit
    [[nodiscard]] int randomDigits() const {
        return static_cast<int>(shown.size()) - (lastStepVisible ? 1 : 0);
    }
};

class ButtomBarTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        srand48(2015);
    }

    ButtomBar* addBar(std::function<void()> callback = {}) {
        ButtomBar* bar = ButtomBar::createWithCallBack(std::move(callback));
        scene->addChild(bar);
        return bar;
    }
    static ct::Node* find(ct::Node* node, std::initializer_list<std::string> names) {
        for (const std::string& name : names) {
            node = node ? node->getChildByName(name) : nullptr;
        }
        return node;
    }
    static std::vector<CharMapLabel*> digits(ButtomBar* bar) {
        std::vector<CharMapLabel*> labels;
        for (const std::string name : kDigitNames) {
            labels.push_back(dynamic_cast<CharMapLabel*>(
                find(bar->getRootNode(),
                     {"Background", "Panel_" + name, "Image_" + name, "Label_" + name})));
        }
        return labels;
    }
    static std::string shownDate(ButtomBar* bar) {
        std::string text;
        for (CharMapLabel* label : digits(bar)) {
            text += (text.empty() ? "" : " ") + label->getString();
        }
        return text;
    }
    static std::string counter(ButtomBar* bar) {
        ct::Node* background = find(bar->getRootNode(), {"Background"});
        return dynamic_cast<ct::ui::Text*>(find(background, {"Text_Count_1"}))->getString() +
               dynamic_cast<ct::ui::Text*>(find(background, {"Text_Count_2"}))->getString();
    }

    // Steps frames until no label rolls any more, writing down what each label shows.
    std::vector<Roll> watch(const std::vector<CharMapLabel*>& labels) {
        std::vector<Roll> rolls(labels.size());
        std::vector<std::string> last;
        for (CharMapLabel* label : labels) {
            last.push_back(label->getString());
        }
        for (int frame = 1; frame <= 60 * 60; ++frame) {
            frames(1);
            bool rolling = false;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                Roll& roll = rolls[i];
                if (labels[i]->getString() != last[i]) {
                    last[i] = labels[i]->getString();
                    roll.shown.push_back(last[i]);
                    roll.changeFrames.push_back(frame);
                }
                if (roll.endFrame < 0 && labels[i]->getNumberOfRunningActions() == 0) {
                    roll.endFrame = frame;
                    roll.lastStepVisible =
                        !roll.changeFrames.empty() && roll.changeFrames.back() == frame;
                }
                rolling = rolling || roll.endFrame < 0;
            }
            if (!rolling) {
                break;
            }
        }
        return rolls;
    }
};

TEST_F(ButtomBarTest, ShowsTheDateAndTheCounterDigitByDigit) {
    ButtomBar* bar = addBar();
    struct Case {
        int year, month, day;
        const char* shown;
    };
    for (const Case& c :
         {Case{2015, 4, 1, "2 0 1 5 0 4 0 1"}, Case{1999, 12, 31, "1 9 9 9 1 2 3 1"},
          Case{10000, 0, 9, "10 0 0 0 0 0 0 9"}}) {
        bar->setTime(c.year, c.month, c.day);
        EXPECT_EQ(shownDate(bar), c.shown) << c.year;
    }
    bar->setBattery(7);
    EXPECT_EQ(counter(bar), "07");
    bar->setBattery(12);
    EXPECT_EQ(counter(bar), "12");
}

TEST_F(ButtomBarTest, TheRadarSweepIsClippedToACircleAndTheTimelineLoops) {
    ButtomBar* bar = addBar();
    ct::Node* holder = find(bar->getRootNode(), {"Background", "Sprite_Radar", "Node_1"});
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    auto* clip = dynamic_cast<ct::ClippingNode*>(holder->getChildren()[0]);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->isInverted());
    EXPECT_EQ(clip->getPosition(), ct::Vec2(0, 0));
    ASSERT_NE(clip->getChildByName("Image_3"), nullptr);
    ASSERT_NE(clip->getChildByName("Image_3_0"), nullptr);
    auto* circle = dynamic_cast<ct::ShapeNode*>(clip->getStencil());
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->getShapes().size(), 1u);
    const ct::ShapeNode::Shape& shape = circle->getShapes()[0];
    EXPECT_EQ(shape.points.size(), ButtomBar::kRadarSegments);
    EXPECT_NEAR(shape.points[0].x, 0, 1e-4);  // the first corner at the top: pi / 2
    EXPECT_NEAR(shape.points[0].y, 40, 1e-4);
    EXPECT_EQ(shape.fill, (ct::Color4F{1, 0, 0, 0}));

    auto* timeline = dynamic_cast<ct::Timeline*>(
        bar->getRootNode()->getActionByTag(bar->getRootNode()->getTag()));
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->isLooping());
    EXPECT_EQ(timeline->getStartFrame(), 0);
    EXPECT_EQ(timeline->getEndFrame(), 180);
    advance(1.5);  // half a turn: the sweep moves with its holder
    EXPECT_NEAR(holder->getRotation(), 180, 2);
    advance(2.0);  // past the end: round again
    EXPECT_LT(timeline->getCurrentFrame(), 60);
}

TEST_F(ButtomBarTest, DepartureRollsDaysThenMonthsThenYearsToZero) {
    ButtomBar* bar = addBar();
    bar->setTime(2015, 4, 1);
    bar->playNumFadeOut(0, 0, 0);
    const std::vector<Roll> rolls = watch(digits(bar));
    EXPECT_EQ(shownDate(bar), "0 0 0 0 0 0 0 0");

    const int dayStart = rolls[6].changeFrames.at(0);
    for (std::size_t i = 0; i < rolls.size(); ++i) {
        const Roll& roll = rolls[i];
        const bool year = i < 4, month = i == 4 || i == 5;
        EXPECT_EQ(roll.randomDigits(), year ? 69 : month ? 94 : 119) << kDigitNames[i];
        EXPECT_NEAR(roll.changeFrames.at(0) - dayStart,
                    year    ? 24
                    : month ? 12
                            : 0,
                    1)
            << kDigitNames[i];
        // Slow, fast, slow; never faster than a step in 0.09 s (5.4 frames).
        for (std::size_t k = 1; k < roll.changeFrames.size(); ++k) {
            ASSERT_GE(roll.changeFrames[k] - roll.changeFrames[k - 1], 5) << kDigitNames[i] << k;
        }
    }
    // A day roll of 120 starts with (60)^0.25 / 20 = 0.139 s, 8.4 frames.
    EXPECT_NEAR(rolls[7].changeFrames.at(1) - rolls[7].changeFrames.at(0), 8.4, 1);
}

TEST_F(ButtomBarTest, ArrivalRollsEveryDigitAtOnceFromTheMiddleOfItsRun) {
    ButtomBar* bar = addBar();
    bar->setTime(0, 0, 0);
    bar->playNumFadeIn(2015, 4, 1);
    const std::vector<Roll> rolls = watch(digits(bar));
    EXPECT_EQ(shownDate(bar), "2 0 1 5 0 4 0 1");
    for (std::size_t i = 0; i < rolls.size(); ++i) {
        const bool year = i < 4, month = i == 4 || i == 5;
        EXPECT_EQ(rolls[i].randomDigits(), year ? 24 : month ? 36 : 46) << kDigitNames[i];
        EXPECT_EQ(rolls[i].changeFrames.at(0), rolls[0].changeFrames.at(0)) << kDigitNames[i];
    }
    // The days settle last.
    EXPECT_GT(rolls[7].endFrame, rolls[5].endFrame);
    EXPECT_GT(rolls[5].endFrame, rolls[3].endFrame);
}

TEST_F(ButtomBarTest, ARollStepNeverShowsTheDigitAlreadyShown) {
    CharMapLabel* label = digits(addBar())[0];
    for (long seed = 1; seed <= 40; ++seed) {
        srand48(seed);
        label->setString("7");
        changeNumber(label, 2, 7, 2);
        EXPECT_NE(label->getString(), "7") << seed;
        label->stopAllActions();
    }
}

TEST_F(ButtomBarTest, TheLastStepShowsTheTargetAtOnceAndSchedulesNothing) {
    CharMapLabel* label = digits(addBar())[0];
    for (int remaining : {1, 0, -3}) {
        label->setString("0");
        changeNumber(label, remaining, 5, 10);
        EXPECT_EQ(label->getString(), "5") << remaining;
        EXPECT_EQ(label->getNumberOfRunningActions(), 0u) << remaining;
    }
}

TEST_F(ButtomBarTest, AReleaseOnTheRedButtonRunsTheCallbackOnce) {
    int calls = 0;
    ButtomBar* bar = addBar([&] { ++calls; });
    ct::ui::Button* red = bar->getRedButton();
    ASSERT_NE(red, nullptr);
    const ct::Size size = red->getContentSize();
    const ct::Vec2 centre = red->convertToWorldSpace({size.width / 2, size.height / 2});

    tapAt(centre);
    EXPECT_EQ(calls, 1);
    // Slid off before the release: cancelled.
    touch(ct::TouchPhase::Began, centre);
    touch(ct::TouchPhase::Moved, centre + ct::Vec2(0, 300));
    touch(ct::TouchPhase::Ended, centre + ct::Vec2(0, 300));
    EXPECT_EQ(calls, 1);
    // Only the red button's release counts.
    bar->clickButton(ct::ui::Button::create(), ct::ui::TouchEventType::Ended);
    bar->clickButton(red, ct::ui::TouchEventType::Began);
    EXPECT_EQ(calls, 1);

    ButtomBar* silent = addBar();
    silent->clickButton(silent->getRedButton(), ct::ui::TouchEventType::Ended);  // no callback
}

TEST_F(ButtomBarTest, TheInstanceIsTheNewestBarAndIsClearedWhenThatBarGoes) {
    ButtomBar* first = addBar();
    EXPECT_EQ(ButtomBar::getInstance(), first);
    ButtomBar* second = addBar();
    EXPECT_EQ(ButtomBar::getInstance(), second);

    second->removeFromParent();
    frames(1);  // the pool lets it go
    ButtomBar* detached = ButtomBar::getInstance();
    ASSERT_NE(detached, nullptr);
    EXPECT_NE(detached, first);
    EXPECT_EQ(detached->getParent(), nullptr);
    // Nobody holds the detached bar either, and its timeline and rolls go with it.
    detached->playNumFadeOut(0, 0, 0);
    // The label is deepest in the layout: the root, or a roll, kept alive would hold it.
    const ct::RefPtr<CharMapLabel> day(digits(detached)[7]);
    frames(2);  // the pool lets the bar go, then the action manager its stopped actions
    EXPECT_EQ(day->getReferenceCount(), 1u);

    ButtomBar* third = addBar();
    first->removeFromParent();
    frames(1);
    EXPECT_EQ(ButtomBar::getInstance(), third);  // an older bar going changes nothing
}

}  // namespace
}  // namespace game::test
