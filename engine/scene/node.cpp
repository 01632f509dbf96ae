#include "ct/scene/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ct/actions/action.h"
#include "ct/actions/action_manager.h"
#include "ct/actions/scheduler.h"
#include "ct/base/log.h"
#include "ct/events/event_dispatcher.h"
#include "ct/events/touch.h"
#include "ct/platform/scene_manager.h"
#include "ct/scene/component.h"

namespace ct {
namespace {

// Shared by every node so that equal z-orders keep the order in which nodes arrived.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

uint64_t treeGeneration = 0;

}  // namespace

uint64_t Node::getTreeGeneration() {
    return treeGeneration;
}

Node::Node() = default;

Node::~Node() {
    // Children and components first, while this node is still whole.
    if (_kids) {
        for (Node* child : _kids->nodes) {
            if (child) {
                child->_parent = nullptr;
                child->release();
            }
        }
        if (!_kids->nodes.empty()) {
            ++treeGeneration;
        }
        _kids.reset();
    }
    for (auto& component : _components) {
        component->onRemove();
        component->_owner = nullptr;
    }
    _components.clear();
    if (SceneManager* manager = SceneManager::peekInstance()) {
        // After cleanup the timers are gone already; only a per-frame update can be left.
        if (_mayHaveTimers) {
            manager->getScheduler()->unscheduleAllForNode(this);
        } else {
            manager->getScheduler()->unscheduleUpdate(this);
        }
        manager->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

std::vector<Node*>& Node::childList() {
    // Kept once made: code walking the list by index across handlers relies on it.
    if (!_kids) {
        _kids = std::make_unique<ChildList>();
    }
    return _kids->nodes;
}

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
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
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextOrderOfArrival();
    // The newest arrival sorts last among its z-order: appending keeps the order unless a
    // sibling has a greater z-order.
    std::vector<Node*>& children = childList();
    if (!children.empty() &&
        (children.back() == nullptr || children.back()->_localZOrder > localZOrder)) {
        _kids->reorderDirty = true;
    }
    child->_indexInParent = children.size();
    children.push_back(child);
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
    if (child->_parent != this || !_kids) {
        return;
    }
    std::vector<Node*>& children = _kids->nodes;
    std::size_t index = child->_indexInParent;
    if (_kids->indexesStale && (index >= children.size() || children[index] != child)) {
        renewChildIndexes();
        index = child->_indexInParent;
    }
    if (index < children.size() && children[index] == child) {
        if (index + 1 == children.size()) {
            children.pop_back();
        } else {
            children[index] = nullptr;
            ++_kids->holes;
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
    while (_kids && !_kids->nodes.empty()) {
        if (_kids->nodes.back() == nullptr) {
            _kids->nodes.pop_back();
            --_kids->holes;
        } else {
            detachChild(_kids->nodes.back(), cleanup);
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
        if (child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return childSlots();
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || child->_parent != this || !_kids) {
        return;
    }
    ChildList& kids = *_kids;
    // In a list kept in order, the child is found by its key and moved straight to its new
    // place: a z-order that changes every frame then costs a few looks, not a pass over all.
    if (!kids.reorderDirty && kids.holes == 0) {
        const auto first = kids.nodes.begin();
        const auto last = kids.nodes.end();
        const auto at = std::lower_bound(first, last, child, &Node::drawnBefore);
        if (at != last && *at == child) {
            child->_localZOrder = localZOrder;
            child->_orderOfArrival = nextOrderOfArrival();
            const auto after = std::upper_bound(at + 1, last, child, &Node::drawnBefore);
            if (after != at + 1) {
                std::rotate(at, at + 1, after);
            } else {
                const auto place = std::upper_bound(first, at, child, &Node::drawnBefore);
                std::rotate(place, at, at + 1);
            }
            kids.indexesStale = true;
            ++treeGeneration;
            return;
        }
    }
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextOrderOfArrival();
    kids.reorderDirty = true;
    ++treeGeneration;
}

bool Node::drawnBefore(const Node* a, const Node* b) {
    return a->_localZOrder != b->_localZOrder ? a->_localZOrder < b->_localZOrder
                                              : a->_orderOfArrival < b->_orderOfArrival;
}

void Node::sortAllChildren() const {
    if (!_kids || (!_kids->reorderDirty && _kids->holes == 0)) {
        return;
    }
    ChildList& kids = *_kids;
    std::vector<Node*>& children = kids.nodes;
    if (kids.holes > 0) {
        std::erase(children, nullptr);
        kids.holes = 0;
        kids.indexesStale = true;
    }
    if (kids.reorderDirty) {
        // From one frame to the next only a few children change their z-order, so the list is
        // nearly sorted: an insertion sort costs little more than a look at each child, and
        // allocates nothing. Keys (z-order, order of arrival) are unique: the order is total.
        const auto before = &Node::drawnBefore;
        std::size_t misplaced = 0;
        for (std::size_t i = 1; i < children.size(); ++i) {
            Node* moving = children[i];
            if (!before(moving, children[i - 1])) {
                continue;
            }
            kids.indexesStale = true;
            // Many children out of place (a whole field added at once): a full sort instead.
            if (++misplaced > 8) {
                std::sort(children.begin(), children.end(), before);
                break;
            }
            // Find the place by binary search, then shift the run in one go.
            const auto first = children.begin();
            const auto place =
                std::upper_bound(first, first + static_cast<std::ptrdiff_t>(i), moving, before);
            std::move_backward(place, first + static_cast<std::ptrdiff_t>(i),
                               first + static_cast<std::ptrdiff_t>(i + 1));
            *place = moving;
        }
        kids.reorderDirty = false;
    }
    // The children's indexes are renewed when a removal needs one, not here: this runs in the
    // frame's walk, and touching every child for a single move would cost the walk again.
}

void Node::renewChildIndexes() const {
    if (!_kids) {
        return;
    }
    for (std::size_t i = 0; i < _kids->nodes.size(); ++i) {
        if (Node* child = _kids->nodes[i]) {
            child->_indexInParent = i;
        }
    }
    _kids->indexesStale = false;
}

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder) {
        return;
    }
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
    }
}

void Node::setPosition(const Vec2& position) {
    _position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    _scaleX = scale;
    _scaleY = scale;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
    markTransformDirty();
}
void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
    markTransformDirty();
}
void Node::setRotation(float degrees) {
    _rotation = degrees;
    markTransformDirty();
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorForPosition = ignore;
    markTransformDirty();
}

AffineTransform Node::getNodeToParentTransform() const {
    // Kept until position, anchor, size, scale or rotation change: most nodes stand still.
    if (!_transformDirty) {
        return _nodeToParent;
    }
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
                 component->getName().c_str(), _name.c_str());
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
        RefPtr<Node> child(_kids->nodes[i]);
        if (child && !child->_running) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    for (std::size_t i = 0; i < childSlotCount(); ++i) {
        if (RefPtr<Node> child(_kids->nodes[i]); child) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    for (std::size_t i = 0; i < childSlotCount(); ++i) {
        if (RefPtr<Node> child(_kids->nodes[i]); child) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    for (std::size_t i = 0; i < childSlotCount(); ++i) {
        RefPtr<Node> child(_kids->nodes[i]);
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
        if (RefPtr<Node> child(_kids->nodes[i]); child) {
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
    if (--_componentsLocked == 0) {
        std::erase_if(_components,
                      [this](const RefPtr<Component>& c) { return c->_owner != this; });
    }
}

void Node::scheduleUpdate() {
    getScheduler()->scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdate(this);
}
bool Node::isUpdateScheduled() const {
    return _bookkeeping.updateSlot >= 0;
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    _mayHaveTimers = true;
    getScheduler()->schedule(std::move(callback), this, interval, Scheduler::REPEAT_FOREVER, 0.0f,
                             key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    _mayHaveTimers = true;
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
    _mayHaveTimers = false;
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
    if (_kids) {
        sortAllChildren();
        const std::vector<Node*>& children = _kids->nodes;
        for (; i < children.size(); ++i) {
            Node* child = children[i];
            if (child == nullptr) {
                continue;
            }
            if (child->_localZOrder >= 0) {
                break;
            }
            child->visit(renderer, toWorld);
        }
    }
    draw(renderer, toWorld);
    if (!_kids) {
        return;
    }
    const std::vector<Node*>& children = _kids->nodes;
    for (; i < children.size(); ++i) {
        prefetchAhead(i);
        if (Node* child = children[i]) {
            child->visit(renderer, toWorld);
        }
    }
}

void Node::prefetchAhead(std::size_t i) const {
    // Siblings lie wherever the heap put them, so a large field would wait on memory at each
    // step: ask for a sibling a few steps ahead, its list, the list's storage, then its first
    // child, each once the step before has had time to arrive.
    constexpr std::size_t kNode = 8, kList = 6, kSlots = 4, kGrandchild = 2;
    const std::vector<Node*>& children = _kids->nodes;
    const std::size_t size = children.size();
    if (i + kNode < size) {
        __builtin_prefetch(children[i + kNode]);
    }
    if (i + kList < size) {
        if (const Node* next = children[i + kList]; next && next->_kids) {
            __builtin_prefetch(next->_kids.get());
        }
    }
    if (i + kSlots < size) {
        if (const Node* next = children[i + kSlots]; next && next->_kids) {
            __builtin_prefetch(next->_kids->nodes.data());
        }
    }
    if (i + kGrandchild < size) {
        if (const Node* next = children[i + kGrandchild];
            next && next->_kids && !next->_kids->nodes.empty()) {
            __builtin_prefetch(next->_kids->nodes.front());
        }
    }
}

const std::vector<Node*>& Node::childSlots() const {
    static const std::vector<Node*> none;
    return _kids ? _kids->nodes : none;
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace ct
