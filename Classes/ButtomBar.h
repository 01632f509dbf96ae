#pragma once

#include <functional>

#include "ct/ui.h"

namespace ct {
class Node;
}  // namespace ct
namespace ct::ui {
class Button;
class CharMapLabel;
}  // namespace ct::ui

// One step of a digit roll on `label`: at `remaining` 1 or less it shows `digit` and stops;
// otherwise it shows a random digit other than the one shown and runs the next step after a
// delay that is longest far from total / 2 and never below kMinStepDelay.
void changeNumber(ct::ui::CharMapLabel* label, int remaining, int digit, int total);

// The time machine's console at the foot of the home screen and of the game scene: the date on
// eight character-map digits (which can roll to a new date), the count of levels not yet
// entered, the radar sweep clipped to a circle with the layout's looping timeline, and the red
// button that opens or closes the level selection through the owner's callback. The owner places
// the bar.
class ButtomBar : public ct::ui::Widget {
  public:
    static constexpr const char* kLayoutFile = "ButtomBar.csb";
    static constexpr int kTimelineStartFrame = 0;
    static constexpr int kTimelineEndFrame = 180;
    static constexpr float kRadarRadius = 40;
    static constexpr float kRadarStartAngle = 1.5707964f;
    static constexpr unsigned kRadarSegments = 50;
    static constexpr float kMinStepDelay = 0.09f;

    // Roll lengths (steps) and start delays (seconds) of the date's three parts.
    static constexpr int kFadeOutYearSteps = 70;
    static constexpr int kFadeOutMonthSteps = 95;
    static constexpr int kFadeOutDaySteps = 120;
    static constexpr float kFadeOutYearDelay = 0.4f;
    static constexpr float kFadeOutMonthDelay = 0.2f;
    static constexpr float kFadeOutDayDelay = 0;
    static constexpr int kFadeInYearSteps = 50;
    static constexpr int kFadeInMonthSteps = 75;
    static constexpr int kFadeInDaySteps = 95;

    static ButtomBar* create();
    static ButtomBar* createWithCallBack(std::function<void()> callback);
    // The bar that most recently finished its init; a new detached bar when there is none.
    static ButtomBar* getInstance();

    bool init() override;

    // The eight date digits at once, no animation.
    void setTime(int year, int month, int day);
    // The counter's tens and units.
    void setBattery(int count);
    // The radar's circular clip and the looping timeline; run once by init.
    void playAnimation();
    // Departure: days roll at once, months 0.2 s and years 0.4 s later, each run slow-fast-slow.
    void playNumFadeOut(int year, int month, int day);
    // Arrival: every digit starts at once from the middle of its run and slows to its target.
    void playNumFadeIn(int year, int month, int day);
    void numFadeOutAnimation(ct::ui::CharMapLabel* label, int digit, int steps, float delay);
    void numFadeInAnimation(ct::ui::CharMapLabel* label, int digit, int steps, float delay);
    // The red button's handler: a release on it runs the callback.
    void clickButton(ct::Ref* sender, ct::ui::TouchEventType type);

    [[nodiscard]] ct::Node* getRootNode() const { return _rootNode; }
    [[nodiscard]] ct::ui::Button* getRedButton() const { return _redButton; }

  protected:
    ~ButtomBar() override;

  private:
    ct::Node* _rootNode = nullptr;           // not owned: our child
    ct::ui::Button* _redButton = nullptr;    // not owned: in the root's tree
    ct::ui::CharMapLabel* _year1 = nullptr;  // labels: not owned, in the root's tree
    ct::ui::CharMapLabel* _year2 = nullptr;
    ct::ui::CharMapLabel* _year3 = nullptr;
    ct::ui::CharMapLabel* _year4 = nullptr;
    ct::ui::CharMapLabel* _month1 = nullptr;
    ct::ui::CharMapLabel* _month2 = nullptr;
    ct::ui::CharMapLabel* _day1 = nullptr;
    ct::ui::CharMapLabel* _day2 = nullptr;
    std::function<void()> _callback;

    // Not owned; cleared when that bar is destroyed.
    static ButtomBar* instance;
};
