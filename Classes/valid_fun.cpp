#include "valid_fun.h"

#include <cstdint>
#include <string>
#include <utility>

#include "TopBar.h"
#include "ZuPlayerInfo.h"
#include "ct/actions.h"
#include "ct/platform.h"

std::function<void(int)> valid_fun;

namespace {

void grantPill() {
    ZuPlayerInfo* player = ZuPlayerInfo::getInstance();
    player->setPills(player->getPills() + 1);
    // The held bar may belong to a scene that has gone; updating it is harmless.
    if (TopBar* bar = Singleton<TopBar>::getInstance()) {
        bar->setPills(player->getPills());
    }
}

}  // namespace

void setJniCallFunc(std::function<void(int)> callback) {
    valid_fun = std::move(callback);
}

void clearJniCallFunc() {
    valid_fun = nullptr;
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
    if (!manager) {
        // No frame loop to wait for: an earned pill is never dropped.
        grantPill();
        return;
    }
    // A timer of the frame loop, not an action of the running scene: a scene replaced (or a fade
    // ending) within the delay would drop its actions, and with them the player's pill.
    static uint64_t rewards = 0;
    manager->getScheduler()->schedule([](float) { grantPill(); }, nullptr, 0, 0, 0.01f,
                                      "addItem#" + std::to_string(++rewards));
}
