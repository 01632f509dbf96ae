/*
 * Shows one picture and blocks touches while the layer is in a scene. Entering registers the
 * listener; leaving and destruction both go through the same removal, where the null pointer marks
 * that nothing is registered and makes a repeated call harmless.
 */
#include "EndingLayer.h"

#include <algorithm>

#include "ct/events.h"
#include "ct/platform.h"
#include "ct/scene.h"

EndingLayer* EndingLayer::create() {
    return ct::createAutoreleased<EndingLayer>();
}

bool EndingLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    ct::Sprite* picture = ct::Sprite::create(kPicture);
    if (picture == nullptr) {
        return false;
    }
    // No higher than the middle of a low screen (4:3), where it would cover the top bar.
    const float middle = ct::SceneManager::getInstance()->getVisibleSize().height / 2;
    // A screen 960 high has its middle at 480, so the picture goes there; from 1136 up it stays at
    // 568.
    picture->setPosition(kPictureX, std::min(kPictureY, middle));
    addChild(picture);
    return true;
}

EndingLayer::~EndingLayer() {
    removeTouchListener();
}

void EndingLayer::onEnter() {
    Layer::onEnter();
    ct::TouchListener* listener = ct::TouchListener::create();
    listener->setSwallowTouches(true);
    // Swallowing works only on a touch the listener has claimed, and returning true is the claim.
    listener->onTouchBegan = [](ct::Touch*, ct::Event*) { return true; };
    listener->onTouchMoved = [](ct::Touch*, ct::Event*) {};
    listener->onTouchEnded = [](ct::Touch*, ct::Event*) {};
    ct::SceneManager::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
    _touchListener = listener;
}

void EndingLayer::onExit() {
    Layer::onExit();
    removeTouchListener();
}

void EndingLayer::removeTouchListener() {
    if (_touchListener == nullptr) {
        return;
    }
    // The dispatcher may already be gone when the engine shuts down.
    if (ct::SceneManager* manager = ct::SceneManager::peekInstance()) {
        manager->getEventDispatcher()->removeEventListener(_touchListener);
    }
    _touchListener = nullptr;
}
