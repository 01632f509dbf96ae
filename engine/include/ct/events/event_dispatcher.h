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
    // The listeners in the order they are asked, for the tree as it is now.
    void buildOrder(Node* scene, std::vector<TouchListener*>& out);
    void appendTopFirst(const Node* node, std::vector<TouchListener*>& out) const;
    void retainWhileDispatching(RefPtr<TouchListener> listener);
    // Takes the listener off its node's list (the node keeps the list's head).
    static void unlinkFromNode(TouchListener* listener);

    std::vector<RefPtr<TouchListener>> _listeners;  // each knows its slot here
    std::size_t _sceneGraphListeners = 0;
    uint64_t _nextOrder = 0;
    bool _enabled = true;
    // Claims held by all listeners together: without any, later phases reach nobody.
    std::size_t _claims = 0;

    // The order of the last dispatch, kept while the listeners, the scene and the tree (its
    // generation) stay the same. Holds no references: any removal makes it stale.
    std::vector<TouchListener*> _ordered;
    std::vector<TouchListener*> _fixed;  // scratch for buildOrder
    const Node* _orderedScene = nullptr;
    uint64_t _orderedGeneration = 0;
    bool _orderValid = false;

    // Listeners removed while a dispatch runs stay alive until it ends: the dispatch may still
    // be about to look at them.
    int _dispatching = 0;
    std::vector<RefPtr<TouchListener>> _removedWhileDispatching;
};

}  // namespace ct
