/*
 * Builds the playing screen of one level and drives it from the world's collect events. Creation
 * runs from sceneWith through initWith to setupView, which needs the level record in place and
 * sets up the world before the two bars, because they show the world's title and date. Afterwards
 * onEventCollectTouchItem carries the game: it stores the point, refreshes the top bar, shows
 * guides and, on the stage's last point, starts the ending and advances the stage. _stageEnded
 * then shuts out further points in this scene.
 */
#include "ZuGameScene.h"

#include "ContentSchema.h"

#include <string>

#include "ButtomBar.h"
#include "ContentHelpers.h"
#include "EndingLayer.h"
#include "FrontLayer.h"
#include "GameConstants.h"
#include "GameOverLayer.h"
#include "GoogleAD_CXX.h"
#include "Introduce.h"
#include "LevelLayer.h"
#include "LevelLayerReader.h"
#include "Message_CXX.h"
#include "TopBar.h"
#include "ZuPlayerInfo.h"
#include "ct/actions.h"
#include "ct/base.h"
#include "ct/layout.h"
#include "ct/platform.h"
#include "ct/scene.h"
#include "ct/storage.h"
#include "ct/ui.h"

namespace {

constexpr const char kGuideFile[] = "config_guide.plist";
constexpr const char kGameOverFile[] = "GameOver.plist";
constexpr const char kLevelLayerFile[] = "LevelLayer.csb";
constexpr const char kLevelLayerReaderName[] = "LevelLayerReader";
constexpr const char kFirstPlayKey[] = "FirstPlay";
constexpr const char kFirstPlayArrowKey[] = "FirstPlayArrow";
constexpr float kPanelY = 300;
constexpr int kBarZOrder = 3;
constexpr int kPanelZOrder = 4;
constexpr double kFadeSeconds = 2.0;
// The stage-end ripple and the flat one that smooths the field again.
const ct::Vec2 kRippleCenter(320, 568);

ct::KeyValueStore& store() {
    return *ct::KeyValueStore::getInstance();
}

void replaceWithFade(ct::Scene* scene, const ct::Color3B& color) {
    ct::SceneManager::getInstance()->replaceScene(
        ct::TransitionFade::create(kFadeSeconds, scene, color));
}

// The named dictionary of `file`; a content error (and null) when it is absent or not one.
const ct::ValueMap* guideEntry(const ct::ValueMap& config, const char* file,
                               const std::string& key) {
    const ct::Value* entry = ct::require(config, key, file, ct::Value::Type::Map);
    // The pointer leads into config, so the caller must keep that map alive while it uses the
    // pages.
    return entry ? &entry->asValueMap() : nullptr;
}

}  // namespace

ct::Scene* ZuGameScene::sceneWith(ZuLevelInfo* levelInfo) {
    ct::Scene* scene = ct::Scene::create();
    if (ZuGameScene* layer = createWith(levelInfo)) {
        scene->addChild(layer);
    }
    return scene;
}

ZuGameScene* ZuGameScene::createWith(ZuLevelInfo* levelInfo) {
    return ct::createAutoreleased<ZuGameScene>(&ZuGameScene::initWith, levelInfo);
}

bool ZuGameScene::initWith(ZuLevelInfo* levelInfo) {
    if (!Layer::init()) {
        return false;
    }
    setLevelInfo(levelInfo);
    setupView();
    return true;
}

ZuGameScene::~ZuGameScene() {
    removeAllChildren();
    m_gameLayer.reset();
    _levelInfo.reset();
}

// Only swaps the record this layer holds; the world keeps the former level until updateGameLayer
// is called.
void ZuGameScene::setLevelInfo(ZuLevelInfo* levelInfo) {
    if (levelInfo != _levelInfo.get()) {
        _levelInfo = levelInfo;
    }
}

void ZuGameScene::setGameLayer(ZuWorld* gameLayer) {
    if (gameLayer != m_gameLayer.get()) {
        m_gameLayer = gameLayer;
    }
}

void ZuGameScene::setupView() {
    setupGameLayer();
    updateGameLayer(_levelInfo);
    setupTopBar();
    setupButtomBar();
}

void ZuGameScene::setupGameLayer() {
    ZuWorld* world = ZuWorld::create();
    setGameLayer(world);
    world->setDelegate(this);
    // The stage-end ripple distorts the whole field through this node.
    ct::GridNode* grid = ct::GridNode::create();
    grid->setContentSize(world->getContentSize());
    grid->addChild(world);
    // currentStageDone finds this grid again as the world's parent, so the world has to stay a
    // direct child of it.
    addChild(grid, 0);
}

void ZuGameScene::updateGameLayer(ZuLevelInfo* levelInfo) {
    if (!m_gameLayer) {
        // Named as the game's own sources name it, whatever the build's paths.
        ct::reportAssertion("m_gameLayer", "", "Classes/ZuGameScene.cpp",
                            "void ZuGameScene::updateGameLayer(ZuLevelInfo*)", __LINE__);
        return;
    }
    m_gameLayer->loadWithLevelInfo(levelInfo);
}

void ZuGameScene::setupTopBar() {
    // The bar runs these only while it is our child, so `this` outlives every call.
    TopBar* bar = TopBar::createWithUseCallBack(
        [this] {
            ZuPlayerInfo::getInstance()->usePills(1);
            if (m_gameLayer) {
                m_gameLayer->loadMaxItem();
            }
        },
        [] { ct::log("1"); }, [] { ct::log("2"); });
    if (bar == nullptr) {
        return;
    }
    // _topBar does not own the bar, so the bar becomes a child first and the layer keeps it alive.
    addChild(bar, kBarZOrder);
    setTopBar(bar);
    updateTobBar();
}

void ZuGameScene::setupButtomBar() {
    // A level can be entered without a home screen having been built (the runner's
    // --start level:), so the selection's reader is registered here as well.
    ct::LayoutLoader* loader = ct::LayoutLoader::getInstance();
    if (!loader->isReaderRegistered(kLevelLayerReaderName)) {
        loader->registerReader(kLevelLayerReaderName,
                               [] { return LevelLayerReader::getInstance(); });
    }
    // Held by a RefPtr because the bar's callback below keeps a copy, so the selection stays valid
    // as long as the callback exists. The cast gives null when the file's root is of another type,
    // and the button then does nothing.
    ct::RefPtr<LevelLayer> levelLayer =
        dynamic_cast<LevelLayer*>(ct::LayoutLoader::createNode(kLevelLayerFile));
    if (levelLayer) {
        levelLayer->setup(_levelInfo);
        addChild(levelLayer, kPanelZOrder);
    } else {
        ct::logContentError(kLevelLayerFile, "root", "is not built by \"LevelLayerReader\"");
    }

    ButtomBar* bar = ButtomBar::createWithCallBack([levelLayer] {
        if (levelLayer) {
            levelLayer->show();
        }
    });

    // A level not entered since its last reset shows its introduction. The mark is stored before
    // uncheckLevelCount is read below, so this level no longer counts in the number on the bar:
    // with three counted levels unentered, this one among them, the bar gets 2.
    if (_levelInfo && !_levelInfo->hasDiveInto()) {
        _levelInfo->diveInto();
        if (m_gameLayer) {
            if (Introduce* panel = Introduce::createWithContent(m_gameLayer->getContent())) {
                panel->setPositionY(kPanelY);
                addChild(panel, kPanelZOrder);
            }
        }
    }

    if (bar == nullptr) {
        return;
    }
    bar->setBattery(ZuPlayerInfo::getInstance()->uncheckLevelCount());
    addChild(bar, kBarZOrder);
    const int date = m_gameLayer ? m_gameLayer->getDate() : 0;
    // The date arrives as one number: 20120615 / 10000 gives 2012, its remainder 615 / 100 gives
    // 6, and 20120615 % 100 gives 15. Without a world all three parts are 0.
    bar->playNumFadeIn(date / 10000, (date % 10000) / 100, date % 100);
}

void ZuGameScene::updateTobBar() {
    if (_topBar == nullptr) {
        return;
    }
    if (m_gameLayer) {
        _topBar->setTitle(m_gameLayer->getTitle());
    }
    if (_levelInfo) {
        _topBar->setCount(_levelInfo->getCurPoint(), _levelInfo->getMaxPointInCurrentStage());
    }
    _topBar->setPills(ZuPlayerInfo::getInstance()->getPills());
}

void ZuGameScene::onEnter() {
    Layer::onEnter();
    // onEnter queues this on each run, so entering again asks for the banner again after 0.8
    // seconds.
    runAction(ct::Sequence::create({ct::DelayTime::create(0.8), ct::CallFunc::create([this] {
                                        GoogleAD_CXX::showBannerAd(true);
                                        showIconAd();
                                    })}));
}

void ZuGameScene::onExit() {
    Layer::onExit();
}

void ZuGameScene::update(float dt) {
    Layer::update(dt);
}

void ZuGameScene::onEventCollectTouchItem(ZuTouchItem* /*item*/) {
    // Once the stage has advanced the points may be back at 0, so an item collected during the
    // ending would otherwise count towards the next stage.
    if (_stageEnded || !_levelInfo) {
        return;
    }
    // The count before this point. It has to be read ahead of addPoint, which writes to the store
    // at once, and both tests further down build on the old value.
    const int points = _levelInfo->getCurPoint();
    _levelInfo->addPoint();
    updateTobBar();

    if (!store().getBoolForKey(kFirstPlayKey)) {
        ct::ValueMap guide;
        loadConfig(guide, kGuideFile);
        // Stored even when the entry is broken: the error is reported once, not at every point.
        store().setBoolForKey(kFirstPlayKey, true);
        if (const ct::ValueMap* pages = guideEntry(guide, kGuideFile, "firstplay")) {
            if (Introduce* panel = Introduce::createWithContent(*pages)) {
                panel->setPositionY(kPanelY);
                addChild(panel, kPanelZOrder);
            }
        }
    }

    // An old count of 9 means this is the tenth point of the stage. The flag stays unset until a
    // stage gets that far, so one asking for fewer than ten points passes without this guide.
    if (!store().getBoolForKey(kFirstPlayArrowKey) && points == 9) {
        ct::ValueMap guide;
        loadConfig(guide, kGuideFile);
        store().setBoolForKey(kFirstPlayArrowKey, true);
        if (const ct::ValueMap* pages = guideEntry(guide, kGuideFile, "useitem")) {
            showUseItemGuide(*pages);
        }
    }

    const int maximum = _levelInfo->getMaxPointInCurrentStage();
    // With a maximum of 30, the old count 29 ends the stage, as 29 + 1 = 30. A level already done
    // keeps its points at the maximum, so 30 + 1 = 31 differs and replaying it does not advance
    // the stage again.
    if (points + 1 != maximum) {
        return;
    }
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    player->setShowComment(true);
    currentStageDone();
    _stageEnded = true;
    // The stage must advance before the two calls below: updataGirlStatus scores levels by
    // percentage and getIsAllTaskDone compares stages with totals, and both depend on the stored
    // stage.
    _levelInfo->changeToNextStage();
    player->updataGirlStatus();
    if (player->getIsAllTaskDone()) {
        showGameOver();
    }
}

void ZuGameScene::showUseItemGuide(const ct::ValueMap& pages) {
    Introduce* panel = Introduce::createWithContent(pages);
    // No panel means no arrow either, because closing the panel is what removes the arrow.
    if (panel == nullptr) {
        return;
    }
    addChild(panel, kPanelZOrder);
    if (_topBar) {
        ct::ui::ImageView* arrow = ct::ui::ImageView::create(content::kGuideArrowPicture);
        _guideArrow = arrow;
        _topBar->addChild(arrow);
        arrow->setPosition(ct::Vec2(200, 280));
        arrow->runAction(ct::RepeatForever::create(ct::Blink::create(0.8, 1)));
        // The callback holds its own reference, so the arrow is still valid here even if the top
        // bar has dropped it. _guideArrow is cleared only while it names this arrow, so a newer
        // one is left alone.
        panel->setCallBack([this, arrow = ct::RefPtr<ct::ui::ImageView>(arrow)] {
            arrow->removeFromParent();
            if (_guideArrow == arrow.get()) {
                _guideArrow = nullptr;
            }
        });
    }
    panel->setPositionY(kPanelY);
}

void ZuGameScene::showGameOver() {
    ct::log("~~~");
    ct::ValueMap gameOver;
    loadConfig(gameOver, kGameOverFile);
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    // Entries are picked by turn + 1: turn 0 shows "1" and turn 1 shows "2". A turn of 2 is first
    // stored back as 0 and shows "1" again.
    if (player->getTurn() == 2) {
        player->turnAdd(-2);
    }
    const std::string key = toString(player->getTurn() + 1);
    const ct::Value* entry = ct::require(gameOver, key, kGameOverFile, ct::Value::Type::Map);
    if (entry == nullptr) {
        // Without its closing screen the play-through still ends: the next one starts at home.
        player->startNewTurn();
        replaceWithFade(FrontLayer::Scene(), ct::Color3B::WHITE);
        return;
    }
    const ct::ValueMap& content = entry->asValueMap();
    // A picture that cannot be shown is reported by the screen, which then takes the window.
    const std::string background = ct::lookup(content, "background").asString();
    const ct::Value& text = ct::lookup(content, kContentKey);
    if (text.getType() != ct::Value::Type::String) {
        ct::logContentError(kGameOverFile, key + "." + kContentKey,
                            "expected a text; the screen scrolls nothing");
    }
    ct::Scene* scene = GameOverLayer::Scene(
        background, text.getType() == ct::Value::Type::String ? text.asString() : std::string(),
        [] { replaceWithFade(FrontLayer::Scene(), ct::Color3B::BLACK); });
    replaceWithFade(scene, ct::Color3B::WHITE);
}

// The world's grid and a cover over the scene run the same four-second ripple side by side. When
// the cover's ripple ends, the message box opens, and answering it leads home. The caller goes on
// to advance the stage without waiting for this.
void ZuGameScene::currentStageDone() {
    auto* rippleA = ct::Ripple3D::create(4.0, 40, 40, kRippleCenter, 500, 4, 160);
    auto* rippleB = ct::Ripple3D::create(0.1, 50, 50, kRippleCenter, 0, 0, 0);
    if (m_gameLayer && m_gameLayer->getParent()) {
        m_gameLayer->getParent()->runAction(ct::Sequence::create({rippleA, rippleB}));
    }

    ct::Node* sceneNode = getParent();
    if (sceneNode != nullptr) {
        if (EndingLayer* ending = EndingLayer::create()) {
            ct::GridNode* cover = ct::GridNode::create();
            cover->addChild(ending);
            sceneNode->addChild(cover);
            // Copied now, so the delayed callback needs neither this layer nor the world.
            const std::string message = m_gameLayer ? m_gameLayer->getMessage() : std::string();
            // rippleA is already used in the world's sequence, so the cover gets a clone of the
            // same length. The sequence runs on cover itself, which is why its callback can hold
            // cover as a plain pointer.
            cover->runAction(ct::Sequence::create(
                {rippleA->clone(), ct::CallFunc::create([cover, message] {
                     cover->removeFromParent();
                     Message_CXX::showMessageBox(message, "", "Confirm", [](int) {
                         playEffect("se_timemachine.mp3");
                         replaceWithFade(FrontLayer::Scene(), ct::Color3B::WHITE);
                     });
                 })}));
        }
    }
    playEffect("se_clear.mp3");
}
