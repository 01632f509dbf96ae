#include "ct/actions/action_manager.h"

#include <algorithm>

#include "ct/actions/action.h"
#include "ct/base/log.h"
#include "ct/scene/node.h"

namespace ct {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target) {
    CT_ASSERT(action != nullptr && target != nullptr, "runAction needs an action and a target");
    if (action == nullptr || target == nullptr) {
        return;
    }
    CT_ASSERT(action->getTarget() == nullptr || action->isStopped() || action->isDone(),
              "an action runs on one target at a time");
    action->startWithTarget(target);
    action->_firstFrame = _updating ? _frame + 1 : _frame;
    target->_actions.emplace_back(action);
    if (!target->_inActionManager) {
        target->_inActionManager = true;
        target->retain();
        _targets.push_back(target);
    }
}

void ActionManager::update(double dt) {
    ++_frame;
    _updating = true;
    const std::size_t targetCount = _targets.size();
    for (std::size_t i = 0; i < targetCount; ++i) {
        Node* target = _targets[i];
        if (target->isRunning()) {
            // Index loop: an action may run further actions on its own target.
            const std::size_t actionCount = target->_actions.size();
            for (std::size_t j = 0; j < actionCount; ++j) {
                Action* action = target->_actions[j].get();
                if (action->isStopped() || action->_firstFrame > _frame) {
                    continue;
                }
                RefPtr<Action> keep(action);
                action->step(dt);
                if (!action->isStopped() && action->isDone()) {
                    action->stop();
                }
            }
        }
        std::erase_if(target->_actions, [](const RefPtr<Action>& a) { return a->isStopped(); });
    }
    _updating = false;

    // Let go of nodes without actions; releasing may destroy them, so do it after the sweep.
    for (Node*& target : _targets) {
        if (target->_actions.empty()) {
            target->_inActionManager = false;
            _releasing.push_back(target);
            target = nullptr;
        }
    }
    std::erase(_targets, nullptr);
    for (Node* node : _releasing) {
        node->release();
    }
    _releasing.clear();
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    targets.swap(_targets);
    for (Node* target : targets) {
        for (auto& action : target->_actions) {
            action->stop();
        }
        target->_actions.clear();
        target->_inActionManager = false;
    }
    for (Node* target : targets) {
        target->release();
    }
}

}  // namespace ct
