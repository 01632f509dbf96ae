#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ct/base/geometry.h"
#include "ct/base/ref.h"
#include "ct/base/value.h"

namespace ct {

class Action;
class Component;
class EventDispatcher;
class Renderer;
class Scheduler;
class Touch;
class TouchListener;
namespace detail {
class NodeAccess;
struct ScheduledTimer;
}  // namespace detail
class Node;

// A node's children in drawing order: contiguous pointers like a vector's, with room for one
// child inside the node itself, so that a node holding a single child (a character's holder)
// costs the walk no further cache lines. Only the node changes it.
class NodeList {
  public:
    using value_type = Node*;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Node* const&;
    using const_reference = Node* const&;
    using iterator = Node* const*;
    using const_iterator = Node* const*;

    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    ~NodeList() { freeStorage(); }

    [[nodiscard]] const_iterator begin() const { return data(); }
    [[nodiscard]] const_iterator end() const { return data() + _size; }
    [[nodiscard]] std::size_t size() const { return _size; }
    [[nodiscard]] bool empty() const { return _size == 0; }
    [[nodiscard]] Node* front() const { return data()[0]; }
    [[nodiscard]] Node* back() const { return data()[_size - 1]; }
    [[nodiscard]] Node* operator[](std::size_t i) const { return data()[i]; }
    [[nodiscard]] Node* at(std::size_t i) const;
    [[nodiscard]] Node* const* data() const { return _capacityLog2 == 0 ? &_one : _many; }

    friend bool operator==(const NodeList& a, const NodeList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const NodeList& a, const std::vector<Node*>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    friend class Node;

    Node** slots() { return _capacityLog2 == 0 ? &_one : _many; }
    void push_back(Node* node) {
        if (_size == std::size_t{1} << _capacityLog2) {
            grow();
        }
        slots()[_size] = node;
        _size = _size + 1;
    }
    void pop_back() { _size = _size - 1; }
    void shrinkTo(std::size_t size) { _size = static_cast<uint32_t>(size); }
    void grow();
    void freeStorage();

    // Twelve bytes, so that the node keeps what follows in the same cache line.
    union {
        Node* _one = nullptr;
        Node** _many;
    };
    uint32_t _size : 27 = 0;
    uint32_t _capacityLog2 : 5 = 0;  // 0: the one slot inside
};

// The scene-graph node. Children are kept sorted for drawing by (local z-order, order of
// arrival): among siblings of equal z-order the one added (or re-ordered) first is drawn first,
// and touches ask the node drawn on top first.
class alignas(64) Node : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    // Public so `createAutoreleased<T>()` works for every subclass; the destructor is
    // protected so nodes live only on the heap, owned through references.
    Node();
    static Node* create();
    // Nodes start on a cache line and come from the engine's node pool (large blocks, in the
    // order they are made); the size given back is the destroyed node's own class's.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* node, std::size_t size, std::align_val_t alignment) noexcept;
    virtual bool init();

    // Children.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Detaches the child; with cleanup its actions and schedules stop. The child is
    // autoreleased, so it stays valid until the end of the frame.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    // Lookups among the direct children only; the first match in drawing order.
    [[nodiscard]] Node* getChildByTag(int tag) const;
    [[nodiscard]] Node* getChildByName(std::string_view name) const;
    template <typename T>
    [[nodiscard]] T getChildByName(std::string_view name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    // In drawing order.
    [[nodiscard]] const NodeList& getChildren() const;
    [[nodiscard]] std::size_t getChildrenCount() const { return _children.size() - _childHoles; }
    [[nodiscard]] Node* getParent() const { return _parent; }
    void reorderChild(Node* child, int localZOrder);
    void sortAllChildren() const {
        if (_childState != 0) {
            settleChildren();
        }
    }
    // Changes whenever any node gains or loses a child or a child's z-order changes: what caches
    // a drawing order compares it.
    [[nodiscard]] static uint64_t getTreeGeneration();

    // Identity.
    virtual void setLocalZOrder(int z);
    [[nodiscard]] int getLocalZOrder() const { return _localZOrder; }
    void setTag(int tag) { _tag = tag; }
    [[nodiscard]] int getTag() const { return _tag; }
    void setName(const std::string& name);
    [[nodiscard]] const std::string& getName() const { return _name ? *_name : kNoName; }

    // Geometry. The position is where the anchor point lies in the parent's space (unless the
    // anchor is ignored for positioning, as scenes and layers do); rotation is in degrees,
    // clockwise.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    [[nodiscard]] const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    [[nodiscard]] float getPositionX() const { return _position.x; }
    [[nodiscard]] float getPositionY() const { return _position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    [[nodiscard]] const Vec2& getAnchorPoint() const { return _anchorPoint; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    // Virtual: a game node may report a size of its own (the girl does); hit tests and
    // anchors use the content size as set.
    [[nodiscard]] virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; meaningful as "the" scale only when x and y agree.
    [[nodiscard]] float getScale() const { return _scaleX; }
    [[nodiscard]] float getScaleX() const { return _scaleX; }
    [[nodiscard]] float getScaleY() const { return _scaleY; }
    virtual void setRotation(float degrees);
    [[nodiscard]] float getRotation() const { return _rotation; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorForPosition; }

    // Kept until position, anchor, size, scale or rotation change: most nodes stand still.
    [[nodiscard]] AffineTransform getNodeToParentTransform() const {
        return _transformDirty ? renewNodeToParent() : _nodeToParent;
    }
    [[nodiscard]] AffineTransform getNodeToWorldTransform() const;
    [[nodiscard]] AffineTransform getWorldToNodeTransform() const;
    [[nodiscard]] Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    [[nodiscard]] Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content box (0, 0, width, height) mapped into the parent's space.
    [[nodiscard]] Rect getBoundingBox() const;

    // Appearance. With cascading on, a node passes its displayed opacity or colour down to its
    // children, which multiply it with their own.
    virtual void setVisible(bool visible) { _visible = visible; }
    [[nodiscard]] bool isVisible() const { return _visible; }
    virtual void setOpacity(uint8_t opacity);
    [[nodiscard]] uint8_t getOpacity() const { return _realOpacity; }
    [[nodiscard]] uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    [[nodiscard]] const Color3B& getColor() const { return _realColor; }
    [[nodiscard]] const Color3B& getDisplayedColor() const { return _displayedColor; }
    void setCascadeOpacityEnabled(bool enabled);
    [[nodiscard]] bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled);
    [[nodiscard]] bool isCascadeColorEnabled() const { return _cascadeColor; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Components, found by name.
    bool addComponent(Component* component);
    [[nodiscard]] Component* getComponent(std::string_view name) const;
    bool removeComponent(std::string_view name);
    void removeAllComponents();

    // Life cycle. A node is running between onEnter and onExit; only running nodes get updates,
    // timers, actions and touches.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and its subtree.
    virtual void cleanup();
    [[nodiscard]] bool isRunning() const { return _running; }

    // Per-frame update; the base implementation steps the enabled components.
    virtual void update(float dt);
    // Called by the scheduler a few updates before this node's, once its own fields are on
    // their way: asks memory for what the update will read through pointers (the base: the
    // component list), so that the update does not wait for it. Only prefetches.
    virtual void prefetchForUpdate() const;
    void scheduleUpdate();
    void unscheduleUpdate();
    [[nodiscard]] bool isUpdateScheduled() const;
    // Keyed repeating schedules; scheduling a pending key again keeps its pending time.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    [[nodiscard]] bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] std::size_t getNumberOfRunningActions() const;

    [[nodiscard]] EventDispatcher* getEventDispatcher() const;
    [[nodiscard]] Scheduler* getScheduler() const;

    // What tools (the automation driver, debugging) read of a node. Text-bearing nodes answer
    // the text they show, pictures the file they show; other nodes nothing.
    [[nodiscard]] virtual std::optional<std::string_view> getInspectorText() const { return {}; }
    [[nodiscard]] virtual std::optional<std::string_view> getInspectorImage() const { return {}; }
    // Game-specific state worth showing (a character's status, a world's count): classes that
    // have some add it to `props`.
    virtual void describeProps(ValueMap& props) const { (void)props; }
    // Whether a touch would reach this node now (the dispatcher's global switch aside): by
    // default when an enabled listener is tied to it and it is running. Widgets answer for
    // themselves.
    [[nodiscard]] virtual bool isTouchTarget() const;

    // Drawing: children with negative z-order, this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

  protected:
    ~Node() override;

    void detachChild(Node* child, bool cleanup);

  private:
    // The scheduler's and the action manager's way to their bookkeeping (a private header).
    friend class detail::NodeAccess;

    void insertChild(Node* child, int localZOrder);
    void markTransformDirty() { _transformDirty = true; }
    // Sets one input of the node-to-parent transform; the cached transform stays valid when
    // the value does not change (a node is often placed where it already is).
    template <typename T>
    void setTransformInput(T& field, const T& value) {
        if (!(field == value)) {
            markTransformDirty();
        }
        field = value;
    }
    void settleChildren() const;
    [[nodiscard]] AffineTransform renewNodeToParent() const;
    void prefetchAhead(std::size_t i) const;
    void visitLongList(Renderer& renderer, const AffineTransform& toWorld, std::size_t from);
    void renewChildIndexes() const;
    static bool drawnBefore(const Node* a, const Node* b);

    // Children are each retained. A removed child leaves a null hole (found through its index,
    // so removal costs the same however many siblings it has); holes are closed and the order
    // restored before anyone outside the node sees the list.
    enum ChildState : uint8_t { kReorderDirty = 1, kHoles = 2 };
    // With holes, in no settled order: for passes that do not care about either.
    [[nodiscard]] const NodeList& childSlots() const { return _children; }
    [[nodiscard]] std::size_t childSlotCount() const { return _children.size(); }

    // Each child's drawing key, kept beside its pointer (same index, holes included) so that
    // finding a child's place reads this array and not the siblings themselves.
    struct ChildKey {
        int z;
        uint64_t arrival;
        friend bool operator<(const ChildKey& a, const ChildKey& b) {
            return a.z != b.z ? a.z < b.z : a.arrival < b.arrival;
        }
    };
    [[nodiscard]] ChildKey drawingKey() const { return {_localZOrder, _orderOfArrival}; }
    void closeChildHoles() const;
    void moveChildInPlace(std::size_t at, const ChildKey& key, bool later);

    void storeLocalZOrder(int z) {
        _localZOrder = z;
        _behindParent = z < 0;
    }

    // What the walk and a leaf's draw read of every node fills the first cache line (nodes are
    // aligned to it), the vtable pointer and the reference count before it; what a moving node
    // reads comes next.
    bool _visible = true;
    mutable bool _transformDirty = true;
    uint8_t _displayedOpacity = 255;
    mutable uint8_t _childState = 0;  // ChildState bits
    Size _contentSize;
    [[no_unique_address]] mutable NodeList _children;
    mutable AffineTransform _nodeToParent;
    Color3B _displayedColor;
    bool _behindParent = false;  // a negative z-order: drawn before the parent

    // The second line: what a node that moves, changes its z-order or is looked for by tag
    // reads (a character's picture is all three every frame).
    int _localZOrder = 0;
    Vec2 _position;
    Vec2 _anchorPoint;
    float _scaleX = 1;
    float _scaleY = 1;
    float _rotation = 0;
    bool _ignoreAnchorForPosition = false;
    bool _running = false;
    mutable bool _childIndexesStale = false;  // after a sort, a move or closing holes
    int _tag = INVALID_TAG;
    uint64_t _orderOfArrival = 0;
    Node* _parent = nullptr;  // not owned
    mutable uint32_t _indexInParent = 0;
    mutable uint32_t _childHoles = 0;

    // The third: a node with components reads these each update.
    uint16_t _componentsLocked = 0;  // update's walk over the components is running
    bool _componentLeft = false;     // one was removed during that walk
    uint8_t _realOpacity = 255;
    Color3B _realColor;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;
    // The scheduler's and the action manager's (below), in the gap before the next field.
    bool _inActionManager = false;
    int _updateSlot = -1;
    std::vector<RefPtr<Component>> _components;
    mutable std::vector<ChildKey> _childKeys;
    // Most nodes have none; a named one keeps it apart, which leaves the bookkeeping room.
    std::unique_ptr<std::string> _name;
    static inline const std::string kNoName;

    // Bookkeeping of the scheduler, the event dispatcher and the action manager, kept in the
    // node so that a frame, a cancel or a teardown needs no lookups.
    struct Bookkeeping {
        std::vector<RefPtr<Action>> actions;
        // The node's live timers, as a list through the timers themselves.
        detail::ScheduledTimer* firstTimer = nullptr;
        // Its scene-graph touch listeners in the order they were added, likewise (the first
        // one's previous is the last).
        TouchListener* firstListener = nullptr;
    };
    Bookkeeping _bookkeeping;
    // For a long child list, what the last walk found each child leads to (see visitLongList):
    // two addresses a child, the lines to ask for alongside the child's own. Only hints: a stale
    // one costs a useless prefetch, never a wrong draw.
    std::unique_ptr<uintptr_t[]> _walkHints;
    uint32_t _walkHintCount = 0;
    // Unused: a derived class's fields start on a line of their own, as its draw reads them
    // together (the compiler would otherwise place them in this line's tail padding).
    [[maybe_unused]] std::byte _lineEnd[4] = {};
};

}  // namespace ct
