/*
 * Builds a sliding panel of level pages and turns a press on one into a confirmed change of scene.
 * setup creates the pages and must come before the first show, which opens or closes the panel
 * depending on its scale. The page's node name is the level's key throughout: applyLook uses it to
 * decide which buttons turn grey, and selectCallback uses it to find the level and its message
 * texts. While on stage, a touch listener hands touches in the page band to the page view and
 * closes the panel on the others.
 */
#include "LevelLayer.h"

#include "ContentSchema.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ButtomBar.h"
#include "ContentHelpers.h"
#include "FrontLayer.h"
#include "GoogleAD_CXX.h"
#include "Message_CXX.h"
#include "PersonalityType.h"
#include "ZuGameScene.h"
#include "ZuLevelInfo.h"
#include "ZuPlayerInfo.h"
#include "ct/actions.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/ui.h"

namespace {

constexpr const char* kPresentPage = ZuPlayerInfo::kPresentLevelName;

// Grey and half transparent. From setup the button also passes both on to its children.
void applyDisabledLook(ct::ui::Button* button, bool cascade) {
    if (button == nullptr) {
        return;
    }
    if (cascade) {
        button->setCascadeColorEnabled(true);
        button->setCascadeOpacityEnabled(true);
    }
    button->setColor(ct::Color3B::GRAY);
    button->setOpacity(LevelLayer::kDisabledOpacity);
}

// The heart by percentage complete; other values keep the page's default.
void applyHeart(ct::ui::ImageView* heart, int percentage) {
    if (heart == nullptr) {
        return;
    }
    switch (percentage) {
        case 0:
            heart->loadTexture(content::kHeartPictures[0]);
            break;
        case 50:
            heart->loadTexture(content::kHeartPictures[1]);
            break;
        case 100:
            heart->loadTexture(content::kHeartPictures[2]);
            break;
        default:
            break;
    }
}

// Does nothing when the page is null, or when the child is missing or not an image, so callers may
// pass the result of a lookup unchecked.
void loadPicture(ct::Node* page, std::string_view name, const std::string& file) {
    if (auto* image = dynamic_cast<ct::ui::ImageView*>(page != nullptr ? page->getChildByName(name)
                                                                       : nullptr)) {
        image->loadTexture(file);
    }
}

ct::ui::Button* readyButton(ct::Node* page) {
    return dynamic_cast<ct::ui::Button*>(page->getChildByName(LevelLayer::kReadyButtonName));
}

ct::ui::ImageView* heartView(ct::Node* page) {
    return dynamic_cast<ct::ui::ImageView*>(page->getChildByName(content::kPageHeart));
}

void travel(ct::Scene* scene) {
    ct::SceneManager::getInstance()->replaceScene(
        ct::TransitionFade::create(LevelLayer::kTravelFadeSeconds, scene, ct::Color3B::WHITE));
}

}  // namespace

LevelLayer* LevelLayer::create() {
    return ct::createAutoreleased<LevelLayer>();
}

ct::ui::PageView* LevelLayer::getPageView() const {
    return getChildByName<ct::ui::PageView*>(kPageViewName);
}

// A false result puts the page into _faultyPages, which also shields applyLook and selectCallback
// from names that have no level object.
bool LevelLayer::checkPage(const std::string& name, std::size_t index) const {
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    if (!player->getLevelConfig().contains(name)) {
        ct::logContentError(kPagesFile, "Levels[" + std::to_string(index) + "]/name",
                            "'" + name + "' is no level of " + ZuPlayerInfo::kLevelConfigFile +
                                "; the page is disabled");
        return false;
    }
    ZuLevelInfo* level = player->getLevelInfo(name);
    if (level == nullptr) {
        return false;  // a malformed level entry; the player progress has reported it
    }
    // The level's map names its stage file, the same file selectCallback later reads the title and
    // the message from.
    const std::string map = level->getMap();
    ct::ValueMap stage;
    loadConfig(stage, map);
    bool complete = true;
    for (const char* key : {"title", "msgbox"}) {
        // require stands to the left of &&, so it runs for "msgbox" even after "title" has failed,
        // and one pass checks both keys.
        complete = ct::require(stage, key, map, ct::Value::Type::String) != nullptr && complete;
    }
    return complete;
}

void LevelLayer::setup(ZuLevelInfo* current) {
    _currentLevel = current;
    // The set holds bare page addresses, so it starts empty and is filled again from the pages
    // created below.
    _faultyPages.clear();
    ct::ui::PageView* pageView = getPageView();
    if (pageView == nullptr) {
        ct::logContentError(kLayoutFile, kPageViewName, "missing; the level selection is empty");
        return;
    }
    pageView->setBackGroundColorOpacity(0);

    ct::ValueMap pages;
    loadConfig(pages, kPagesFile);
    const ct::ValueList& entries = ct::lookup(pages, "Levels").asValueList();
    bool reportedMissingButton = false;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const ct::ValueMap& entry = entries[index].asValueMap();
        const std::string name = ct::lookup(entry, "name").asString();
        const std::string image = ct::lookup(entry, "image").asString();
        const std::string title = ct::lookup(entry, "title").asString();
        const std::string text = ct::lookup(entry, "text").asString();
        const std::string heart = ct::lookup(entry, "heart").asString();

        ct::Node* page = ct::LayoutLoader::createNode(kPageLayoutFile);
        // The name ties the page to its level: set201520XX finds pages by it, and the press
        // handler reads it from the button's parent.
        page->setName(name);
        loadPicture(page, content::kPageImage, image);
        loadPicture(page, content::kPageTitle, title);
        loadPicture(page, content::kPageText, text);
        loadPicture(page, content::kPageHeart, heart);
        ct::ui::ImageView* heartImage = heartView(page);
        // The present's page shows no heart; applyLook may still load a picture into it, which
        // then stays invisible.
        if (name == kPresentPage && heartImage != nullptr) {
            heartImage->setVisible(false);
        }
        ct::ui::Button* button = readyButton(page);
        if (button != nullptr) {
            button->addTouchEventListener([this](ct::Ref* sender, ct::ui::TouchEventType type) {
                selectCallback(sender, type);
            });
        } else if (!reportedMissingButton) {
            // All pages come from the same layout file, so one report per setup is enough.
            reportedMissingButton = true;
            ct::logContentError(kPageLayoutFile, kReadyButtonName,
                                "missing (or not a button); its pages cannot be pressed");
        }
        // Has to run before applyLook, which consults the set of faulty pages first.
        if (!checkPage(name, index)) {
            _faultyPages.insert(page);
        }
        applyLook(page, button, heartImage, true);

        if (auto* widget = dynamic_cast<ct::ui::Widget*>(page)) {
            pageView->addPage(widget);
        } else {
            pageView->addChild(page);
        }
    }
    pageView->scrollToPage(kFirstPage);
    pageView->setCustomScrollThreshold(kScrollThreshold);
    // With the anchor in the middle, positions mean the page view's centre; show counts on that
    // when it centres the panel between the bars.
    pageView->setAnchorPoint(ct::Vec2(0.5f, 0.5f));
    pageView->setPosition(kSetupPosition);
    // Scale 0 is the closed state that show tests for, so the first call of show opens the panel.
    pageView->setScale(0);
    // Comes after the loop because it looks the pages up inside the page view.
    set201520XX();
}

// The order of the cases matters. Faulty pages are caught first, so the level lookup further down
// is not reached for a name without a level. Then come the level being played, the present's page
// when no level is being played, and unlocked levels; what remains is locked.
void LevelLayer::applyLook(ct::Node* page, ct::ui::Button* button, ct::ui::ImageView* heart,
                           bool fromSetup) {
    const std::string& name = page->getName();
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    if (_faultyPages.contains(page)) {
        applyDisabledLook(button, fromSetup);
    } else if (_currentLevel != nullptr && _currentLevel->getName() == name) {
        applyDisabledLook(button, fromSetup);
    } else if (_currentLevel == nullptr && name == kPresentPage) {
        applyDisabledLook(button, fromSetup);
    } else if (player->isUnlock(name)) {
        const int percentage = player->getLevelInfo(name)->getPercentageComplete();
        applyHeart(heart, percentage);
        // Only setup greys a completed page here. On a refresh a page that has reached 100 gets
        // its heart, and selectCallback refuses it by its percentage.
        if (percentage == 100 && fromSetup) {
            applyDisabledLook(button, true);
        }
    } else {
        applyDisabledLook(button, fromSetup);
    }
}

void LevelLayer::set201520XX() {
    ct::ui::PageView* pageView = getPageView();
    if (pageView == nullptr) {
        return;
    }
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    // Once the future is unlocked, its page keeps the picture that setup loaded from the list.
    if (!player->isUnlock(kFuturePage)) {
        loadPicture(pageView->getChildByName(kFuturePage), content::kPageImage,
                    content::kLockedFuturePicture);
    }
    // The value is an index into the picture table. Outside the table the name is built from the
    // value plus one, so -1 gives "stage0_0_image.png".
    const int economy = player->getPersonalityValue(PersonalityTypeEconomy);
    // Any other value names no picture, as the present's page never had one for it.
    loadPicture(pageView->getChildByName(kPresentPage), content::kPageImage,
                economy >= 0 && economy < static_cast<int>(content::kPresentPagePictures.size())
                    ? content::kPresentPagePictures[static_cast<std::size_t>(economy)]
                    : "stage0_" + toString(economy + 1) + "_image.png");
}

void LevelLayer::updateUI() {
    ct::ui::PageView* pageView = getPageView();
    if (pageView == nullptr) {
        return;
    }
    pageView->scrollToPage(kFirstPage);
    for (ct::ui::Widget* page : pageView->getPages()) {
        ct::ui::Button* button = readyButton(page);
        if (button != nullptr) {
            button->addTouchEventListener([this](ct::Ref* sender, ct::ui::TouchEventType type) {
                selectCallback(sender, type);
            });
        }
        // false leaves the cascade flags as setup set them and skips the greying of completed
        // pages.
        applyLook(page, button, heartView(page), false);
    }
    set201520XX();
}

void LevelLayer::show() {
    playEffect(kPanelSound);
    ct::ui::PageView* pageView = getPageView();
    if (pageView == nullptr) {
        return;
    }
    // Only a scale of exactly 0 counts as closed, so a call during the opening move takes the
    // closing branch.
    if (pageView->getScaleX() == 0 && pageView->getScaleY() == 0) {
        updateUI();
        setVisible(true);
        // As laid out where the screen is high enough; smaller, between the bars, where not.
        const float pageHeight = pageView->getContentSize().height;
        // The height left between the two clearances. At a visible height of 1136 it is 1136 - 230
        // - 140 = 766, and a page view 800 high would open at 766 / 800 = 0.9575.
        const float room = ct::SceneManager::getInstance()->getVisibleSize().height -
                           kBottomClearance - kTopClearance;
        _openScale = pageHeight > 0 ? std::min(1.0f, room / pageHeight) : 1.0f;
        ct::Vec2 open = kOpenPosition;
        if (_openScale < 1) {
            // The middle of the free room, turned from screen height into the layer's own
            // coordinates. With a room of 766 and the layer at -100 that is 230 + 383 + 100 = 713.
            open.y = kBottomClearance + room / 2 - getPositionY();
        }
        pageView->runAction(ct::Spawn::create({ct::MoveTo::create(kMoveSeconds, open),
                                               ct::ScaleTo::create(kMoveSeconds, _openScale)}));
    } else {
        // Hiding waits for the end of the shrink, otherwise the panel would vanish at once. The
        // scale ends at 0, which lets the next call open it again.
        pageView->runAction(ct::Spawn::create(
            {ct::MoveTo::create(kMoveSeconds, kClosedPosition),
             ct::Sequence::create({ct::ScaleTo::create(kMoveSeconds, 0.0f),
                                   ct::CallFunc::create([this] { setVisible(false); })})}));
    }
}

void LevelLayer::selectCallback(ct::Ref* sender, ct::ui::TouchEventType type) {
    if (type != ct::ui::TouchEventType::Ended) {
        return;
    }
    auto* button = dynamic_cast<ct::Node*>(sender);
    if (button == nullptr || button->getParent() == nullptr) {
        return;
    }
    const std::string name = button->getParent()->getName();
    // The grey set by applyDisabledLook doubles as the disabled flag, so giving a usable button
    // this colour would also stop its presses.
    if (button->getColor() == ct::Color3B::GRAY) {
        return;
    }

    ct::ValueMap config;
    loadConfig(config, ZuPlayerInfo::kLevelConfigFile);
    // The file name is copied into its own string before config is loaded a second time, now with
    // the stage file.
    const std::string map = ct::lookup(ct::lookup(config, name).asValueMap(), "map").asString();
    loadConfig(config, map);
    const std::string title = ct::lookup(config, "title").asString();
    const std::string msgbox = ct::lookup(config, "msgbox").asString();

    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    // The lock is tested before the level is used. This and the completion test below work from
    // current progress, not from the colour.
    if (!player->isUnlock(name)) {
        return;
    }
    ZuLevelInfo* level = player->getLevelInfo(name);
    if (level->getPercentageComplete() == 100) {
        return;
    }
    // Inside a level, the present's page leads home and other pages lead to their level. With no
    // current level, a press on the present's page does nothing.
    if (_currentLevel != nullptr) {
        if (_currentLevel->getName() == name) {
            return;
        }
        showMessage(title, msgbox,
                    name == kPresentPage ? travelHome() : travelToLevel(level, name));
    } else if (name != kPresentPage) {
        showMessage(title, msgbox, travelToLevel(level, name));
    }
}

void LevelLayer::showMessage(const std::string& title, const std::string& content,
                             std::function<void(int)> callback) {
    Message_CXX::showMessageBox(title, content, "Cancel", "Confirm", std::move(callback));
}

// Captures nothing of the layer, so the answer can arrive after the layer is gone.
std::function<void(int)> LevelLayer::travelHome() {
    return [](int result) {
        if (result != 1) {
            return;
        }
        playEffect(kHomeSound);
        travel(FrontLayer::Scene());
        GoogleAD_CXX::showBannerAd(false);
    };
}

std::function<void(int)> LevelLayer::travelToLevel(ZuLevelInfo* level, const std::string& name) {
    // The box is answered later, so the callback holds its own reference to the level and a copy
    // of the name.
    return [level = ct::RefPtr<ZuLevelInfo>(level), name](int result) {
        if (result != 1) {
            return;
        }
        // The page name picks the travel sound: one for the future's page, another for the rest.
        // The button sound plays on top of it.
        playEffect(name == kFuturePage ? kFutureSound : kPastSound);
        playEffect(kButtonSound);
        ButtomBar::getInstance()->playNumFadeOut(0, 0, 0);
        travel(ZuGameScene::sceneWith(level.get()));
        GoogleAD_CXX::showBannerAd(false);
    };
}

ct::Rect LevelLayer::getTouchBand() const {
    ct::ui::PageView* pageView = getPageView();
    if (pageView == nullptr) {
        return {};
    }
    // Both ends in world points, as touches come: the layer itself sits 100 points low.
    const ct::Size& size = pageView->getContentSize();
    // World points include the scale and the layer's offset. A page view 800 high, opened at
    // 0.9575 around screen height 613, reaches from 230 to 996, so the band is 766 high.
    const float bottom = pageView->convertToWorldSpace(ct::Vec2(0, 0)).y;
    const float top = pageView->convertToWorldSpace(ct::Vec2(size.width, size.height)).y;
    return {kBandX, std::min(bottom, top), kBandWidth, std::abs(top - bottom)};
}

bool LevelLayer::routeTouchBegan(ct::Touch* touch, ct::Event* event) {
    ct::ui::PageView* pageView = getPageView();
    // The scale equals _openScale only when the panel is fully open. In other states the touch is
    // not claimed, so it can reach what lies below.
    if (pageView == nullptr || touch == nullptr || pageView->getScaleX() != _openScale ||
        pageView->getScaleY() != _openScale) {
        return false;  // closed or moving
    }
    if (getTouchBand().containsPoint(touch->getLocation())) {
        (void)pageView->onTouchBegan(touch, event);
    } else {
        // The panel is open at this point, so show takes its closing branch. The touch is claimed
        // either way, whatever the page view answered.
        show();
    }
    return true;
}

// The band is not tested again here, so a drag that began on the pages continues when the finger
// leaves them.
void LevelLayer::routeTouchMoved(ct::Touch* touch, ct::Event* event) {
    if (ct::ui::PageView* pageView = getPageView()) {
        pageView->onTouchMoved(touch, event);
    }
}

void LevelLayer::routeTouchEnded(ct::Touch* touch, ct::Event* event) {
    if (ct::ui::PageView* pageView = getPageView()) {
        pageView->onTouchEnded(touch, event);
    }
}

void LevelLayer::onEnter() {
    Widget::onEnter();
    _touchListener = ct::TouchListener::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](ct::Touch* t, ct::Event* e) {
        return routeTouchBegan(t, e);
    };
    _touchListener->onTouchMoved = [this](ct::Touch* t, ct::Event* e) { routeTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](ct::Touch* t, ct::Event* e) { routeTouchEnded(t, e); };
    // Set on every entry, replacing the height from the layout; show subtracts this offset when it
    // places a reduced panel.
    setPositionY(kLayerY);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
}

void LevelLayer::onExit() {
    Widget::onExit();
    // The listener's handlers capture this, so it must leave the dispatcher with the layer.
    // onEnter makes a new one on each entry.
    if (_touchListener) {
        getEventDispatcher()->removeEventListener(_touchListener.get());
        _touchListener.reset();
    }
}
