#pragma once

#include <cstdint>
#include <vector>

#include "ct/base/ref.h"
#include "ct/events/touch.h"
#include "ct/events/touch_listener.h"

namespace ct {

class Node;

// Delivers touches to listeners in this order: fixed priorities below 0 (ascending), then the
// scene graph (the node drawn on top first), then fixed priorities above 0 (ascending); equal
// priorities in the order of registration. Listeners tied to a node that is not running are
// skipped. A listener added during a dispatch waits for the next touch; one removed during a
// dispatch gets no further calls.
class EventDispatcher {
  public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(TouchListener* listener, Node* node);
    // Priority 0 belongs to the scene graph and is refused.
    void addEventListenerWithFixedPriority(TouchListener* listener, int priority);
    void removeEventListener(TouchListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();

    // Switched off, the dispatcher drops every touch: the whole game takes no input.
    void setEnabled(bool enabled) { _enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return _enabled; }

    // `scene` gives the drawing order for scene-graph priorities.
    void dispatchTouch(TouchPhase phase, Touch* touch, Node* scene);

    [[nodiscard]] std::size_t getListenerCount() const { return _listeners.size(); }
    // Whether an enabled listener is tied to `node` and the node is running.
    [[nodiscard]] bool hasActiveListenerFor(const Node* node) const;

  private:
    void collectOrdered(Node* scene, std::vector<RefPtr<TouchListener>>& out) const;

    std::vector<RefPtr<TouchListener>> _listeners;
    uint64_t _nextOrder = 0;
    bool _enabled = true;
};

}  // namespace ct
