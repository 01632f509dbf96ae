#include "ct/scene/node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

#include "ct/actions/action.h"
#include "ct/actions/action_manager.h"
#include "ct/actions/scheduler.h"
#include "ct/base/log.h"
#include "ct/events/event_dispatcher.h"
#include "ct/events/touch.h"
#include "ct/platform/scene_manager.h"
#include "ct/scene/component.h"
#include "engine/scene/detail/node_pool.h"

namespace ct {
namespace {

// Shared by every node so that equal z-orders keep the order in which nodes arrived.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

uint64_t treeGeneration = 0;

constexpr std::size_t kLine = 64;
// Child lists longer than this are walked with the hints of the walk before.
constexpr std::size_t kLongList = 32;
// Lists this short have nothing to prefetch ahead (see prefetchAhead's distances).
constexpr std::size_t kFewChildren = 6;

}  // namespace

Node* NodeList::at(std::size_t i) const {
    if (i >= _size) {
        throw std::out_of_range("NodeList::at");
    }
    return data()[i];
}

void NodeList::grow() {
    const uint32_t log2 = _capacityLog2 + 1;
    auto* storage = new Node*[std::size_t{1} << log2];
    std::copy(data(), data() + _size, storage);
    freeStorage();
    _many = storage;
    _capacityLog2 = log2;
}

void NodeList::freeStorage() {
    if (_capacityLog2 > 0) {
        delete[] _many;
        _one = nullptr;
        _capacityLog2 = 0;
    }
}

uint64_t Node::getTreeGeneration() {
    return treeGeneration;
}

void* Node::operator new(std::size_t size, std::align_val_t alignment) {
    return detail::NodePool::shared().allocate(size, static_cast<std::size_t>(alignment));
}

void Node::operator delete(void* node, std::size_t size, std::align_val_t alignment) noexcept {
    detail::NodePool::shared().deallocate(node, size, static_cast<std::size_t>(alignment));
}

Node::Node() = default;

Node::~Node() {
    // Children and components first, while this node is still whole.
    for (Node* child : _children) {
        if (child) {
            child->_parent = nullptr;
            child->release();
        }
    }
    if (!_children.empty()) {
        ++treeGeneration;
    }
    _children.shrinkTo(0);
    for (auto& component : _components) {
        component->onRemove();
        component->_owner = nullptr;
    }
    _components.clear();
    if (SceneManager* manager = SceneManager::peekInstance()) {
        // After cleanup the timers are gone already; only a per-frame update can be left.
        if (_bookkeeping.firstTimer != nullptr) {
            manager->getScheduler()->unscheduleAllForNode(this);
        } else {
            manager->getScheduler()->unscheduleUpdate(this);
        }
        if (_bookkeeping.firstListener != nullptr) {
            manager->getEventDispatcher()->removeEventListenersForTarget(this);
        }
    }
}

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

void Node::setName(const std::string& name) {
    if (name.empty()) {
        _name.reset();
    } else if (_name != nullptr) {
        *_name = name;
    } else {
        _name = std::make_unique<std::string>(name);
    }
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    CT_ASSERT(child != nullptr, "addChild of null");
    CT_ASSERT(child == nullptr || child->_parent == nullptr, "child already has a parent");
    CT_ASSERT(child != this, "a node cannot be its own child");
    if (child == nullptr || child->_parent != nullptr || child == this) {
        return;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) {
        child->setTag(tag);
    }
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) {
        child->setName(name);
    }
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->_parent = this;
    child->storeLocalZOrder(localZOrder);
    child->_orderOfArrival = nextOrderOfArrival();
    // The newest arrival sorts last among its z-order: appending keeps the order unless a
    // sibling has a greater z-order.
    if (!_children.empty() && (_children.back() == nullptr || _childKeys.back().z > localZOrder)) {
        _childState |= kReorderDirty;
    }
    child->_indexInParent = static_cast<uint32_t>(_children.size());
    _children.push_back(child);
    _childKeys.push_back(child->drawingKey());
    ++treeGeneration;
    child->updateDisplayedOpacity(_cascadeOpacity ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColor ? _displayedColor : Color3B::WHITE);
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || child->_parent != this) {
        return;
    }
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Keep the child alive through its exit handlers, which may touch the tree.
    RefPtr<Node> keep(child);
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // A handler above may have detached it already.
    if (child->_parent != this) {
        return;
    }
    NodeList& children = _children;
    std::size_t index = child->_indexInParent;
    if (_childIndexesStale && (index >= children.size() || children[index] != child)) {
        renewChildIndexes();
        index = child->_indexInParent;
    }
    if (index < children.size() && children[index] == child) {
        if (index + 1 == children.size()) {
            children.pop_back();
            _childKeys.pop_back();
        } else {
            children.slots()[index] = nullptr;
            ++_childHoles;
            _childState |= kHoles;
        }
        child->_parent = nullptr;
        ++treeGeneration;
        // The parent's reference goes to the pool: whoever is running code of this child
        // (its own update, a touch handler) can finish this frame safely.
        child->autorelease();
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(std::string_view name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Last first, so that no hole is left behind; children added by exit handlers go too.
    while (!_children.empty()) {
        if (_children.back() == nullptr) {
            _children.pop_back();
            _childKeys.pop_back();
            if (--_childHoles == 0) {
                _childState &= ~kHoles;
            }
        } else {
            detachChild(_children.back(), cleanup);
        }
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) {
        _parent->removeChild(this, cleanup);
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren()) {
        if (child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (Node* child : getChildren()) {
        if (child->getName() == name) {
            return child;
        }
    }
    return nullptr;
}

const NodeList& Node::getChildren() const {
    sortAllChildren();
    return childSlots();
}

namespace {

// In keys sorted so that `reached` holds from some index on: the first index in [from, end)
// where it holds, looked for near `from` first (a step at a time, then by steps doubling, then
// halving), since a child's place is most often a few steps from where it was.
constexpr std::size_t kNearSteps = 8;

template <typename Key, typename Reached>
std::size_t firstReachedAfter(const Key* keys, std::size_t from, std::size_t end, Reached reached) {
    const std::size_t near = std::min(end, from + kNearSteps);
    for (std::size_t i = from; i < near; ++i) {
        if (reached(keys[i])) {
            return i;
        }
    }
    std::size_t lo = near;  // none before it holds
    std::size_t hi = near;
    for (std::size_t step = kNearSteps; hi < end && !reached(keys[hi]); step *= 2) {
        lo = hi + 1;
        hi = lo + step;
    }
    hi = std::min(hi, end);
    return static_cast<std::size_t>(
        std::partition_point(keys + lo, keys + hi, [&](const Key& k) { return !reached(k); }) -
        keys);
}

// The same in [begin, to), looked for near `to` first; it holds at `to` if that is a key.
template <typename Key, typename Reached>
std::size_t firstReachedBefore(const Key* keys, std::size_t begin, std::size_t to,
                               Reached reached) {
    const std::size_t near = to - std::min(to - begin, kNearSteps);
    std::size_t hi = to;  // it holds from here on
    while (hi > near) {
        if (!reached(keys[hi - 1])) {
            return hi;
        }
        --hi;
    }
    std::size_t lo = begin;
    for (std::size_t step = kNearSteps; hi > begin; step *= 2) {
        const std::size_t probe = hi - begin > step ? hi - step : begin;
        if (!reached(keys[probe])) {
            lo = probe + 1;
            break;
        }
        hi = probe;
    }
    return static_cast<std::size_t>(
        std::partition_point(keys + lo, keys + hi, [&](const Key& k) { return !reached(k); }) -
        keys);
}

}  // namespace

// Moves the child at `at`, whose key became `key`, to its place. Its key is the newest arrival,
// so it goes after every sibling of its z-order and before every greater one. Most moves are a
// few places: the siblings passed are shifted one at a time and keep their index exact, so that
// their own next move finds them at once. A longer move shifts the run in one go and leaves the
// indexes to be renewed when needed.
void Node::moveChildInPlace(std::size_t at, const ChildKey& key, bool later) {
    constexpr std::size_t kShiftedOneByOne = 16;
    ChildKey* const keys = _childKeys.data();
    Node** const nodes = _children.slots();
    const std::size_t size = _childKeys.size();
    Node* const child = nodes[at];
    // Whether a sibling's key goes after the moved one: only a greater z-order does.
    const auto after = [z = key.z](const ChildKey& k) { return z < k.z; };
    std::size_t to = at;
    if (later) {
        const std::size_t near = std::min(size - 1, at + kShiftedOneByOne);
        for (; to < near && !after(keys[to + 1]); ++to) {
            nodes[to] = nodes[to + 1];
            keys[to] = keys[to + 1];
            nodes[to]->_indexInParent = static_cast<uint32_t>(to);
        }
        if (to == near && to + 1 < size && !after(keys[to + 1])) {
            const std::size_t place = firstReachedAfter(keys, to + 1, size, after);
            std::copy(nodes + to + 1, nodes + place, nodes + to);
            std::copy(keys + to + 1, keys + place, keys + to);
            to = place - 1;
            _childIndexesStale = true;
        }
    } else {
        const std::size_t near = at - std::min(at, kShiftedOneByOne);
        for (; to > near && after(keys[to - 1]); --to) {
            nodes[to] = nodes[to - 1];
            keys[to] = keys[to - 1];
            nodes[to]->_indexInParent = static_cast<uint32_t>(to);
        }
        if (to == near && to > 0 && after(keys[to - 1])) {
            const std::size_t place = firstReachedBefore(keys, 0, to, after);
            std::copy_backward(nodes + place, nodes + to, nodes + to + 1);
            std::copy_backward(keys + place, keys + to, keys + to + 1);
            to = place;
            _childIndexesStale = true;
        }
    }
    nodes[to] = child;
    keys[to] = key;
    child->_indexInParent = static_cast<uint32_t>(to);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || child->_parent != this) {
        return;
    }
    // In a list kept in order, the child is found where it last was and moved straight to its
    // new place: a z-order that changes every frame (characters sorted by height) then costs a
    // few steps over the keys, not a look at each sibling.
    if (_childState == 0 && !_children.empty()) {
        ChildKey* const keys = _childKeys.data();
        Node** const nodes = _children.slots();
        const std::size_t size = _childKeys.size();
        const ChildKey old = child->drawingKey();
        std::size_t at = std::min<std::size_t>(child->_indexInParent, size - 1);
        if (nodes[at] != child) [[unlikely]] {
            const auto notBefore = [old](const ChildKey& k) { return !(k < old); };
            at = notBefore(keys[at]) ? firstReachedBefore(keys, 0, at, notBefore)
                                     : firstReachedAfter(keys, at + 1, size, notBefore);
        }
        if (at < size && nodes[at] == child) {
            child->storeLocalZOrder(localZOrder);
            child->_orderOfArrival = nextOrderOfArrival();
            const ChildKey key = child->drawingKey();
            moveChildInPlace(at, key, old < key);
            ++treeGeneration;
            return;
        }
    }
    child->storeLocalZOrder(localZOrder);
    child->_orderOfArrival = nextOrderOfArrival();
    // A hole's key is never read: only a child still in the list gets its key renewed. Its
    // slot is found among the pointers alone, without reading the siblings.
    std::size_t index = child->_indexInParent;
    if (index >= _children.size() || _children[index] != child) {
        index = static_cast<std::size_t>(std::find(_children.begin(), _children.end(), child) -
                                         _children.begin());
        child->_indexInParent = static_cast<uint32_t>(index);
    }
    _childKeys[index] = child->drawingKey();
    _childState |= kReorderDirty;
    ++treeGeneration;
}

bool Node::drawnBefore(const Node* a, const Node* b) {
    return a->drawingKey() < b->drawingKey();
}

void Node::closeChildHoles() const {
    Node** const nodes = _children.slots();
    ChildKey* const keys = _childKeys.data();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (nodes[i] != nullptr) {
            nodes[kept] = nodes[i];
            keys[kept] = keys[i];
            ++kept;
        }
    }
    _children.shrinkTo(kept);
    _childKeys.resize(kept);
    _childHoles = 0;
    _childState &= ~kHoles;
    _childIndexesStale = true;
}

void Node::settleChildren() const {
    if (_childState & kHoles) {
        closeChildHoles();
    }
    if (_childState & kReorderDirty) {
        // From one frame to the next only a few children change their z-order, so the list is
        // nearly sorted: an insertion sort costs little more than a look at each key, and
        // allocates nothing. Keys (z-order, order of arrival) are unique: the order is total.
        Node** const nodes = _children.slots();
        ChildKey* const keys = _childKeys.data();
        const std::size_t size = _children.size();
        std::size_t misplaced = 0;
        for (std::size_t i = 1; i < size; ++i) {
            const ChildKey key = keys[i];
            if (!(key < keys[i - 1])) {
                continue;
            }
            _childIndexesStale = true;
            // Many children out of place (a whole field added at once): a full sort instead,
            // of the nodes by their own keys, and the keys taken again from them.
            if (++misplaced > 8) {
                std::sort(nodes, nodes + size, &Node::drawnBefore);
                for (std::size_t k = 0; k < size; ++k) {
                    keys[k] = nodes[k]->drawingKey();
                }
                break;
            }
            // Find the place by binary search, then shift the run in one go.
            Node* const moving = nodes[i];
            const std::size_t place =
                static_cast<std::size_t>(std::upper_bound(keys, keys + i, key) - keys);
            std::move_backward(nodes + place, nodes + i, nodes + i + 1);
            std::move_backward(keys + place, keys + i, keys + i + 1);
            nodes[place] = moving;
            keys[place] = key;
        }
        _childState &= ~kReorderDirty;
    }
    // The children's indexes are renewed when a removal needs one, not here: this runs in the
    // frame's walk, and touching every child for a single move would cost the walk again.
}

void Node::renewChildIndexes() const {
    for (std::size_t i = 0; i < _children.size(); ++i) {
        if (Node* child = _children[i]) {
            child->_indexInParent = static_cast<uint32_t>(i);
        }
    }
    _childIndexesStale = false;
}

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder) {
        return;
    }
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        storeLocalZOrder(z);
    }
}

void Node::setPosition(const Vec2& position) {
    setTransformInput(_position, position);
}

void Node::setAnchorPoint(const Vec2& anchor) {
    setTransformInput(_anchorPoint, anchor);
}

Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}

void Node::setContentSize(const Size& size) {
    setTransformInput(_contentSize, size);
}

void Node::setScale(float scale) {
    setTransformInput(_scaleX, scale);
    setTransformInput(_scaleY, scale);
}

void Node::setScaleX(float scaleX) {
    setTransformInput(_scaleX, scaleX);
}
void Node::setScaleY(float scaleY) {
    setTransformInput(_scaleY, scaleY);
}
void Node::setRotation(float degrees) {
    setTransformInput(_rotation, degrees);
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    setTransformInput(_ignoreAnchorForPosition, ignore);
}

AffineTransform Node::renewNodeToParent() const {
    const Vec2 anchor = getAnchorPointInPoints();
    const float radians = _rotation * std::numbers::pi_v<float> / 180.0f;
    const float cosR = _rotation == 0 ? 1.0f : std::cos(radians);
    const float sinR = _rotation == 0 ? 0.0f : std::sin(radians);
    // Clockwise rotation in a y-up space, applied after scaling about the anchor.
    AffineTransform t;
    t.a = cosR * _scaleX;
    t.b = -sinR * _scaleX;
    t.c = sinR * _scaleY;
    t.d = cosR * _scaleY;
    Vec2 origin = _position;
    if (_ignoreAnchorForPosition) {
        origin += anchor;
    }
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    _nodeToParent = t;
    _transformDirty = false;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p != nullptr; p = p->_parent) {
        t = p->getNodeToParentTransform().concat(t);
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, _contentSize.width, _contentSize.height));
}

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    const bool inherit = _parent && _parent->_cascadeOpacity;
    updateDisplayedOpacity(inherit ? _parent->_displayedOpacity : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    if (_cascadeOpacity) {
        for (Node* child : childSlots()) {
            if (child) {
                child->updateDisplayedOpacity(_displayedOpacity);
            }
        }
    }
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    const bool inherit = _parent && _parent->_cascadeColor;
    updateDisplayedColor(inherit ? _parent->_displayedColor : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor = {static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                       static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                       static_cast<uint8_t>(_realColor.b * parentColor.b / 255)};
    if (_cascadeColor) {
        for (Node* child : childSlots()) {
            if (child) {
                child->updateDisplayedColor(_displayedColor);
            }
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacity == enabled) {
        return;
    }
    _cascadeOpacity = enabled;
    for (Node* child : childSlots()) {
        if (child) {
            child->updateDisplayedOpacity(enabled ? _displayedOpacity : 255);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColor == enabled) {
        return;
    }
    _cascadeColor = enabled;
    for (Node* child : childSlots()) {
        if (child) {
            child->updateDisplayedColor(enabled ? _displayedColor : Color3B::WHITE);
        }
    }
}

bool Node::addComponent(Component* component) {
    if (component == nullptr || component->_owner != nullptr) {
        CT_ASSERT(component != nullptr, "addComponent of null");
        return false;
    }
    if (getComponent(component->getName()) != nullptr) {
        logLevel(LogLevel::Warning, "component '%s' already exists on node '%s'",
                 component->getName().c_str(), getName().c_str());
        return false;
    }
    _components.emplace_back(component);
    component->_owner = this;
    component->onAdd();
    if (_running) {
        component->onEnter();
    }
    return true;
}

Component* Node::getComponent(std::string_view name) const {
    for (const auto& component : _components) {
        if (component && component->_owner == this && component->getName() == name) {
            return component.get();
        }
    }
    return nullptr;
}

bool Node::removeComponent(std::string_view name) {
    for (auto it = _components.begin(); it != _components.end(); ++it) {
        Component* component = it->get();
        if (component && component->_owner == this && component->getName() == name) {
            if (_running) {
                component->onExit();
            }
            component->onRemove();
            component->_owner = nullptr;
            if (_componentsLocked == 0) {
                _components.erase(it);
            } else {
                _componentLeft = true;
            }
            return true;
        }
    }
    return false;
}

void Node::removeAllComponents() {
    while (!_components.empty()) {
        const std::string name = _components.back()->getName();
        if (!removeComponent(name) || _componentsLocked) {
            break;
        }
    }
}

void Node::onEnter() {
    _running = true;
    for (auto& component : _components) {
        component->onEnter();
    }
    sortAllChildren();
    // Children may be removed by a child's onEnter; walk a stable index.
    for (std::size_t i = 0; i < childSlotCount(); ++i) {
        RefPtr<Node> child(_children[i]);
        if (child && !child->_running) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    for (std::size_t i = 0; i < childSlotCount(); ++i) {
        if (RefPtr<Node> child(_children[i]); child) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    for (std::size_t i = 0; i < childSlotCount(); ++i) {
        if (RefPtr<Node> child(_children[i]); child) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    for (std::size_t i = 0; i < childSlotCount(); ++i) {
        RefPtr<Node> child(_children[i]);
        if (child && child->_running) {
            child->onExit();
        }
    }
    for (auto& component : _components) {
        component->onExit();
    }
    _running = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    for (std::size_t i = 0; i < childSlotCount(); ++i) {
        if (RefPtr<Node> child(_children[i]); child) {
            child->cleanup();
        }
    }
}

void Node::update(float dt) {
    ++_componentsLocked;
    // While locked, a component removed in an update stays in the list (and so alive) until
    // the walk ends: a plain pointer is enough, and each frame retains nothing.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component* component = _components[i].get();
        if (component->_owner == this && component->isEnabled()) {
            component->update(dt);
        }
    }
    if (--_componentsLocked == 0 && _componentLeft) {
        _componentLeft = false;
        std::erase_if(_components,
                      [this](const RefPtr<Component>& c) { return c->_owner != this; });
    }
}

void Node::prefetchForUpdate() const {
    if (!_components.empty()) {
        __builtin_prefetch(_components.data());
    }
}

void Node::scheduleUpdate() {
    getScheduler()->scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdate(this);
}
bool Node::isUpdateScheduled() const {
    return _updateSlot >= 0;
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, interval, Scheduler::REPEAT_FOREVER, 0.0f,
                             key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    getScheduler()->unscheduleAllForNode(this, false);
}

Action* Node::runAction(Action* action) {
    SceneManager::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    for (auto& action : _bookkeeping.actions) {
        action->stop();
    }
}

void Node::stopAction(Action* action) {
    for (auto& running : _bookkeeping.actions) {
        if (running.get() == action) {
            running->stop();
        }
    }
}

void Node::stopActionByTag(int tag) {
    for (auto& action : _bookkeeping.actions) {
        if (action->getTag() == tag && !action->isStopped()) {
            action->stop();
            return;
        }
    }
}

void Node::stopAllActionsByTag(int tag) {
    for (auto& action : _bookkeeping.actions) {
        if (action->getTag() == tag) {
            action->stop();
        }
    }
}

Action* Node::getActionByTag(int tag) const {
    for (const auto& action : _bookkeeping.actions) {
        if (action->getTag() == tag && !action->isStopped()) {
            return action.get();
        }
    }
    return nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    return static_cast<std::size_t>(
        std::count_if(_bookkeeping.actions.begin(), _bookkeeping.actions.end(),
                      [](const RefPtr<Action>& a) { return !a->isStopped(); }));
}

EventDispatcher* Node::getEventDispatcher() const {
    return SceneManager::getInstance()->getEventDispatcher();
}

bool Node::isTouchTarget() const {
    const SceneManager* manager = SceneManager::peekInstance();
    return manager != nullptr && manager->getEventDispatcher()->hasActiveListenerFor(this);
}

Scheduler* Node::getScheduler() const {
    return SceneManager::getInstance()->getScheduler();
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!_visible) {
        return;
    }
    const AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    // A child's visit may remove a sibling, leaving a hole; the list itself stays put. Most
    // nodes are leaves and have none.
    std::size_t i = 0;
    if (!_children.empty()) {
        sortAllChildren();
        for (; i < _children.size(); ++i) {
            Node* child = _children[i];
            if (child == nullptr) {
                continue;
            }
            if (!child->_behindParent) {
                break;
            }
            child->visit(renderer, toWorld);
        }
    }
    draw(renderer, toWorld);
    if (_children.size() - i > kLongList) {
        visitLongList(renderer, toWorld, i);
        return;
    }
    // A holder's single child was asked for by the walk above it.
    const bool prefetching = _children.size() > kFewChildren;
    for (; i < _children.size(); ++i) {
        if (prefetching) {
            prefetchAhead(i);
        }
        if (Node* child = _children[i]) {
            child->visit(renderer, toWorld);
        }
    }
}

namespace {

// A hint's address with this bit set is a node: its first line and its own class's are read.
constexpr uintptr_t kHintNode = 1;

void prefetchHint(uintptr_t hint) {
    const char* const at = reinterpret_cast<const char*>(hint & ~kHintNode);
    __builtin_prefetch(at);
    if (hint & kHintNode) {
        __builtin_prefetch(at + sizeof(Node));
    }
}

}  // namespace

void Node::visitLongList(Renderer& renderer, const AffineTransform& toWorld, std::size_t from) {
    // A sibling's first line can be asked for well ahead, but what it leads to (its child, its
    // own class's fields, its children's storage) only once that line is in: at 100,000
    // sprites the walk waited on those second loads. The last walk noted, for each child, the
    // lines it went on to read; they are asked for together with the child's, so none waits
    // on another. A child that changed since only costs a wasted prefetch.
    // Each sibling is on a page of its own, whose translation the first prefetch into it waits
    // for: asked for eight at a time, their translations overlap instead of taking turns.
    constexpr std::size_t kAhead = 16, kBurst = 8;
    if (_walkHintCount < _children.size()) {
        _walkHintCount = static_cast<uint32_t>(_children.size());
        _walkHints = std::make_unique<uintptr_t[]>(std::size_t{2} * _walkHintCount);
    }
    // The notes are looked up again after each child: a child's draw may walk this node anew,
    // which renews them, for a longer list, elsewhere.
    const std::size_t hintCount = _walkHintCount;
    for (std::size_t i = from; i < _children.size(); ++i) {
        if ((i - from) % kBurst == 0) {
            const uintptr_t* const hints = _walkHints.get();
            const std::size_t end = std::min({i + kAhead + kBurst, _children.size(), hintCount});
            for (std::size_t ahead = i + kAhead; ahead < end; ++ahead) {
                __builtin_prefetch(_children[ahead]);
                prefetchHint(hints[2 * ahead]);
                prefetchHint(hints[2 * ahead + 1]);
            }
        }
        Node* const child = _children[i];
        if (child == nullptr) {
            continue;
        }
        const bool moving = child->_transformDirty;
        child->visit(renderer, toWorld);
        if (i >= hintCount) {
            continue;  // a child's visit added siblings; noted next frame
        }
        // What this child read beyond its first line, now that it is all in the cache. Never
        // null where there is nothing more: the child's own line again costs nothing, while
        // the null page has no translation to keep and would be walked for at every prefetch.
        const auto self = reinterpret_cast<uintptr_t>(child);
        uintptr_t first = self, second = self;
        const NodeList& kids = child->_children;
        if (kids.empty()) {
            first = self + sizeof(Node);
        } else if (const Node* front = kids.front()) {
            first = reinterpret_cast<uintptr_t>(front) | kHintNode;
        }
        if (kids.size() > 1) {
            second = reinterpret_cast<uintptr_t>(kids.data());
        } else if (moving) {
            second = self + kLine;
        }
        // Written only when changed, so a still scene dirties no lines here.
        uintptr_t* const hints = _walkHints.get();
        if (hints[2 * i] != first) {
            hints[2 * i] = first;
        }
        if (hints[2 * i + 1] != second) {
            hints[2 * i + 1] = second;
        }
    }
}

namespace {

// What the walk and a leaf's draw read of a node not yet read: its first line, and the first
// line of a subclass's fields (where a picture keeps its texture).
void prefetchUnread(const Node* node) {
    const char* const at = reinterpret_cast<const char*>(node);
    __builtin_prefetch(at);
    __builtin_prefetch(at + sizeof(Node));
}

}  // namespace

void Node::prefetchAhead(std::size_t i) const {
    // Siblings lie wherever the heap put them, so a large field would wait on memory at each
    // step: ask for a sibling's first line some steps ahead; once it is in, for what else of
    // it will be read and for its first child (or its children's storage when they are more
    // than one); then for the first child out of that storage. Only lines a step reads: at
    // 100,000 sprites the walk is bound by how many lines come from memory.
    constexpr std::size_t kNode = 16, kRest = 10, kSlots = kFewChildren;
    const std::size_t size = _children.size();
    if (i + kNode < size) {
        __builtin_prefetch(_children[i + kNode]);
    }
    if (i + kRest < size) {
        if (const Node* next = _children[i + kRest]) {
            const NodeList& kids = next->_children;
            const char* const at = reinterpret_cast<const char*>(next);
            if (next->_transformDirty) {
                __builtin_prefetch(at + kLine);
            }
            if (kids.empty()) {
                __builtin_prefetch(at + sizeof(Node));
            } else if (kids.size() > 1) {
                __builtin_prefetch(kids.data());
            } else if (kids.front()) {
                prefetchUnread(kids.front());
            }
        }
    }
    if (i + kSlots < size) {
        if (const Node* next = _children[i + kSlots]; next && next->_children.size() > 1) {
            if (const Node* first = next->_children.front()) {
                prefetchUnread(first);
            }
        }
    }
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace ct
