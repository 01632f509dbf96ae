#include "ct/scene/scene.h"

#include "ct/platform/scene_manager.h"

namespace ct {
namespace {

// Scenes and layers scale and rotate about their centre but are placed by their corner.
void fillVisibleArea(Node& node) {
    node.setIgnoreAnchorPointForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
    node.setContentSize(SceneManager::getInstance()->getVisibleSize());
}

}  // namespace

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    fillVisibleArea(*this);
    return Node::init();
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    fillVisibleArea(*this);
    return Node::init();
}

}  // namespace ct
