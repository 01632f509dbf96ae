#include "FrontLayer.h"

#include "GameConstants.h"

ct::Scene* FrontLayer::Scene() {
    ct::Scene* scene = ct::Scene::create();
    if (FrontLayer* layer = FrontLayer::create()) {
        scene->addChild(layer);
    }
    return scene;
}

FrontLayer* FrontLayer::create() {
    return ct::createAutoreleased<FrontLayer>();
}

bool FrontLayer::init() {
    return ct::Layer::init();
}
