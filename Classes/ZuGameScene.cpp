#include "ZuGameScene.h"

#include "engine/base/log.h"
#include "engine/scene/grid_node.h"

ct::Scene* ZuGameScene::sceneWith(ZuLevelInfo* levelInfo) {
    ct::Scene* scene = ct::Scene::create();
    if (ZuGameScene* layer = createWith(levelInfo)) {
        scene->addChild(layer);
    }
    return scene;
}

ZuGameScene* ZuGameScene::createWith(ZuLevelInfo* levelInfo) {
    auto* layer = new ZuGameScene();
    if (!layer->initWith(levelInfo)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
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
    ct::GridNode* grid = ct::GridNode::create();
    grid->setContentSize(world->getContentSize());
    grid->addChild(world);
    addChild(grid, 0);
}

void ZuGameScene::updateGameLayer(ZuLevelInfo* levelInfo) {
    CT_ASSERT(m_gameLayer, "m_gameLayer");
    if (m_gameLayer) {
        m_gameLayer->loadWithLevelInfo(levelInfo);
    }
}

// Built in the next steps: the bars, the level selection and the stage end.
void ZuGameScene::setupTopBar() {}
void ZuGameScene::setupButtomBar() {}
void ZuGameScene::updateTobBar() {}
void ZuGameScene::onEventCollectTouchItem(ZuTouchItem*) {}
void ZuGameScene::currentStageDone() {}

void ZuGameScene::onEnter() {
    Layer::onEnter();
}

void ZuGameScene::onExit() {
    Layer::onExit();
}

void ZuGameScene::update(float dt) {
    Layer::update(dt);
}
