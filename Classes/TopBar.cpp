/*
 * Builds the level's top bar from its layout file and runs its counters, its pill menu and the
 * "+N" gift. init looks the widgets up by name and leaves a missing one null, which the later
 * steps check for. The clock button opens the menu together with a touch catcher, and a tap on the
 * catcher folds the menu and takes the catcher away. Gifts come from ZuPlayerInfo and are fetched
 * only while the bar is running, either when it has entered the screen or when setPills is called.
 * The animations end in callbacks that tidy up, so the order of their steps matters.
 */
#include "TopBar.h"

#include "ContentSchema.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ContentHelpers.h"
#include "VideoAD_CXX.h"
#include "WeiboShare.h"
#include "ZuPlayerInfo.h"
#include "ct/actions.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage.h"
#include "ct/ui.h"

namespace {

using ct::ui::TouchEventType;

// The gift's pop: from half size past its size and back, while it rises.
constexpr float kGiftStartScale = 0.5f;
constexpr float kGiftPopScale = 1.25f;
// The pop lasts 0.12 + 0.08 = 0.2 s, so it is over before the fade begins at 1.0 - 0.5 = 0.5 s.
constexpr double kGiftGrowSeconds = 0.12;
constexpr double kGiftSettleSeconds = 0.08;
constexpr const char* kGiftChipName = "Chip";

// A direct child of `parent` of kind T; null when either is missing or the kind differs.
template <typename T>
T* child(const ct::Node* parent, const char* name) {
    // A null parent gives null, so when the strip, badge or menu is missing the widgets inside it
    // come out null too and are skipped later.
    return parent != nullptr ? parent->getChildByName<T*>(name) : nullptr;
}

// Switches the dispatcher of the whole game, not just this bar, so a false must be followed by a
// true.
void setInput(bool enabled) {
    ct::SceneManager::getInstance()->getEventDispatcher()->setEnabled(enabled);
}

}  // namespace

TopBar* TopBar::create() {
    return ct::createAutoreleased<TopBar>();
}

TopBar* TopBar::createWithUseCallBack(CallBack use, CallBack video, CallBack share) {
    TopBar* bar = create();
    if (bar == nullptr) {
        return nullptr;
    }
    // The callbacks must be stored before registerMenuHandlers, which copies them into the button
    // listeners. The buttons themselves are known by now, since create has run init.
    bar->_useCallBack = std::move(use);
    bar->_videoCallBack = std::move(video);
    bar->_shareCallBack = std::move(share);
    bar->registerMenuHandlers();
    return bar;
}

bool TopBar::init() {
    if (!Widget::init()) {
        return false;
    }
    Singleton<TopBar>::setInstance(this);

    _rootNode = ct::LayoutLoader::createNode(kLayoutFile);
    addChild(_rootNode);

    const ct::Node* strip = _rootNode->getChildByName(content::kTopBarStrip);
    _maxText = child<ct::ui::Text>(strip, content::kTopBarMaxText);
    _currentText = child<ct::ui::Text>(strip, content::kTopBarCurrentText);
    _titleText = child<ct::ui::Text>(strip, content::kTopBarTitleText);
    _progressBar = child<ct::ui::LoadingBar>(strip, content::kTopBarProgress);
    _pillButton = child<ct::ui::Button>(_rootNode, content::kTopBarPillButton);
    _pillBadge = child<ct::ui::ImageView>(_rootNode, content::kTopBarPillBadge);
    if (_pillBadge != nullptr) {
        _pillBadge->setVisible(false);
    }
    _menu = child<ct::ui::ImageView>(_rootNode, content::kTopBarMenu);
    if (_menu != nullptr) {
        _menu->setVisible(false);
    }
    // Sought inside the badge, as the buttons below are inside the menu, so those parents have to
    // be looked up first.
    _pillCountText = child<ct::ui::Text>(_pillBadge, content::kTopBarPillCount);
    _useButton = child<ct::ui::Button>(_menu, content::kTopBarUseButton);
    _shareButton = child<ct::ui::Button>(_menu, content::kTopBarShareButton);
    if (_menu != nullptr) {
        // Taken before any animation moves the menu. openMenu returns to this point, so the menu
        // lands in the same place however often it has been folded.
        _menuHomePosition = _menu->getPosition();
    }
    _videoButton = child<ct::ui::Button>(_menu, content::kTopBarVideoButton);

    if (_pillButton != nullptr) {
        // Captures a plain `this`: the button lies in the bar's own tree, and a counted reference
        // here would be a cycle that keeps the bar alive.
        _pillButton->addTouchEventListener(
            [this](ct::Ref*, TouchEventType type) { onPillButton(type); });
    }
    showPillsCount();
    reSetButton();
    // The bar hangs from the top edge of the window.
    const float windowHeight = ct::SceneManager::getInstance()->getWinSize().height;
    // With a window 1136 high and a root node 120 high, y is 1016, and 1016 + 120 meets the top
    // edge.
    setPositionY(windowHeight - _rootNode->getContentSize().height);
    return true;
}

void TopBar::onEnter() {
    Widget::onEnter();
}

void TopBar::onEnterTransitionDidFinish() {
    Widget::onEnterTransitionDidFinish();
    // Picks up what an earlier setPills had to leave because the bar was not running yet.
    showGivenPills();
}

void TopBar::setTitle(const std::string& title) {
    if (_titleText != nullptr) {
        _titleText->setString(title);
    }
}

void TopBar::setCount(int current, int max) {
    if (_currentText != nullptr) {
        _currentText->setString(toString(current));
    }
    if (_maxText != nullptr) {
        _maxText->setString(toString(max));
    }
    if (_progressBar != nullptr) {
        // A stage that needs no points (bad content) shows an empty bar, not a division by 0.
        const float percent =
            max != 0 ? static_cast<float>(current) / static_cast<float>(max) * 100.0f : 0.0f;
        // 30 of 120 points gives 25. The casts come before the division, as whole numbers would
        // give 0 for any count below the maximum. Nothing is clamped here: 150 of 120 passes on
        // 125.
        _progressBar->setPercent(percent);
    }
}

// `n` is the new total, not an increase; the amount of the gift comes from the player info.
void TopBar::setPills(int n) {
    _pillsShown = n;
    showPillsCount();
    showGivenPills();
}

void TopBar::showGivenPills() {
    // The last level's bar, held while the player is home, leaves the gift to the next bar shown;
    // without a badge there is nowhere to show it.
    if (!isRunning() || _pillBadge == nullptr) {
        return;
    }
    // Asked only after the check above, because a bar that cannot show the gift must not take it.
    if (const int given = ZuPlayerInfo::getInstance()->takeGivenPills(); given > 0) {
        showGift(given);
    }
}

// Builds the gift without text or size, which showGift fills in. The badge must exist, since its
// z-order is read here.
ct::Node* TopBar::makeGift() {
    ct::Node* gift = ct::Node::create();
    gift->setName(kGiftName);
    gift->setAnchorPoint(ct::Vec2(0.5f, 0.5f));
    // Lets the fade, which runs on the gift node alone, reach the chip and the text.
    gift->setCascadeOpacityEnabled(true);
    ct::ShapeNode* chip = ct::ShapeNode::create();
    chip->setName(kGiftChipName);
    // Added before the text so that the chip is drawn behind it.
    gift->addChild(chip);
    ct::Label* text = ct::Label::createWithSystemFont("", "", kGiftFontSize);
    text->setName(kGiftTextName);
    text->setTextColor(kGiftColor);
    text->setAnchorPoint(ct::Vec2(0.5f, 0.5f));
    gift->addChild(text);
    // Above the badge and the strip.
    _rootNode->addChild(gift, _pillBadge->getLocalZOrder() + 1);
    return gift;
}

void TopBar::showGift(int pills) {
    if (_pillBadge == nullptr || pills <= 0) {
        return;
    }
    // No gift node means none is showing, so the sum starts again from 0.
    if (_gift == nullptr) {
        _gift = makeGift();
        _giftShown = 0;
    }
    // Tests before adding, so the sum cannot overflow: 2 shown and 3 new give 5, while a sum past
    // INT_MAX stays at INT_MAX.
    _giftShown = pills > INT_MAX - _giftShown ? INT_MAX : _giftShown + pills;
    auto* text = _gift->getChildByName<ct::Label*>(kGiftTextName);
    text->setString("+" + toString(_giftShown));
    // Measured after the new string is set. A text of 40 x 30 gives a chip of 60 x 34.
    const ct::Size size(text->getContentSize().width + 2 * kGiftChipPadding.width,
                        text->getContentSize().height + 2 * kGiftChipPadding.height);
    _gift->setContentSize(size);
    text->setPosition(ct::Vec2(size.width / 2, size.height / 2));
    drawChip(_gift->getChildByName<ct::ShapeNode*>(kGiftChipName), size);

    // Badge and gift are both children of the root node, so the badge's box can be used for the
    // gift without conversion. The gift starts 56 below the badge's centre and ends 56 - 40 = 16
    // below it.
    const ct::Rect badge = _pillBadge->getBoundingBox();
    const ct::Vec2 start(badge.getMidX(), badge.getMidY() - kGiftDrop);
    // Ends a run still in progress, whose last step would otherwise remove the gift in the middle
    // of the new one. Position, scale and opacity are then reset, as that run may have stopped
    // anywhere.
    _gift->stopAllActions();
    _gift->setPosition(start);
    _gift->setScale(kGiftStartScale);
    _gift->setOpacity(255);
    ct::Node* gift = _gift;
    // Pop, rise and delayed fade run side by side. The rise and the fade both end at 1 s, and only
    // then does the callback remove the gift. It holds a reference to the bar, which therefore
    // lives until the callback is done or dropped.
    _gift->runAction(ct::Sequence::create(
        {ct::Spawn::create(
             {ct::Sequence::create({ct::ScaleTo::create(kGiftGrowSeconds, kGiftPopScale),
                                    ct::ScaleTo::create(kGiftSettleSeconds, 1.0f)}),
              ct::MoveTo::create(kGiftSeconds, start + ct::Vec2(0, kGiftRise)),
              ct::Sequence::create({ct::DelayTime::create(kGiftSeconds - kGiftFadeSeconds),
                                    ct::FadeOut::create(kGiftFadeSeconds)})}),
         ct::CallFunc::create([bar = ct::RefPtr<TopBar>(this), gift] {
             gift->removeFromParent();
             // The node may be gone after its removal, so its address is only compared, not
             // followed.
             if (bar->_gift == gift) {
                 bar->_gift = nullptr;
                 bar->_giftShown = 0;
             }
         })}));
}

void TopBar::drawChip(ct::ShapeNode* chip, const ct::Size& size) {
    // A rounded box: quarter circles at the corners, joined by the straight edges.
    constexpr int kCornerSteps = 6;
    // Half the shorter side. For 60 x 34 the radius is 17, the upper and lower centres fall
    // together at y = 17, and the ends become half circles.
    const float radius = std::min(size.width, size.height) / 2;
    // Counterclockwise from the top right, matching the quarter turn each corner index covers
    // below. Another order would make the outline cross itself.
    const ct::Vec2 centres[] = {{size.width - radius, size.height - radius},
                                {radius, size.height - radius},
                                {radius, radius},
                                {size.width - radius, radius}};
    std::vector<ct::Vec2> points;
    // Each corner gives 7 points, both ends included, so 28 in all.
    points.reserve(4 * (kCornerSteps + 1));
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= kCornerSteps; ++step) {
            // The angle in radians: corner 1 at step 3 is 1.5 quarter turns, or 135 degrees.
            const double a =
                std::numbers::pi / 2 * (corner + static_cast<double>(step) / kCornerSteps);
            points.push_back(centres[corner] + ct::Vec2(static_cast<float>(radius * std::cos(a)),
                                                        static_cast<float>(radius * std::sin(a))));
        }
    }
    // The chip is reused when a gift grows, so the old box has to go first.
    chip->clear();
    chip->drawPolygon(points, kGiftChipColor, kGiftChipBorder, kGiftChipBorderColor);
}

void TopBar::showPillsCount() {
    if (_pillBadge != nullptr) {
        _pillBadge->setVisible(_pillsShown != 0);
    }
    if (_pillCountText != nullptr) {
        _pillCountText->setString(toString(_pillsShown));
    }
}

void TopBar::reSetButton() {
    // An unset switch counts as off.
    if (ct::KeyValueStore::getInstance()->getBoolForKey("FiveSwitch", false)) {
        return;
    }
    if (_videoButton != nullptr) {
        _videoButton->setVisible(false);
    }
    if (_useButton != nullptr) {
        // The shift is relative, so this belongs once to each bar, and init does it. From x = 100
        // one call gives 150, a second would give 200.
        _useButton->setPositionX(_useButton->getPositionX() + 50);
    }
    if (_shareButton != nullptr) {
        _shareButton->setPositionX(_shareButton->getPositionX() - 50);
    }
}

void TopBar::onPillButton(TouchEventType type) {
    if (type != TouchEventType::Ended) {
        return;
    }
    if (_menu != nullptr) {
        // Visibility serves as the open state. openMenu sets it at once, so a tap during the
        // unfolding already counts as a closing one.
        if (_menu->isVisible()) {
            closeMenu();
        } else {
            openMenu();
            addTouchCatcher();
        }
    }
    playEffect(kButtonSound);
}

// Needs a menu; onPillButton checks for it.
void TopBar::openMenu() {
    _menu->setScale(kMenuFoldScale);
    // The offset is subtracted: with its home at (500, 300) the menu starts from (300, 400).
    _menu->setPosition(_menuHomePosition - kMenuFoldOffset);
    _menu->runAction(ct::Spawn::create({ct::MoveTo::create(kMenuFoldSeconds, _menuHomePosition),
                                        ct::ScaleTo::create(kMenuFoldSeconds, 1.0f)}));
    _menu->setVisible(true);
}

// Hides the menu only after the fold, so that the movement is seen. It is left small and out of
// place, which openMenu corrects by setting scale and position anew.
void TopBar::closeMenu() {
    ct::ui::ImageView* menu = _menu;
    menu->runAction(ct::Sequence::create(
        {ct::Spawn::create(
             {ct::MoveTo::create(kMenuFoldSeconds, menu->getPosition() - kMenuFoldOffset),
              ct::ScaleTo::create(kMenuFoldSeconds, kMenuFoldScale)}),
         ct::CallFunc::create([menu] { menu->setVisible(false); })}));
}

void TopBar::addTouchCatcher() {
    ct::Node* parent = getParent();
    if (parent == nullptr) {
        return;  // nothing around the bar to cover
    }
    const ct::Size window = ct::SceneManager::getInstance()->getWinSize();
    ct::ui::Widget* catcher = ct::ui::Widget::create();
    // Centred on its default place (0, 0), it covers the screen whatever the bar's parent is.
    catcher->setContentSize(
        ct::Size(window.width * kCatcherScreens, window.height * kCatcherScreens));
    parent->addChild(catcher, kCatcherZOrder);
    // Added to the order the bar already has, and taken off again by the same amount in
    // onTouchCatcher: 1 becomes 4, then 1 again.
    setLocalZOrder(getLocalZOrder() + kCatcherRaise);
    catcher->setTouchEnabled(true);
    // The catcher may outlive the bar's place in its parent: it keeps the bar it lowers.
    catcher->addTouchEventListener(
        [bar = ct::RefPtr<TopBar>(this)](ct::Ref* sender, TouchEventType type) {
            bar->onTouchCatcher(static_cast<ct::ui::Widget*>(sender), type);
        });
}

void TopBar::onTouchCatcher(ct::ui::Widget* catcher, TouchEventType type) {
    if (type != TouchEventType::Ended) {
        return;
    }
    // No input at all while the menu folds away; the last step gives it back (and a scene that
    // enters meanwhile gives it back too).
    setInput(false);
    // A catcher exists only over a bar with a menu.
    ct::ui::ImageView* menu = _menu;
    // The references keep bar and catcher alive until the fold is over, even if the scene drops
    // them. The menu needs none, as it lies in the bar's tree.
    ct::CallFunc* done = ct::CallFunc::create(
        [bar = ct::RefPtr<TopBar>(this), keep = ct::RefPtr<ct::ui::Widget>(catcher), menu] {
            menu->setVisible(false);
            keep->removeFromParent();
            bar->setLocalZOrder(bar->getLocalZOrder() - kCatcherRaise);
            setInput(true);
        });
    menu->runAction(ct::Sequence::create(
        {ct::Spawn::create(
             {ct::MoveTo::create(kMenuFoldSeconds, menu->getPosition() - kMenuFoldOffset),
              ct::ScaleTo::create(kMenuFoldSeconds, kMenuFoldScale)}),
         done}));
}

// Each listener holds its own copy of its callback, made here, so a later change to the field
// would not reach it. The buttons were found inside the menu, so the listeners use _menu without a
// check.
void TopBar::registerMenuHandlers() {
    if (_useButton != nullptr) {
        _useButton->addTouchEventListener(
            [this, use = _useCallBack](ct::Ref*, TouchEventType type) {
                if (type != TouchEventType::Ended) {
                    return;
                }
                ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
                // Read at the moment of the tap, not from the number on the badge.
                if (player->getPills() > 0) {
                    if (use) {
                        use();
                        // Nothing in this listener lowers the count. It is read again after the
                        // callback, so the badge shows what the callback left.
                        setPills(player->getPills());
                        ct::showNativeAlert(kUsedMessage, kAlertTitle);
                    }
                    _menu->setVisible(false);
                    playEffect(kUseSound);
                } else {
                    _menu->setVisible(false);
                    ct::showNativeAlert(kNoPillsMessage, kAlertTitle);
                    playEffect(kRefuseSound);
                }
            });
    }
    if (_shareButton != nullptr) {
        _shareButton->addTouchEventListener(
            [this, share = _shareCallBack](ct::Ref*, TouchEventType type) {
                if (type != TouchEventType::Ended) {
                    return;
                }
                WeiboShare::showPanel();
                playEffect(kButtonSound);
                // Runs as soon as showPanel returns; no result of the panel is looked at here.
                // Without a callback the menu still closes.
                if (share) {
                    share();
                }
                _menu->setVisible(false);
            });
    }
    if (_videoButton != nullptr) {
        _videoButton->addTouchEventListener(
            [this, video = _videoCallBack](ct::Ref*, TouchEventType type) {
                if (type != TouchEventType::Ended) {
                    return;
                }
                playEffect(kButtonSound);
                VideoAD_CXX::show();
                if (video) {
                    video();
                }
                _menu->setVisible(false);
            });
    }
}
