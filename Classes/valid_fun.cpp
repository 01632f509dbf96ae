#include "valid_fun.h"

#include <utility>

#include "engine/actions/action.h"
#include "engine/platform/scene_manager.h"
#include "engine/scene/scene.h"

std::function<void(int)> valid_fun;

namespace {

TopBarPillsRefresh& topBarPillsRefresh() {
    static TopBarPillsRefresh refresh;
    return refresh;
}

PillStore& pillStore() {
    static PillStore store;
    return store;
}

void grantPill() {
    const PillStore& store = pillStore();
    if (!store.get || !store.set) {
        return;
    }
    store.set(store.get() + 1);
    if (const TopBarPillsRefresh& refresh = topBarPillsRefresh()) {
        refresh(store.get());
    }
}

}  // namespace

void setJniCallFunc(std::function<void(int)> callback) {
    valid_fun = std::move(callback);
}

void executeCallback() {
    if (!valid_fun) {
        return;
    }
    // A copy: the callback may open the next box, which replaces valid_fun.
    std::function<void(int)> callback = valid_fun;
    callback(1);
}

void addItem() {
    ct::SceneManager* manager = ct::SceneManager::peekInstance();
    ct::Scene* scene = manager ? manager->getRunningScene() : nullptr;
    if (!scene) {
        // No frame loop to wait for: an earned pill is never dropped.
        grantPill();
        return;
    }
    scene->runAction(
        ct::Sequence::create({ct::DelayTime::create(0.01), ct::CallFunc::create(grantPill)}));
}

PillStore setPillStore(PillStore store) {
    return std::exchange(pillStore(), std::move(store));
}

TopBarPillsRefresh setTopBarPillsRefresh(TopBarPillsRefresh refresh) {
    return std::exchange(topBarPillsRefresh(), std::move(refresh));
}
