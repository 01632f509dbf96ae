#include "valid_fun.h"

#include <utility>

#include "ZuPlayerInfo.h"
#include "engine/actions/action.h"
#include "engine/platform/scene_manager.h"
#include "engine/scene/scene.h"

std::function<void(int)> valid_fun;

namespace {

TopBarPillsRefresh& topBarPillsRefresh() {
    static TopBarPillsRefresh refresh;
    return refresh;
}

void grantPill() {
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    player->setPills(player->getPills() + 1);
    // A copy: the hook may replace itself.
    if (const TopBarPillsRefresh refresh = topBarPillsRefresh()) {
        refresh(player->getPills());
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

TopBarPillsRefresh setTopBarPillsRefresh(TopBarPillsRefresh refresh) {
    return std::exchange(topBarPillsRefresh(), std::move(refresh));
}
