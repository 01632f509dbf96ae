/*
 * Keeps the registered touch listeners and hands each touch to them in order: negative fixed
 * priorities, then the scene from the topmost node down, then positive ones. A listener whose
 * began handler answers true claims the touch's id, and the later phases go only to claimants.
 * Listeners sit in one owning vector and, when tied to a node, also in a linked list headed by
 * that node. The dispatch order is a cached vector of raw pointers, so adding or removing
 * invalidates it, and a listener removed during a dispatch is retained until the outermost
 * dispatch ends.
 */
#include "ct/events/event_dispatcher.h"

#include <algorithm>
#include <type_traits>

#include "ct/base/log.h"
#include "ct/events/touch_listener.h"
#include "ct/scene/node.h"
#include "engine/scene/detail/node_access.h"

namespace ct {

using detail::NodeAccess;

namespace {

constexpr std::size_t kLookAhead = 4;

// Dispatch asks this just before each delivery, not when the order is built, so a listener removed
// or disabled by an earlier handler is skipped in the same dispatch. One without a node needs only
// to be registered and enabled.
bool isActive(const TouchListener& listener) {
    if (!listener.isRegistered() || !listener.isEnabled()) {
        return false;
    }
    const Node* node = listener.getSceneGraphNode();
    return node == nullptr || node->isRunning();
}

// Calls the handler in `slot` where it is, without copying it: a handler may replace itself.
// While it runs, the slot forwards to it; afterwards the slot gets it back unless the handler
// put something else there.
template <typename R, typename... Args>
R callInPlace(std::function<R(Args...)>& slot, std::type_identity_t<Args>... args) {
    using Handler = std::function<R(Args...)>;
    struct Forward {
        Handler* running;
        R operator()(Args... a) const { return (*running)(a...); }
    };
    struct Restore {
        Handler& slot;
        Handler running;
        // Runs on an exception too. The address tells this call's forwarder from that of a nested
        // call on the same slot; an emptied or replaced slot holds no such forwarder and keeps its
        // new content.
        ~Restore() {
            const Forward* forward = slot.template target<Forward>();
            if (forward != nullptr && forward->running == &running) {
                slot = std::move(running);
            }
        }
    } restore{slot, std::move(slot)};
    // A nested call on the same slot moves this forwarder out and puts its own in, so it still
    // reaches the running handler; on leaving it puts this one back.
    slot = Forward{&restore.running};
    return restore.running(args...);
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
    listener->_slot = _listeners.size();
    _listeners.emplace_back(listener);
    TouchListener*& first = NodeAccess::firstListener(*node);
    if (first == nullptr) {
        first = listener;
        // The head's _prevOfNode points to the tail, here the listener itself, so appending takes
        // no walk; the tail's _nextOfNode is null.
        listener->_prevOfNode = listener;
    } else {
        TouchListener* last = first->_prevOfNode;
        last->_nextOfNode = listener;
        listener->_prevOfNode = last;
        first->_prevOfNode = listener;
    }
    listener->_nextOfNode = nullptr;
    ++_sceneGraphListeners;
    _orderValid = false;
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
    listener->_slot = _listeners.size();
    _listeners.emplace_back(listener);
    _orderValid = false;
}

// The dispatch orders hold raw pointers, so a listener removed by a handler must outlive them.
// Outside a dispatch the reference is dropped on return, which may destroy the listener.
void EventDispatcher::retainWhileDispatching(RefPtr<TouchListener> listener) {
    if (_dispatching > 0) {
        _removedWhileDispatching.push_back(std::move(listener));
    }
}

// With A, B, C in the list, removing A makes B the head and hands it the pointer to the tail C;
// removing C records B as the new tail in A's _prevOfNode. Removing a sole listener leaves a null
// head.
void EventDispatcher::unlinkFromNode(TouchListener* listener) {
    TouchListener*& first = NodeAccess::firstListener(*listener->_node);
    TouchListener* const next = listener->_nextOfNode;
    if (listener == first) {
        if (next != nullptr) {
            next->_prevOfNode = listener->_prevOfNode;
        }
        first = next;
    } else {
        listener->_prevOfNode->_nextOfNode = next;
        (next != nullptr ? next : first)->_prevOfNode = listener->_prevOfNode;
    }
    listener->_prevOfNode = listener->_nextOfNode = nullptr;
}

void EventDispatcher::removeEventListener(TouchListener* listener) {
    if (listener == nullptr || !listener->_registered) {
        return;
    }
    listener->_registered = false;
    // _claims is the sum of the _claimed sizes of the registered listeners. The later phases stop
    // walking at 0, so a change to one of those lists must adjust it.
    _claims -= listener->_claimed.size();
    listener->_claimed.clear();
    _orderValid = false;
    if (listener->_node != nullptr) {
        unlinkFromNode(listener);
        --_sceneGraphListeners;
    }
    // Keep the object alive until the erase is done: it may hold the last reference.
    RefPtr<TouchListener> keep(listener);
    const std::size_t slot = listener->_slot;
    CT_ASSERT(slot < _listeners.size() && _listeners[slot] == listener,
              "listener slot out of step");
    // The last listener fills the gap: removing slot 1 of 4 moves slot 3 to 1. The vector's order
    // may change freely, since buildOrder sorts the fixed priorities itself.
    if (slot != _listeners.size() - 1) {
        _listeners[slot] = std::move(_listeners.back());
        _listeners[slot]->_slot = slot;
    }
    _listeners.pop_back();
    retainWhileDispatching(std::move(keep));
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (node == nullptr) {
        return;
    }
    // The head is read again each time: a removal may run code that changes the list.
    while (TouchListener* first = NodeAccess::firstListener(*node)) {
        const RefPtr<TouchListener> listener(first);
        removeEventListener(first);
        // Valid after the removal because the reference above keeps the listener alive.
        first->_node = nullptr;
    }
    if (recursive) {
        for (Node* child : node->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<TouchListener>> all;
    // Emptied first, so code run by a release finds no listeners here; these references drop at
    // the end of the function, after every listener is marked unregistered.
    all.swap(_listeners);
    _sceneGraphListeners = 0;
    _orderValid = false;
    _claims = 0;
    for (auto& listener : all) {
        if (listener->_node != nullptr) {
            // Registered listeners' nodes are alive: a node takes its listeners with it.
            NodeAccess::firstListener(*listener->_node) = nullptr;
            listener->_prevOfNode = listener->_nextOfNode = nullptr;
        }
        listener->_registered = false;
        listener->_node = nullptr;
        listener->_claimed.clear();
        retainWhileDispatching(listener);
    }
}

bool EventDispatcher::hasActiveListenerFor(const Node* node) const {
    if (node == nullptr) {
        return false;
    }
    for (const TouchListener* listener = NodeAccess::firstListener(*node); listener != nullptr;
         listener = listener->_nextOfNode) {
        if (isActive(*listener)) {
            return true;
        }
    }
    return false;
}

void EventDispatcher::appendTopFirst(const Node* node, std::vector<TouchListener*>& out) const {
    // The reverse of the drawing order: children on top of the node (last drawn first), the
    // node, then the children drawn beneath it.
    const auto& children = node->getChildren();
    // The count stops at the first child whose z order is not negative, so it relies on children
    // sorted by ascending z order. With z orders -1, 0, 2 the visit goes 2, 0, the node, -1.
    std::size_t below = 0;
    while (below < children.size() && children[below]->getLocalZOrder() < 0) {
        ++below;
    }
    for (std::size_t i = children.size(); i > below; --i) {
        appendTopFirst(children[i - 1], out);
    }
    for (TouchListener* listener = NodeAccess::firstListener(*node); listener != nullptr;
         listener = listener->_nextOfNode) {
        out.push_back(listener);
    }
    for (std::size_t i = below; i > 0; --i) {
        appendTopFirst(children[i - 1], out);
    }
}

// With fixed priorities 3, -5 and -1 the result is -5, -1, the scene's listeners, 3. Equal
// priorities go in order of registration. _fixed is scratch space: it is copied out before a
// handler runs, so a nested dispatch may overwrite it.
void EventDispatcher::buildOrder(Node* scene, std::vector<TouchListener*>& out) {
    _fixed.clear();
    for (const auto& listener : _listeners) {
        if (listener->_node == nullptr) {
            _fixed.push_back(listener.get());
        }
    }
    std::sort(_fixed.begin(), _fixed.end(), [](const TouchListener* a, const TouchListener* b) {
        return a->_fixedPriority != b->_fixedPriority ? a->_fixedPriority < b->_fixedPriority
                                                      : a->_order < b->_order;
    });
    const auto firstPositive = std::find_if(_fixed.begin(), _fixed.end(),
                                            [](const auto* l) { return l->_fixedPriority > 0; });
    out.clear();
    out.insert(out.end(), _fixed.begin(), firstPositive);
    // Listeners of nodes outside the scene are not asked.
    if (scene != nullptr && _sceneGraphListeners > 0) {
        appendTopFirst(scene, out);
    }
    out.insert(out.end(), firstPositive, _fixed.end());
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch, Node* scene) {
    if (!_enabled || touch == nullptr) {
        return;
    }
    RefPtr<Touch> keepTouch(touch);

    // A dispatch started from inside a handler gets an order of its own, leaving the outer
    // dispatch's order as it was.
    std::vector<TouchListener*> nested;
    if (_dispatching > 0) {
        buildOrder(scene, nested);
    } else if (!_orderValid || _orderedScene != scene ||
               _orderedGeneration != Node::getTreeGeneration()) {
        buildOrder(scene, _ordered);
        _orderedScene = scene;
        _orderedGeneration = Node::getTreeGeneration();
        _orderValid = true;
    }
    const std::vector<TouchListener*>& ordered = _dispatching > 0 ? nested : _ordered;

    // Counts the nesting, and must be made after the order is chosen, since a count above 0 marks
    // a dispatch as nested. The destructor lowers it on an exception too.
    struct Dispatching {
        EventDispatcher& dispatcher;
        explicit Dispatching(EventDispatcher& d) : dispatcher(d) { ++dispatcher._dispatching; }
        ~Dispatching() {
            if (--dispatcher._dispatching > 0) {
                return;
            }
            // Released one by one: a release may run code that reaches this dispatcher.
            auto& removed = dispatcher._removedWhileDispatching;
            while (!removed.empty()) {
                RefPtr<TouchListener> last = std::move(removed.back());
                removed.pop_back();
            }
        }
    } dispatching(*this);

    Event event(phase);
    const int id = touch->getId();

    if (phase == TouchPhase::Began) {
        // A touch that began again has no owner from an earlier gesture.
        if (_claims > 0) {
            // Ids can be left over when a claimant was inactive at the end of its touch, or when a
            // stopped event did not reach it.
            for (const auto& listener : _listeners) {
                _claims -= std::erase(listener->_claimed, id);
            }
        }
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            TouchListener* listener = ordered[i];
            // Listeners and their nodes lie all over the heap: ask for the next ones early.
            if (i + kLookAhead < ordered.size()) {
                __builtin_prefetch(ordered[i + kLookAhead]);
                __builtin_prefetch(ordered[i + kLookAhead]->_node);
            }
            if (!isActive(*listener) || !listener->onTouchBegan) {
                continue;
            }
            RefPtr<Node> keepNode(listener->_node);
            const bool claimed = callInPlace(listener->onTouchBegan, touch, &event);
            // A handler that removed its own listener has already had its claims subtracted;
            // recording one now would leave _claims too high.
            if (claimed && listener->_registered) {
                listener->_claimed.push_back(id);
                ++_claims;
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

    for (std::size_t i = 0; i < ordered.size() && _claims > 0; ++i) {
        TouchListener* listener = ordered[i];
        if (!listener->hasClaimed(id) || !isActive(*listener)) {
            continue;
        }
        if (phase != TouchPhase::Moved) {
            // Dropped before the handler runs, so if the handler begins a touch with the same id,
            // the fresh claim is kept.
            _claims -= std::erase(listener->_claimed, id);
        }
        RefPtr<Node> keepNode(listener->_node);
        auto& handler = phase == TouchPhase::Moved   ? listener->onTouchMoved
                        : phase == TouchPhase::Ended ? listener->onTouchEnded
                                                     : listener->onTouchCancelled;
        // A claimant without a handler for this phase still counts: if it swallows, later
        // claimants are not told.
        if (handler) {
            callInPlace(handler, touch, &event);
        }
        if (listener->_swallow || event.isStopped()) {
            break;
        }
    }
}

}  // namespace ct
