#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "ct/base.h"
#include "ct/ui.h"

class ZuLevelInfo;
namespace ct {
class Event;
class Touch;
class TouchListener;
}  // namespace ct
namespace ct::ui {
class Button;
class ImageView;
class PageView;
}  // namespace ct::ui

// The time machine's level selection: a page view with one page per year (from "Levels.plist"),
// opened and closed by the bottom bar's button. A page's ready button asks for confirmation in a
// native message box, then travels through white to the level's game scene or, from inside a
// level, home through the present year. Built from "LevelLayer.csb" by LevelLayerReader.
//
// A page that cannot be travelled to (locked, complete, the level being played, the present year
// on the home screen, or faulty content) has the disabled look, grey and half transparent; the
// press handler knows such a page by its grey.
class LevelLayer : public ct::ui::Widget {
  public:
    static constexpr const char* kLayoutFile = "LevelLayer.csb";
    static constexpr const char* kPageLayoutFile = "LevelItem.csb";
    static constexpr const char* kPagesFile = "Levels.plist";
    static constexpr const char* kPageViewName = "PageView";
    static constexpr const char* kReadyButtonName = "ReadyButton";
    static constexpr const char* kFuturePage = "20XX";
    static constexpr int kFirstPage = 1;
    static constexpr float kScrollThreshold = 175;
    static constexpr uint8_t kDisabledOpacity = 50;
    static constexpr double kMoveSeconds = 0.3;
    static constexpr double kTravelFadeSeconds = 2.0;
    static constexpr float kLayerY = -100;
    // Touches at the page view's height, across the whole screen, go to the page view.
    static constexpr float kBandX = 0;
    static constexpr float kBandWidth = 640;
    static constexpr ct::Vec2 kSetupPosition{-5120, 568};
    static constexpr ct::Vec2 kOpenPosition{320, 668};
    // Where an open page must stay on a screen too low for it (4:3): above the bottom bar and
    // under the top one, in screen points.
    static constexpr float kBottomClearance = 230;
    static constexpr float kTopClearance = 140;
    static constexpr ct::Vec2 kClosedPosition{-5120, 668};
    static constexpr const char* kPanelSound = "se_panel_open.mp3";
    static constexpr const char* kHomeSound = "se_timemachine.mp3";
    static constexpr const char* kFutureSound = "se_timemachine_before.mp3";
    static constexpr const char* kPastSound = "se_timemachine_after.mp3";
    static constexpr const char* kButtonSound = "se_bottun.mp3";

    static LevelLayer* create();

    // Fills the pages for the level being played (null on the home screen); the panel starts
    // closed, far off to the left.
    void setup(ZuLevelInfo* current);
    // Opens the panel when it is closed, closes it otherwise.
    void show();
    // Back to the second page, the looks of the pages refreshed.
    void updateUI();
    // The pictures of the future and present pages.
    void set201520XX();
    // The ready buttons' handler.
    void selectCallback(ct::Ref* sender, ct::ui::TouchEventType type);
    void showMessage(const std::string& title, const std::string& content,
                     std::function<void(int)> callback);

    // The message-box callbacks; each acts only on 1 (confirmed).
    [[nodiscard]] static std::function<void(int)> travelHome();
    [[nodiscard]] static std::function<void(int)> travelToLevel(ZuLevelInfo* level,
                                                                const std::string& name);

    void onEnter() override;
    void onExit() override;

    [[nodiscard]] ZuLevelInfo* getCurrentLevel() const { return _currentLevel; }
    [[nodiscard]] ct::ui::PageView* getPageView() const;
    [[nodiscard]] ct::TouchListener* getTouchListener() const { return _touchListener.get(); }
    // The band of the page view in world points: its height, the screen's width.
    [[nodiscard]] ct::Rect getTouchBand() const;

  private:
    // Disabled look, heart and look by progress, as setup (`fromSetup`) or updateUI decide it.
    void applyLook(ct::Node* page, ct::ui::Button* button, ct::ui::ImageView* heart,
                   bool fromSetup);
    // Whether the page's level exists and its stage file holds what the message box needs;
    // reports what is missing.
    bool checkPage(const std::string& name, std::size_t index) const;

    // The layer's own touch listener: the band goes to the page view, the rest closes the panel.
    bool routeTouchBegan(ct::Touch* touch, ct::Event* event);
    void routeTouchMoved(ct::Touch* touch, ct::Event* event);
    void routeTouchEnded(ct::Touch* touch, ct::Event* event);

    ZuLevelInfo* _currentLevel = nullptr;  // not owned, not retained: the game scene holds it
    float _openScale = 1;                  // the page view's scale while open
    // Registered with the event dispatcher while the layer is on stage.
    ct::RefPtr<ct::TouchListener> _touchListener;
    // Pages whose content is faulty: always the disabled look.
    std::set<const ct::Node*> _faultyPages;
};
