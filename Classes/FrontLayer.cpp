/*
 * Builds the home screen from the player's saved values, then branches: a first visit runs the
 * guide, later ones ask for the banner and perhaps the comment panel. The background step has to
 * precede the bar step, because the bar looks for the girl among the layer's children to set how
 * high her words may reach. The bar can be built more than once, and the members for bar, button
 * and album then refer to the newest set. A separate listener counts touches for the ads until the
 * layer leaves the scene.
 */
#include "FrontLayer.h"

#include <algorithm>

#include "ButtomBar.h"
#include "Comment.h"
#include "ContentHelpers.h"
#include "DataFileView.h"
#include "GameConstants.h"
#include "Girl.h"
#include "GoogleAD_CXX.h"
#include "GuideLayer.h"
#include "Introduce.h"
#include "JniTestC.h"
#include "LevelLayer.h"
#include "LevelLayerReader.h"
#include "PersonalityType.h"
#include "ZuPlayerInfo.h"
#include "ct/actions.h"
#include "ct/audio.h"
#include "ct/base.h"
#include "ct/events.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/storage.h"
#include "ct/ui.h"

namespace {

constexpr const char kGirlConfigFile[] = "girlconfig.plist";
constexpr const char kGuideFile[] = "config_guide.plist";
constexpr const char kLevelLayerFile[] = "LevelLayer.csb";
constexpr const char kLevelLayerReaderName[] = "LevelLayerReader";
constexpr const char kFiveSwitchKey[] = "FiveSwitch";
constexpr const char kEcoLevel[] = "2012";
constexpr int kEcoLastPercentage = 99;
constexpr float kBackgroundY = 120;
constexpr float kGirlX = 320;
constexpr float kGirlY = 375;
constexpr float kPanelY = 300;
constexpr int kPanelZOrder = 4;
constexpr int kAlbumZOrder = 3;
constexpr int kCommentZOrder = 55;
constexpr float kBarSlide = 150;
constexpr double kBarSlideSeconds = 1.0;
constexpr double kBannerDelay = 0.5;
constexpr int kAgreePills = 3;

ct::KeyValueStore& store() {
    return *ct::KeyValueStore::getInstance();
}

ct::Size winSize() {
    return ct::SceneManager::getInstance()->getWinSize();
}

// A text of the economy entry; a content error naming the entry and key when it is not one.
std::string homeText(const ct::ValueMap& home, const std::string& economyKey, const char* key) {
    const ct::Value& value = ct::lookup(home, key);
    if (value.getType() != ct::Value::Type::String || value.asString().empty()) {
        ct::logContentError(kGirlConfigFile, economyKey + "." + key, "is missing or not a text");
        return {};
    }
    return value.asString();
}

}  // namespace

ct::Scene* FrontLayer::Scene() {
    ct::Scene* scene = ct::Scene::create();
    if (FrontLayer* layer = FrontLayer::create()) {
        scene->addChild(layer, 0);
    }
    return scene;
}

FrontLayer* FrontLayer::create() {
    return ct::createAutoreleased<FrontLayer>();
}

float FrontLayer::displayOffset() {
    // The float factor keeps the arithmetic in floating point: a metric of 2 and a scale of 1.25
    // give 80.
    return JniTestC::getDisplayMetrics() * 50.0f / JniTestC::getScale();
}

void FrontLayer::onEnter() {
    Layer::onEnter();
}

void FrontLayer::onExit() {
    Layer::onExit();
    // A listener with a fixed priority is not tied to a node, so it would go on receiving touches
    // after the layer left unless removed by hand.
    removeAdListener();
}

bool FrontLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    // Set before the background step, which adds it to the heights of the picture and the girl.
    _displayOffset = displayOffset();
    initBackground();
    addBar();
    // The key is written when the guide finishes, not when it starts, so a guide broken off runs
    // again next time.
    if (!store().getBoolForKey(kNotFirstTimeKey, false)) {
        if (GuideLayer* guide = GuideLayer::create()) {
            guide->startAnimationWithCallBack([this] { guideFinished(); });
            addChild(guide, 0);
        }
    } else {
        ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
        if (player->isUnlock(kEcoLevel)) {
            ZuLevelInfo* level = player->getLevelInfo(kEcoLevel);
            if (level != nullptr && level->getPercentageComplete() <= kEcoLastPercentage) {
                ct::ui::ImageView* eco = ct::ui::ImageView::create(kEcoPicture);
                eco->setAnchorPoint(ct::Vec2(0, 0));
                eco->setPositionY(eco->getPositionY() + _displayOffset + kBackgroundY);
                // Swallows what falls on it: only the bar above it reacts.
                eco->setTouchEnabled(true);
                addChild(eco);
                // Built again so that it lies above the picture just added. The earlier bar
                // remains a child below, but its album button no longer matches the stored one, so
                // clickButton ignores it.
                addBar();
            }
        }
        showBannerLater();
        showComment();
    }
    addAdListener();
    return true;
}

void FrontLayer::initBackground() {
    ct::ValueMap config;
    loadConfig(config, kGirlConfigFile);
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    const int economy = player->getPersonalityValue(PersonalityTypeEconomy);
    const int faces = player->getPersonalityValue(PersonalityTypeFaces);
    const int body = player->getPersonalityValue(PersonalityTypeBody);
    const int personality = player->getPersonalityValue(PersonalityTypePersonality);
    const int sound = player->getPersonalityValue(PersonalityTypeSound);

    const std::string economyKey = getEconomyString(economy);
    // The economy value picks the entry that names both music and picture. Without that entry the
    // home has neither, but the girl is still added.
    const ct::Value* entry = ct::require(config, economyKey, kGirlConfigFile, ct::Value::Type::Map);
    std::string background;
    if (entry != nullptr) {
        _homeMusic = homeText(entry->asValueMap(), economyKey, "bgm");
        background = homeText(entry->asValueMap(), economyKey, "background");
    }
    if (!background.empty()) {
        ct::ui::ImageView* image = ct::ui::ImageView::create(background);
        addChild(image);
        image->setAnchorPoint(ct::Vec2(0, 0));
        image->setPositionY(image->getPositionY() + _displayOffset + kBackgroundY);
    }
    if (Girl* girl = Girl::createWithInfo(faces, body, personality, sound, true)) {
        girl->setPosition(ct::Vec2(kGirlX, _displayOffset + kGirlY));
        addChild(girl);
    }
    // Has to follow the lookup above, which fills the music name; an empty name plays nothing.
    playBGM();
}

void FrontLayer::addBar() {
    _barRoot = ct::LayoutLoader::createNode(kBarFile);
    addChild(_barRoot);
    _albumButton = _barRoot->getChildByName<ct::ui::Button*>(kAlbumButtonName);
    if (_albumButton != nullptr) {
        _albumButton->addTouchEventListener(
            [this](ct::Ref* sender, ct::ui::TouchEventType type) { clickButton(sender, type); });
    } else {
        ct::logContentError(kBarFile, kAlbumButtonName, "is missing or not a button");
    }

    // Registered before the layout is loaded, because the loader needs the reader to build the
    // root as a LevelLayer; otherwise the cast below gives null.
    ct::LayoutLoader::getInstance()->registerReader(kLevelLayerReaderName,
                                                    [] { return LevelLayerReader::getInstance(); });
    ct::RefPtr<LevelLayer> levelLayer =
        dynamic_cast<LevelLayer*>(ct::LayoutLoader::createNode(kLevelLayerFile));
    if (levelLayer) {
        levelLayer->setup(nullptr);
        addChild(levelLayer);
    } else {
        ct::logContentError(kLevelLayerFile, "root", "is not built by \"LevelLayerReader\"");
    }

    // The callback holds its own counted reference to the level layer, so the layer stays alive as
    // long as the bar can call it. If the layout failed, the bar is still made and its callback
    // does nothing.
    if (ButtomBar* bar = ButtomBar::createWithCallBack([levelLayer] {
            if (levelLayer) {
                levelLayer->show();
            }
        })) {
        addChild(bar);
        bar->setTime(2015, 4, 1);
        bar->setBattery(ZuPlayerInfo::getInstance()->uncheckLevelCount());
        // The bar slides up into place.
        const ct::Vec2 home = bar->getPosition();
        // The resting place is read before this move: a bar resting at y = 0 starts at -150 and
        // rises back within a second.
        bar->setPositionY(home.y - kBarSlide);
        bar->runAction(ct::MoveTo::create(kBarSlideSeconds, home));
    }

    _album = DataFileView::createWithFile(kAlbumBackground);
    if (_album != nullptr) {
        addChild(_album, kAlbumZOrder);
        _album->setVisible(false);
    }

    // The bar hangs from the top edge.
    _barRoot->setPositionY(winSize().height - _barRoot->getContentSize().height);
    // Her words stay under it, whatever the screen's shape.
    float barBottom = _barRoot->getBoundingBox().getMinY();
    // The parts' boxes are in the bar's own coordinates, so each is converted to the layer's
    // before comparing. With an unscaled bar at y = 1000, a part reaching down to -20 lowers the
    // limit to 980. The bar must already be in its final place here.
    for (const ct::Node* part : _barRoot->getChildren()) {  // its picture hangs a little lower
        barBottom = std::min(
            barBottom,
            _barRoot->getNodeToParentTransform().applyToRect(part->getBoundingBox()).getMinY());
    }
    // Finds direct children only, so a girl added after this loop gets no ceiling until the bar is
    // built again.
    for (ct::Node* child : getChildren()) {
        if (auto* girl = dynamic_cast<Girl*>(child)) {
            girl->setSpeechCeiling(barBottom);
        }
    }
}

void FrontLayer::playBGM() {
    if (_homeMusic.empty()) {
        return;
    }
    ct::AudioEngine* audio = ct::AudioEngine::getInstance();
    audio->preloadBackgroundMusic(_homeMusic);
    audio->playBackgroundMusic(_homeMusic, true);
}

void FrontLayer::guideFinished() {
    addBar();
    // From here on init takes the other branch and skips the guide.
    store().setBoolForKey(kNotFirstTimeKey, true);
    ct::ValueMap guide;
    loadConfig(guide, kGuideFile);
    if (const ct::Value* pages =
            ct::require(guide, "introduce", kGuideFile, ct::Value::Type::Map)) {
        // The panel is optional: if its content is missing or it cannot be made, the music and the
        // banner still follow.
        if (Introduce* panel = Introduce::createWithContent(pages->asValueMap())) {
            panel->setPositionY(kPanelY);
            addChild(panel, kPanelZOrder);
        }
    }
    playBGM();
    showBannerLater();
}

void FrontLayer::showBannerLater() {
    runAction(ct::Sequence::create({ct::DelayTime::create(kBannerDelay), ct::CallFunc::create([] {
                                        GoogleAD_CXX::showBannerAd(true);
                                    })}));
}

void FrontLayer::showComment() {
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    // Three conditions must hold together: the player data asks for the panel, the switch is on,
    // and the panel's callback has not run before.
    if (!player->isShowComment() || !store().getBoolForKey(kFiveSwitchKey, false) ||
        store().getBoolForKey(kHadCommenteKey, false)) {
        return;
    }
    // Cleared before the panel is made, so one request leads to at most one panel, even if it is
    // dismissed or cannot be created.
    player->setShowComment(false);
    // The callback captures nothing and reaches its data through the singletons, so it does not
    // depend on this layer. It records the answer, which stops later panels, and adds the pills: 5
    // become 8.
    Comment* panel = Comment::createWithCallBack([] {
        ct::openURL(kStorePageUrl);
        store().setBoolForKey(kHadCommenteKey, true);
        ZuPlayerInfo* progress = ZuPlayerInfo::getInstance();
        progress->setPills(progress->getPills() + kAgreePills);
    });
    if (panel == nullptr) {
        return;
    }
    const ct::Size window = winSize();
    panel->setPosition(ct::Vec2(window.width / 2, window.height / 2));
    addChild(panel, kCommentZOrder);
}

void FrontLayer::addAdListener() {
    // Removing first means a repeated call cannot leave two listeners counting the same touch
    // twice.
    removeAdListener();
    ct::TouchListener* listener = ct::TouchListener::create();
    // The touch is claimed, so that its end is reported here, but not swallowed, so the buttons
    // still get it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [](ct::Touch*, ct::Event*) { return true; };
    listener->onTouchEnded = [](ct::Touch*, ct::Event*) {
        ZuPlayerInfo::addTouchCount();
        // The count rises even while ads are off, so the conditions are tested just on the touches
        // that complete a period: with a period of 10, on touches 10, 20 and so on.
        if (ZuPlayerInfo::getTouchCount() % kAdTouchPeriod == 0 &&
            ZuPlayerInfo::getInstance()->isShowAD() &&
            store().getBoolForKey(kFiveSwitchKey, false)) {
            GoogleAD_CXX::showAD();
        }
    };
    getEventDispatcher()->addEventListenerWithFixedPriority(listener, kAdListenerPriority);
    _adTouchListener = listener;
}

void FrontLayer::removeAdListener() {
    if (!_adTouchListener) {
        return;
    }
    // Peeking avoids creating the manager anew during shutdown; when it is gone, there is just our
    // reference to drop.
    if (ct::SceneManager* manager = ct::SceneManager::peekInstance()) {
        manager->getEventDispatcher()->removeEventListener(_adTouchListener);
    }
    _adTouchListener.reset();
}

void FrontLayer::clickButton(ct::Ref* sender, ct::ui::TouchEventType type) {
    if (type != ct::ui::TouchEventType::Ended || sender != _albumButton || _album == nullptr) {
        return;
    }
    const ct::Size window = winSize();
    _album->setVisible(true);
    _album->setPosition(ct::Vec2(window.width / 2, window.height / 2));
    // Set outright, because an earlier closing may have left the album at a smaller scale; it then
    // grows to the scale that fits the screen.
    _album->setScale(0.3f);
    _album->runAction(ct::Spawn::create({ct::ScaleTo::create(0.1, _album->getOpenScale())}));
    playEffect("se_album.mp3");
    // This call cancels a closing by its tag, so the untagged opening action started above keeps
    // running.
    _album->addTouchLayer();
}
