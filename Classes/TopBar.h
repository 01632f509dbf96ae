#pragma once

#include <functional>
#include <string>

#include "Singleton.h"
#include "ct/base.h"
#include "ct/ui.h"

namespace ct {
class Node;
class ShapeNode;
}  // namespace ct
namespace ct::ui {
class Button;
class ImageView;
class LoadingBar;
class Text;
}  // namespace ct::ui

// The strip at the top of a level: the stage title, the points against the points the stage
// needs, and the clock button with its pill badge and its menu (use a pill, share, watch a
// video). Opening the menu lays a touch catcher over the screen; the next tap outside the bar
// closes the menu and removes the catcher. The latest bar is the Singleton<TopBar> instance, so
// an earned pill reaches it wherever the player is.
class TopBar : public ct::ui::Widget, public Singleton<TopBar> {
  public:
    static constexpr const char* kLayoutFile = "TopBar.csb";
    static constexpr const char* kButtonSound = "se_bottun.mp3";
    static constexpr const char* kUseSound = "se_capsule.mp3";
    static constexpr const char* kRefuseSound = "se_ng.mp3";
    static constexpr const char* kAlertTitle = "Use Clock";
    static constexpr const char* kUsedMessage = "Success";
    static constexpr const char* kNoPillsMessage = "Please share or watch video to get the Clock";
    // Local z-order the catcher takes in the bar's parent, and how far the bar rises above it.
    static constexpr int kCatcherZOrder = 3;
    static constexpr int kCatcherRaise = 3;
    static constexpr float kCatcherScreens = 8;
    // The menu pops out of (and back into) this offset from where it stands, at this scale.
    static constexpr ct::Vec2 kMenuFoldOffset{200, -100};
    static constexpr float kMenuFoldScale = 0.2f;
    static constexpr double kMenuFoldSeconds = 0.1;
    // Pills given show as "+N" coming out of the badge: it pops up below it, rises into it and
    // fades. Its node carries kGiftName, its text kGiftTextName.
    static constexpr const char* kGiftName = "Pill_Gift";
    static constexpr const char* kGiftTextName = "Text_Pill_Gift";
    static constexpr float kGiftFontSize = 28;
    static constexpr ct::Color4B kGiftColor{255, 216, 74, 255};
    // On a dark chip of its own, readable over the bar and the clock alike.
    static constexpr ct::Color4F kGiftChipColor{43 / 255.0f, 43 / 255.0f, 58 / 255.0f, 1};
    static constexpr ct::Color4F kGiftChipBorderColor{1, 246 / 255.0f, 230 / 255.0f, 1};
    static constexpr float kGiftChipBorder = 2;
    static constexpr ct::Size kGiftChipPadding{10, 2};
    // Where its centre starts below the badge's, and how far it rises from there.
    static constexpr float kGiftDrop = 56;
    static constexpr float kGiftRise = 40;
    static constexpr double kGiftSeconds = 1.0;
    static constexpr double kGiftFadeSeconds = 0.5;

    using CallBack = std::function<void()>;

    static TopBar* create();
    // The menu buttons act only on a bar made here.
    static TopBar* createWithUseCallBack(CallBack use, CallBack video, CallBack share);
    bool init() override;
    void onEnter() override;
    // Pills given while no bar was on screen show once this one is.
    void onEnterTransitionDidFinish() override;

    void setTitle(const std::string& title);
    // The points collected against the points the stage needs, as numbers and as the bar's fill.
    void setCount(int current, int max);
    void setPills(int n);
    // The badge shows only while the count is not 0.
    void showPillsCount();
    // Without "FiveSwitch" there is no video: the use and share buttons close the gap.
    void reSetButton();
    // "+pills" at the badge; a gift while one is still shown adds to it and starts it again.
    void showGift(int pills);

    [[nodiscard]] ct::Node* getRootNode() const { return _rootNode; }
    [[nodiscard]] ct::ui::Button* getPillButton() const { return _pillButton; }
    [[nodiscard]] ct::ui::Button* getUseButton() const { return _useButton; }
    [[nodiscard]] ct::ui::Button* getShareButton() const { return _shareButton; }
    [[nodiscard]] ct::ui::Button* getVideoButton() const { return _videoButton; }
    [[nodiscard]] ct::ui::LoadingBar* getProgressBar() const { return _progressBar; }
    [[nodiscard]] ct::ui::Text* getTitleText() const { return _titleText; }
    [[nodiscard]] ct::ui::Text* getMaxText() const { return _maxText; }
    [[nodiscard]] ct::ui::Text* getCurrentText() const { return _currentText; }
    [[nodiscard]] ct::ui::Text* getPillCountText() const { return _pillCountText; }
    [[nodiscard]] ct::ui::ImageView* getPillBadge() const { return _pillBadge; }
    [[nodiscard]] ct::ui::ImageView* getMenu() const { return _menu; }
    [[nodiscard]] const ct::Vec2& getMenuHomePosition() const { return _menuHomePosition; }
    [[nodiscard]] int getPillsShown() const { return _pillsShown; }
    // The "+N" while it shows, else null.
    [[nodiscard]] ct::Node* getGift() const { return _gift; }
    [[nodiscard]] int getGiftShown() const { return _giftShown; }

  private:
    void onPillButton(ct::ui::TouchEventType type);
    void openMenu();
    void closeMenu();
    void addTouchCatcher();
    void onTouchCatcher(ct::ui::Widget* catcher, ct::ui::TouchEventType type);
    void registerMenuHandlers();
    // Shows what the player was given since a bar last showed it, once this bar is on screen.
    void showGivenPills();
    ct::Node* makeGift();
    static void drawChip(ct::ShapeNode* chip, const ct::Size& size);

    // Not owned: the root node is our child, the others lie in its tree.
    ct::Node* _rootNode = nullptr;
    ct::ui::Button* _pillButton = nullptr;
    ct::ui::Button* _useButton = nullptr;
    ct::ui::Button* _shareButton = nullptr;
    ct::ui::Button* _videoButton = nullptr;
    ct::ui::LoadingBar* _progressBar = nullptr;
    ct::ui::Text* _titleText = nullptr;
    ct::ui::Text* _maxText = nullptr;
    ct::ui::Text* _currentText = nullptr;
    ct::ui::Text* _pillCountText = nullptr;
    ct::ui::ImageView* _pillBadge = nullptr;
    ct::ui::ImageView* _menu = nullptr;
    ct::Vec2 _menuHomePosition;
    CallBack _useCallBack;
    CallBack _shareCallBack;
    CallBack _videoCallBack;
    int _pillsShown = 0;
    ct::Node* _gift = nullptr;  // not owned: a child of the root node while it shows
    int _giftShown = 0;
};
