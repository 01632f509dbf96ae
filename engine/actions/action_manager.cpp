#include "ct/actions/action_manager.h"

#include <algorithm>

#include "ct/actions/action.h"
#include "ct/base/log.h"
#include "ct/scene/node.h"
#include "engine/scene/detail/node_access.h"

namespace ct {

using detail::NodeAccess;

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
    NodeAccess::actions(*target).emplace_back(action);
    if (bool& managed = NodeAccess::inActionManager(*target); !managed) {
        managed = true;
        target->retain();
        _targets.push_back(target);
    }
}

void ActionManager::prefetchAhead(std::size_t i, std::size_t targetCount) const {
    // Targets, their action lists and their actions are scattered on the heap: ask for each a
    // few targets ahead, a step of the chain at a time, so the misses overlap. A prefetch never
    // faults, and every address here is one the loop reads later anyway.
    if (i + 2 * kPrefetchDistance < targetCount) {
        __builtin_prefetch(&NodeAccess::actions(*_targets[i + 2 * kPrefetchDistance]));
    }
    if (i + kPrefetchDistance < targetCount) {
        __builtin_prefetch(NodeAccess::actions(*_targets[i + kPrefetchDistance]).data());
    }
    if (i + kPrefetchDistance / 2 < targetCount) {
        const std::vector<RefPtr<Action>>& actions =
            NodeAccess::actions(*_targets[i + kPrefetchDistance / 2]);
        if (!actions.empty()) {
            const char* action = reinterpret_cast<const char*>(actions.front().get());
            __builtin_prefetch(action);
            __builtin_prefetch(action + 64);
        }
    }
}

void ActionManager::update(double dt) {
    ++_frame;
    _updating = true;
    // A list only shrinks in the sweep below, so only a list this sweep emptied can be empty
    // afterwards: without one, the release pass has nothing to find.
    bool emptied = false;
    const std::size_t targetCount = _targets.size();
    for (std::size_t i = 0; i < targetCount; ++i) {
        prefetchAhead(i, targetCount);
        Node* target = _targets[i];
        std::vector<RefPtr<Action>>& actions = NodeAccess::actions(*target);
        if (target->isRunning()) {
            // Index loop: an action may run further actions on its own target.
            const std::size_t actionCount = actions.size();
            for (std::size_t j = 0; j < actionCount; ++j) {
                Action* action = actions[j].get();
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
        std::erase_if(actions, [](const RefPtr<Action>& a) { return a->isStopped(); });
        emptied = emptied || actions.empty();
    }
    _updating = false;
    if (!emptied) {
        return;
    }

    // Let go of nodes without actions; releasing may destroy them, so do it after the sweep.
    for (Node*& target : _targets) {
        if (NodeAccess::actions(*target).empty()) {
            NodeAccess::inActionManager(*target) = false;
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
        std::vector<RefPtr<Action>>& actions = NodeAccess::actions(*target);
        for (auto& action : actions) {
            action->stop();
        }
        actions.clear();
        NodeAccess::inActionManager(*target) = false;
    }
    for (Node* target : targets) {
        target->release();
    }
}

}  // namespace ct
