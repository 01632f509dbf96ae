#include "ct/events/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "ct/base/log.h"
#include "ct/events/touch_listener.h"
#include "ct/scene/node.h"

namespace ct {
namespace {

void numberInDrawingOrder(const Node* node, std::unordered_map<const Node*, std::size_t>& order) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        numberInDrawingOrder(children[i], order);
    }
    order.emplace(node, order.size());
    for (; i < children.size(); ++i) {
        numberInDrawingOrder(children[i], order);
    }
}

bool isActive(const TouchListener& listener) {
    if (!listener.isRegistered() || !listener.isEnabled()) {
        return false;
    }
    const Node* node = listener.getSceneGraphNode();
    return node == nullptr || node->isRunning();
}

}  // namespace

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(TouchListener* listener, Node* node) {
    CT_ASSERT(listener != nullptr && node != nullptr, "listener and node are required");
    CT_ASSERT(listener == nullptr || !listener->_registered, "listener registered twice");
    if (listener == nullptr || node == nullptr || listener->_registered) {
        return;
    }
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_registered = true;
    listener->_order = _nextOrder++;
    _listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(TouchListener* listener, int priority) {
    CT_ASSERT(listener != nullptr, "listener is required");
    CT_ASSERT(priority != 0, "fixed priority 0 is reserved for the scene graph");
    CT_ASSERT(listener == nullptr || !listener->_registered, "listener registered twice");
    if (listener == nullptr || priority == 0 || listener->_registered) {
        return;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_registered = true;
    listener->_order = _nextOrder++;
    _listeners.emplace_back(listener);
}

void EventDispatcher::removeEventListener(TouchListener* listener) {
    if (listener == nullptr || !listener->_registered) {
        return;
    }
    listener->_registered = false;
    listener->_claimed.clear();
    // Keep the object alive until the erase is done: it may hold the last reference.
    RefPtr<TouchListener> keep(listener);
    std::erase_if(_listeners, [listener](const RefPtr<TouchListener>& l) { return l == listener; });
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (node == nullptr) {
        return;
    }
    std::vector<RefPtr<TouchListener>> removed;
    for (const auto& listener : _listeners) {
        if (listener->_node == node) {
            removed.push_back(listener);
        }
    }
    for (const auto& listener : removed) {
        listener->_node = nullptr;
        removeEventListener(listener.get());
    }
    if (recursive) {
        for (Node* child : node->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<TouchListener>> all;
    all.swap(_listeners);
    for (const auto& listener : all) {
        listener->_registered = false;
        listener->_node = nullptr;
        listener->_claimed.clear();
    }
}

bool EventDispatcher::hasActiveListenerFor(const Node* node) const {
    if (node == nullptr) {
        return false;
    }
    return std::any_of(_listeners.begin(), _listeners.end(), [node](const auto& listener) {
        return listener->_node == node && isActive(*listener);
    });
}

void EventDispatcher::collectOrdered(Node* scene, std::vector<RefPtr<TouchListener>>& out) const {
    std::unordered_map<const Node*, std::size_t> drawOrder;
    if (scene != nullptr) {
        numberInDrawingOrder(scene, drawOrder);
    }
    struct Entry {
        int band;        // 0: fixed < 0, 1: scene graph, 2: fixed > 0
        int64_t rank;    // within the band, lower first
        uint64_t order;  // registration order
        TouchListener* listener;
    };
    std::vector<Entry> entries;
    entries.reserve(_listeners.size());
    for (const auto& listener : _listeners) {
        if (listener->_node != nullptr) {
            const auto it = drawOrder.find(listener->_node);
            if (it == drawOrder.end()) {
                continue;  // not in the running scene
            }
            entries.push_back(
                {1, -static_cast<int64_t>(it->second), listener->_order, listener.get()});
        } else {
            const int band = listener->_fixedPriority < 0 ? 0 : 2;
            entries.push_back({band, listener->_fixedPriority, listener->_order, listener.get()});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.band != b.band)
            return a.band < b.band;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.order < b.order;
    });
    out.clear();
    for (const Entry& entry : entries) {
        out.emplace_back(entry.listener);
    }
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch, Node* scene) {
    if (!_enabled || touch == nullptr) {
        return;
    }
    RefPtr<Touch> keepTouch(touch);
    std::vector<RefPtr<TouchListener>> ordered;
    collectOrdered(scene, ordered);
    Event event(phase);
    const int id = touch->getId();

    if (phase == TouchPhase::Began) {
        // A touch that began again has no owner from an earlier gesture.
        for (const auto& listener : _listeners) {
            std::erase(listener->_claimed, id);
        }
        for (const auto& listener : ordered) {
            if (!isActive(*listener) || !listener->onTouchBegan) {
                continue;
            }
            RefPtr<Node> keepNode(listener->_node);
            auto began = listener->onTouchBegan;  // the handler may replace itself
            const bool claimed = began(touch, &event);
            if (claimed && listener->_registered) {
                listener->_claimed.push_back(id);
                if (listener->_swallow) {
                    break;
                }
            }
            if (event.isStopped()) {
                break;
            }
        }
        return;
    }

    for (const auto& listener : ordered) {
        if (!listener->hasClaimed(id) || !isActive(*listener)) {
            continue;
        }
        if (phase != TouchPhase::Moved) {
            std::erase(listener->_claimed, id);
        }
        RefPtr<Node> keepNode(listener->_node);
        const auto& handler = phase == TouchPhase::Moved   ? listener->onTouchMoved
                              : phase == TouchPhase::Ended ? listener->onTouchEnded
                                                           : listener->onTouchCancelled;
        if (handler) {
            // Copy: the handler may replace itself on the listener.
            auto call = handler;
            call(touch, &event);
        }
        if (listener->_swallow || event.isStopped()) {
            break;
        }
    }
}

}  // namespace ct
