/*
 * Runs a console built from a layout: eight date digits, a two-digit counter, a clipped radar
 * sweep and a red button. init loads the layout, looks up the digits and the button once and keeps
 * plain pointers to them, then starts the radar. A date is split into single digits; setTime
 * writes them at once, while playNumFadeOut and playNumFadeIn start a chain of actions on each
 * label, in which changeNumber schedules its own next step until the target digit shows. Named
 * nodes the layout lacks come back null and are passed over.
 */
#include "ButtomBar.h"

#include "ContentSchema.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "ContentHelpers.h"
#include "ct/actions.h"
#include "ct/layout.h"
#include "ct/scene.h"
#include "ct/ui.h"

ButtomBar* ButtomBar::instance = nullptr;

namespace {

// Layout nodes are found by name among the direct children; a missing one stays null.
ct::Node* child(ct::Node* node, std::string_view name) {
    return node != nullptr ? node->getChildByName(name) : nullptr;
}

// Goes down one level per name. Once a name is not found, node stays null through the remaining
// names, so callers need only one null check at the end.
ct::Node* path(ct::Node* node, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        node = child(node, name);
    }
    return node;
}

// "Background" / "Panel_X" / "Image_X" / "Label_X".
ct::ui::CharMapLabel* digitLabel(ct::Node* root, const std::string& name) {
    // For "Year__3" the path is Background, Panel_Year__3, Image_Year__3, Label_Year__3, so the
    // double underscore has to match the layout at each level. A node of another kind gives null,
    // like a missing one.
    return dynamic_cast<ct::ui::CharMapLabel*>(path(
        root, {content::kButtomBarBackground, "Panel_" + name, "Image_" + name, "Label_" + name}));
}

// The eight digits of a date, in the order of the labels.
struct DateDigits {
    int year[4];
    int month[2];
    int day[2];
};

// Year 2045 gives 2, 0, 4, 5 and month 7 gives 0, 7, so leading zeros are shown. Each part is a
// single digit only for years 0 to 9999 and months and days 0 to 99.
DateDigits splitDate(int year, int month, int day) {
    return {{year / 1000, (year % 1000) / 100, (year % 100) / 10, year % 10},
            {month / 10, month % 10},
            {day / 10, day % 10}};
}

void setDigit(ct::ui::CharMapLabel* label, int value) {
    if (label != nullptr) {
        label->setString(toString(value));
    }
}

}  // namespace

// Each call shows one digit and queues the next call as an action on the label itself, with
// remaining one lower. A run started at 70 therefore shows 69 random digits and then the target.
void changeNumber(ct::ui::CharMapLabel* label, int remaining, int digit, int total) {
    if (label == nullptr) {
        return;
    }
    if (remaining <= 1) {
        label->setString(toString(digit));
        return;
    }
    // A roll must be seen to move: never the digit already shown.
    std::string text;
    do {
        text = toString(static_cast<int>(lrand48() % 10));
    } while (text == label->getString());
    label->setString(text);

    // The fourth root flattens the curve. With total 120, the step at remaining 120 is 60 from the
    // middle and waits about 0.139 s; within 10 steps of the middle the result drops below 0.09 s
    // and the minimum applies.
    float delay = static_cast<float>(std::pow(std::abs(total / 2 - remaining), 0.25) / 20.0);
    if (delay < ButtomBar::kMinStepDelay) {
        delay = ButtomBar::kMinStepDelay;
    }
    label->runAction(ct::Sequence::create(
        {ct::DelayTime::create(delay), ct::CallFunc::create([label, remaining, digit, total] {
             changeNumber(label, remaining - 1, digit, total);
         })}));
}

ButtomBar* ButtomBar::create() {
    return ct::createAutoreleased<ButtomBar>();
}

// The callback is stored after init has already wired the button, which works because clickButton
// looks at _callback only on a release. A bar made by plain create() has no callback, and its
// button does nothing.
ButtomBar* ButtomBar::createWithCallBack(std::function<void()> callback) {
    ButtomBar* bar = create();
    if (bar != nullptr) {
        bar->_callback = std::move(callback);
    }
    return bar;
}

// The result of create() can be dropped because init has stored the new bar in instance. If init
// fails before that point, this returns null.
ButtomBar* ButtomBar::getInstance() {
    if (instance == nullptr) {
        create();  // sets instance
    }
    return instance;
}

ButtomBar::~ButtomBar() {
    // A newer bar may have taken over instance while this one was still alive; its pointer must
    // survive the older bar's destruction.
    if (instance == this) {
        instance = nullptr;
    }
    // A bar that never ran in a scene was never cleaned up: its timeline and rolls would keep
    // the layout alive in the action manager.
    if (_rootNode != nullptr) {
        _rootNode->cleanup();
    }
}

bool ButtomBar::init() {
    if (!Widget::init()) {
        return false;
    }
    instance = this;
    _rootNode = ct::LayoutLoader::createNode(kLayoutFile);
    addChild(_rootNode);

    // The button is optional: without it the bar still shows its date and radar, but clickButton
    // turns every sender away.
    _redButton = dynamic_cast<ct::ui::Button*>(
        path(_rootNode, {content::kButtomBarBackground, content::kButtomBarButtonHolder,
                         content::kButtomBarRedButton}));
    if (_redButton != nullptr) {
        _redButton->addTouchEventListener(
            [this](ct::Ref* sender, ct::ui::TouchEventType type) { clickButton(sender, type); });
    }

    // The order of kButtomBarDigits is fixed by these indexes: 0 to 3 are the year, 4 and 5 the
    // month, 6 and 7 the day, each from the highest digit down.
    _year1 = digitLabel(_rootNode, content::kButtomBarDigits[0]);
    _year2 = digitLabel(_rootNode, content::kButtomBarDigits[1]);
    _year3 = digitLabel(_rootNode, content::kButtomBarDigits[2]);
    _year4 = digitLabel(_rootNode, content::kButtomBarDigits[3]);
    _month1 = digitLabel(_rootNode, content::kButtomBarDigits[4]);
    _month2 = digitLabel(_rootNode, content::kButtomBarDigits[5]);
    _day1 = digitLabel(_rootNode, content::kButtomBarDigits[6]);
    _day2 = digitLabel(_rootNode, content::kButtomBarDigits[7]);

    playAnimation();
    return true;
}

void ButtomBar::setTime(int year, int month, int day) {
    const DateDigits digits = splitDate(year, month, day);
    setDigit(_year1, digits.year[0]);
    setDigit(_year2, digits.year[1]);
    setDigit(_year3, digits.year[2]);
    setDigit(_year4, digits.year[3]);
    setDigit(_month1, digits.month[0]);
    setDigit(_month2, digits.month[1]);
    setDigit(_day1, digits.day[0]);
    setDigit(_day2, digits.day[1]);
}

// A count of 27 shows 2 and 7, and 5 shows 0 and 5. From 100 on the tens text takes more than one
// digit: 120 shows 12 and 0. These are Text nodes, unlike the date's character-map labels.
void ButtomBar::setBattery(int count) {
    ct::Node* background = child(_rootNode, content::kButtomBarBackground);
    if (auto* tens = dynamic_cast<ct::ui::Text*>(child(background, content::kButtomBarCountTens))) {
        tens->setString(toString(count / 10));
    }
    if (auto* units =
            dynamic_cast<ct::ui::Text*>(child(background, content::kButtomBarCountUnits))) {
        units->setString(toString(count % 10));
    }
}

// A second run would no longer find the images directly under the holder, as they now sit in the
// clip; it would add an empty clip and start another timeline.
void ButtomBar::playAnimation() {
    ct::Node* holder = path(_rootNode, {content::kButtomBarBackground, content::kButtomBarRadar,
                                        content::kButtomBarRadarHolder});
    ct::Node* sweep = child(holder, content::kButtomBarSweep);
    ct::Node* sweepShadow = child(holder, content::kButtomBarSweepShadow);
    if (holder != nullptr) {
        ct::ShapeNode* circle = ct::ShapeNode::create();
        circle->drawSolidCircle(ct::Vec2(0, 0), kRadarRadius, kRadarStartAngle, kRadarSegments,
                                ct::Color4F{1, 0, 0, 0});
        circle->setPosition(0, 0);
        // The circle is the stencil, centred on the holder's origin; not inverted, the clip shows
        // what lies inside it.
        ct::ClippingNode* clip = ct::ClippingNode::create(circle);
        clip->setInverted(false);
        for (ct::Node* image : {sweep, sweepShadow}) {
            if (image != nullptr) {
                // Moved, not rebuilt: the image keeps its place and the timeline finds it by name.
                ct::RefPtr<ct::Node> keep(image);
                // Between the removal and addChild no parent holds the image, so keep is what
                // stops it from being destroyed. Passing false leaves its actions in place.
                image->removeFromParentAndCleanup(false);
                clip->addChild(image);
            }
        }
        holder->addChild(clip);
        clip->setPosition(0, 0);
    }

    ct::Timeline* timeline = ct::LayoutLoader::createTimeline(kLayoutFile);
    _rootNode->runAction(timeline);
    timeline->gotoFrameAndPlay(kTimelineStartFrame, kTimelineEndFrame, true);
}

// Starts with remaining equal to total, the far end of the delay curve, so the roll goes through
// the whole slow, fast, slow run.
void ButtomBar::numFadeOutAnimation(ct::ui::CharMapLabel* label, int digit, int steps,
                                    float delay) {
    if (label == nullptr) {
        return;
    }
    label->runAction(ct::Sequence::create(
        {ct::DelayTime::create(delay), ct::CallFunc::create([label, digit, steps] {
             changeNumber(label, steps, digit, steps);
         })}));
}

// Starts at half of the total, where the delay is shortest, so only the slowing half is played: 95
// steps begin at remaining 47.
void ButtomBar::numFadeInAnimation(ct::ui::CharMapLabel* label, int digit, int steps, float delay) {
    if (label == nullptr) {
        return;
    }
    label->runAction(ct::Sequence::create(
        {ct::DelayTime::create(delay), ct::CallFunc::create([label, digit, steps] {
             changeNumber(label, steps / 2, digit, steps);
         })}));
}

// Years start last but settle first: their run is 25 steps shorter than the months', which saves
// at least 2.25 s against a start only 0.2 s later. The same holds between months and days.
void ButtomBar::playNumFadeOut(int year, int month, int day) {
    const DateDigits digits = splitDate(year, month, day);
    numFadeOutAnimation(_year1, digits.year[0], kFadeOutYearSteps, kFadeOutYearDelay);
    numFadeOutAnimation(_year2, digits.year[1], kFadeOutYearSteps, kFadeOutYearDelay);
    numFadeOutAnimation(_year3, digits.year[2], kFadeOutYearSteps, kFadeOutYearDelay);
    numFadeOutAnimation(_year4, digits.year[3], kFadeOutYearSteps, kFadeOutYearDelay);
    numFadeOutAnimation(_month1, digits.month[0], kFadeOutMonthSteps, kFadeOutMonthDelay);
    numFadeOutAnimation(_month2, digits.month[1], kFadeOutMonthSteps, kFadeOutMonthDelay);
    numFadeOutAnimation(_day1, digits.day[0], kFadeOutDaySteps, kFadeOutDayDelay);
    numFadeOutAnimation(_day2, digits.day[1], kFadeOutDaySteps, kFadeOutDayDelay);
}

void ButtomBar::playNumFadeIn(int year, int month, int day) {
    const DateDigits digits = splitDate(year, month, day);
    numFadeInAnimation(_year1, digits.year[0], kFadeInYearSteps, 0);
    numFadeInAnimation(_year2, digits.year[1], kFadeInYearSteps, 0);
    numFadeInAnimation(_year3, digits.year[2], kFadeInYearSteps, 0);
    numFadeInAnimation(_year4, digits.year[3], kFadeInYearSteps, 0);
    numFadeInAnimation(_month1, digits.month[0], kFadeInMonthSteps, 0);
    numFadeInAnimation(_month2, digits.month[1], kFadeInMonthSteps, 0);
    numFadeInAnimation(_day1, digits.day[0], kFadeInDaySteps, 0);
    numFadeInAnimation(_day2, digits.day[1], kFadeInDaySteps, 0);
}

void ButtomBar::clickButton(ct::Ref* sender, ct::ui::TouchEventType type) {
    // The null test matters when the layout has no red button: a null sender would otherwise equal
    // the null _redButton and pass.
    if (type != ct::ui::TouchEventType::Ended || sender == nullptr || sender != _redButton) {
        return;
    }
    if (_callback) {
        // The callback may drop the last other reference to this bar.
        ct::RefPtr<ButtomBar> keep(this);
        std::function<void()> callback = _callback;
        callback();
    }
}
