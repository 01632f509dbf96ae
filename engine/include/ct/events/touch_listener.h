#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ct/base/ref.h"

namespace ct {

class Event;
class Node;
class Touch;

// A one-by-one touch listener. A touch reaches it only if onTouchBegan claims it (answers
// true); the moved, ended and cancelled phases of that touch then go to the claimers alone.
// A swallowing listener that claims a touch keeps it from every listener after it.
class TouchListener : public Ref {
  public:
    static TouchListener* create();
    bool init() { return true; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    [[nodiscard]] bool isSwallowTouches() const { return _swallow; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return _enabled; }

    [[nodiscard]] bool isRegistered() const { return _registered; }
    // The node whose drawing order gives the priority; null for fixed priorities.
    [[nodiscard]] Node* getSceneGraphNode() const { return _node; }
    [[nodiscard]] int getFixedPriority() const { return _fixedPriority; }
    [[nodiscard]] bool hasClaimed(int touchId) const;

  private:
    friend class EventDispatcher;

    bool _swallow = false;
    bool _enabled = true;
    bool _registered = false;
    Node* _node = nullptr;  // not owned; the node unregisters its listeners when destroyed
    int _fixedPriority = 0;
    uint64_t _order = 0;
    std::size_t _slot = 0;  // index in the dispatcher's list while registered
    // The other listeners of the same node, in the order they were added; the node holds the
    // first, whose previous is the last.
    TouchListener* _prevOfNode = nullptr;
    TouchListener* _nextOfNode = nullptr;
    std::vector<int> _claimed;
};

}  // namespace ct
