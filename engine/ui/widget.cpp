/*
 * Turns the touches a scene node receives into a press state and Began, Moved, Ended or Cancelled
 * events. Enabling touch installs one listener that forwards to the onTouch methods. onTouchBegan
 * claims a touch only if the widget and its ancestors are visible and enabled and the point lies
 * inside the widget and its clipping parents. From then on _pressed says that a touch is being
 * followed and _highlighted says how the widget looks; the later handlers do nothing once _pressed
 * is false. A handled touch updates the look first, then runs the widget's own callback, then
 * climbs through the widget ancestors.
 */
#include "ct/ui/widget.h"

#include "ct/events/event_dispatcher.h"
#include "ct/events/touch.h"
#include "ct/events/touch_listener.h"
#include "ct/scene/clipping_node.h"

namespace ct::ui {

Widget* Widget::create() {
    return createAutoreleased<Widget>();
}

bool Widget::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

// The node's own destructor unregisters the listener.
Widget::~Widget() = default;

// Keeps at most one listener: enabling twice leaves the first in place, and disabling drops it.
// Without a dispatcher, enabling sets the flag but creates no listener.
void Widget::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (!enabled) {
        if (_listener && dispatcher != nullptr) {
            dispatcher->removeEventListener(_listener.get());
        }
        _listener.reset();
        // A press in progress ends here without a Cancelled event.
        _pressed = false;
        setHighlighted(false);
        return;
    }
    if (_listener || dispatcher == nullptr) {
        return;
    }
    _listener = TouchListener::create();
    _listener->setSwallowTouches(_swallowTouches);
    _listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(_listener.get(), this);
}

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) {
        // Both flags are written directly, so the press-state hook runs once, from the call below,
        // and not a second time through setHighlighted.
        _pressed = false;
        _highlighted = false;
    }
    updatePressState();
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_listener) {
        _listener->setSwallowTouches(swallow);
    }
}

void Widget::setHighlighted(bool highlighted) {
    // onTouchMoved calls this on each move, so the hook must run only when the state changes.
    if (highlighted == _highlighted) {
        return;
    }
    _highlighted = highlighted;
    updatePressState();
}

void Widget::updatePressState() {
    if (!_enabled) {
        onPressStateChangedToDisabled();
    } else if (_highlighted) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // A widget shrunk to nothing (a panel closed by scaling it to 0) covers no point; the
    // inverse of its transform does not exist.
    const AffineTransform toWorld = getNodeToWorldTransform();
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) {
        return false;
    }
    // Testing in the widget's own space lets a rotated or scaled widget be checked against a plain
    // upright box.
    const Vec2 local = toWorld.inverse().apply(worldPoint);
    // The content box as set, whatever size a subclass reports.
    const Size& size = Node::getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

// One clipping ancestor that does not show the point is enough to refuse it; with no clipping
// ancestor the answer is true.
bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        if (auto* clip = dynamic_cast<ClippingNode*>(parent)) {
            if (!clip->showsWorldPoint(worldPoint)) {
                return false;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(parent)) {
            if (widget->clipsChildren() && !widget->hitTest(worldPoint)) {
                return false;
            }
        }
    }
    return true;
}

bool Widget::isAncestorsVisibleAndEnabled() const {
    for (const Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
        if (auto* widget = dynamic_cast<const Widget*>(node); widget && !widget->_enabled) {
            return false;
        }
    }
    return true;
}

Widget* Widget::getWidgetParent() const {
    for (Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) {
            return widget;
        }
    }
    return nullptr;
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (_touchCallback) {
        // The handler may drop the last other reference (a panel closing itself).
        RefPtr<Widget> keep(this);
        // The copy keeps the running function alive if the handler replaces or clears
        // _touchCallback.
        TouchEventCallback callback = _touchCallback;
        callback(this, type);
    }
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!_propagateTouchEvents) {
        return;
    }
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(type, sender, touch);
    }
}

// By default an event from a child just climbs on, with the same sender, until a widget has
// propagation off or no widget parent is left.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    propagateTouchEvent(type, sender, touch);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (touch == nullptr) {
        return false;
    }
    const Vec2 location = touch->getLocation();
    if (!isAncestorsVisibleAndEnabled() || !hitTest(location) ||
        !isClippingParentContainsPoint(location)) {
        return false;
    }
    // fireTouchEvent's own reference ends when it returns, but propagateTouchEvent still needs
    // this widget afterwards.
    RefPtr<Widget> keep(this);
    _touchBeganPosition = location;
    _pressed = true;
    setHighlighted(true);
    fireTouchEvent(TouchEventType::Began);
    propagateTouchEvent(TouchEventType::Began, this, touch);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (touch == nullptr || !_pressed) {
        return;
    }
    RefPtr<Widget> keep(this);
    _touchMovePosition = touch->getLocation();
    // Sliding off removes the highlight and sliding back restores it, while _pressed stays true
    // throughout.
    setHighlighted(hitTest(_touchMovePosition));
    fireTouchEvent(TouchEventType::Moved);
    propagateTouchEvent(TouchEventType::Moved, this, touch);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (touch == nullptr || !_pressed) {
        return;
    }
    RefPtr<Widget> keep(this);
    _touchEndPosition = touch->getLocation();
    _pressed = false;
    // Released on the widget only if the finger is still on it (and nobody took the press away).
    const bool onWidget = _highlighted && hitTest(_touchEndPosition);
    // Has to follow the onWidget test, because it clears the _highlighted flag read there.
    setHighlighted(false);
    const TouchEventType type = onWidget ? TouchEventType::Ended : TouchEventType::Cancelled;
    fireTouchEvent(type);
    propagateTouchEvent(type, this, touch);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (!_pressed) {
        return;
    }
    RefPtr<Widget> keep(this);
    if (touch != nullptr) {
        _touchEndPosition = touch->getLocation();
    }
    _pressed = false;
    setHighlighted(false);
    fireTouchEvent(TouchEventType::Cancelled);
    propagateTouchEvent(TouchEventType::Cancelled, this, touch);
}

}  // namespace ct::ui
