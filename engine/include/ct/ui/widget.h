#pragma once

#include <functional>

#include "ct/base/ref.h"
#include "ct/events/touch_listener.h"
#include "ct/scene/node.h"

namespace ct {
class Event;
class Touch;
}  // namespace ct

namespace ct::ui {

// What a widget's touch handler is told. Ended: released on the widget; cancelled: released
// elsewhere (or the touch was taken away).
enum class TouchEventType { Began, Moved, Ended, Cancelled };

// The base of every widget: a node that can take touches on its content box. A touch-enabled
// widget claims touches that begin on it (while it and its ancestors are visible and enabled and
// no clipping ancestor hides the point) and swallows them, so nothing below sees them. It tells
// its handler the phase, and passes the phases on to the widget containers above it (a page view
// turns its page when a drag starts on a button in it).
class Widget : public Node {
  public:
    using TouchEventCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    bool init() override;

    // Off by default, except for buttons and page views.
    virtual void setTouchEnabled(bool enabled);
    [[nodiscard]] bool isTouchEnabled() const { return _touchEnabled; }
    // A disabled widget (or one under a disabled widget) takes no touches: they reach whatever
    // lies below.
    virtual void setEnabled(bool enabled);
    [[nodiscard]] bool isEnabled() const { return _enabled; }
    void setSwallowTouches(bool swallow);
    [[nodiscard]] bool isSwallowTouches() const { return _swallowTouches; }
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    [[nodiscard]] bool isPropagateTouchEvents() const { return _propagateTouchEvents; }

    // Replaces the handler (one per widget).
    void addTouchEventListener(TouchEventCallback callback) {
        _touchCallback = std::move(callback);
    }

    // Pressed look; a press whose finger leaves the widget is no longer highlighted.
    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const { return _highlighted; }

    // Whether the world point lies on the content box (0, 0, width, height).
    [[nodiscard]] virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether every clipping ancestor shows the world point.
    [[nodiscard]] bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    [[nodiscard]] bool isAncestorsVisibleAndEnabled() const;
    // Touch-enabled, running, and it and its ancestors visible and enabled.
    [[nodiscard]] bool isTouchTarget() const override {
        return Node::isTouchTarget() && isAncestorsVisibleAndEnabled();
    }
    // Whether this widget clips its children to its content box.
    [[nodiscard]] virtual bool clipsChildren() const { return false; }

    [[nodiscard]] const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    [[nodiscard]] const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    [[nodiscard]] const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    [[nodiscard]] TouchListener* getTouchListener() const { return _listener.get(); }

    // The touch phases as the dispatcher delivers them; an owner that routes touches itself may
    // call them directly (`event` may be null).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // A touch phase on `sender`, a widget somewhere below; containers override it. The base
    // passes it on upward.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

  protected:
    ~Widget() override;

    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // The nearest widget ancestor, or null.
    [[nodiscard]] Widget* getWidgetParent() const;
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    void fireTouchEvent(TouchEventType type);

    bool _touchEnabled = false;

  private:
    void updatePressState();

    RefPtr<TouchListener> _listener;
    TouchEventCallback _touchCallback;
    bool _enabled = true;
    bool _swallowTouches = true;
    bool _propagateTouchEvents = true;
    bool _highlighted = false;
    bool _pressed = false;  // a touch that began on this widget is still down
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
};

}  // namespace ct::ui
