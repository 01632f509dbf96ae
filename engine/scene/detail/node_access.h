#pragma once

#include <vector>

#include "ct/base/ref.h"
#include "ct/scene/node.h"

namespace ct {
class Action;
}

namespace ct::detail {

// What the scheduler and the action manager keep in each node: its slot among the updated
// nodes, its running actions and whether the manager steps it.
class NodeAccess {
  public:
    static int& updateSlot(Node& node) { return node._bookkeeping.updateSlot; }
    static std::vector<RefPtr<Action>>& actions(Node& node) { return node._bookkeeping.actions; }
    static bool& inActionManager(Node& node) { return node._bookkeeping.inActionManager; }
};

}  // namespace ct::detail
