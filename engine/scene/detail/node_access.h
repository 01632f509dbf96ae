#pragma once

#include <vector>

#include "ct/base/ref.h"
#include "ct/scene/node.h"

namespace ct {
class Action;
}

namespace ct::detail {

// What the scheduler, the event dispatcher and the action manager keep in each node: its slot
// among the updated nodes, its first live timer and touch listener, its running actions and
// whether the manager steps it. A node's timers and listeners are kept by one scheduler and one
// dispatcher at a time.
class NodeAccess {
  public:
    static int& updateSlot(Node& node) { return node._updateSlot; }
    static ScheduledTimer*& firstTimer(Node& node) { return node._bookkeeping.firstTimer; }
    static ScheduledTimer* firstTimer(const Node& node) { return node._bookkeeping.firstTimer; }
    static TouchListener*& firstListener(Node& node) { return node._bookkeeping.firstListener; }
    static TouchListener* firstListener(const Node& node) {
        return node._bookkeeping.firstListener;
    }
    static std::vector<RefPtr<Action>>& actions(Node& node) { return node._bookkeeping.actions; }
    static bool& inActionManager(Node& node) { return node._inActionManager; }
};

}  // namespace ct::detail
