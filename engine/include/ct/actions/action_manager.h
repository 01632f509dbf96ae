#pragma once

#include <cstdint>
#include <vector>

namespace ct {

class Action;
class Node;

// Steps the actions of every node that has some, in the order the nodes got their first action.
// A node's actions live on the node; the manager retains each node that has actions, so a node
// removed while its action runs stays valid until the action is stopped. Actions of a node that
// is not running wait (they are paused).
class ActionManager {
  public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void addAction(Action* action, Node* target);
    // One frame. Actions run during this call take their first step in the next frame.
    void update(double dt);
    // Stops every action and lets go of every node.
    void removeAllActions();
    [[nodiscard]] std::size_t getTargetCount() const { return _targets.size(); }

  private:
    static constexpr std::size_t kPrefetchDistance = 4;

    void prefetchAhead(std::size_t i, std::size_t targetCount) const;

    std::vector<Node*> _targets;  // each retained while it has actions
    std::vector<Node*> _releasing;
    uint64_t _frame = 0;
    bool _updating = false;
};

}  // namespace ct
