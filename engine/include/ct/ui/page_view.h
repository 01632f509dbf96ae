#pragma once

#include <functional>
#include <vector>

#include "ct/ui/panel.h"

namespace ct::ui {

// Horizontal pages side by side, one page width apart, shown through the view's content box
// (clipped). A drag moves the pages with the finger; on release, a drag farther than the scroll
// threshold turns one page in its direction, a shorter one springs back. The threshold is half
// the view's width unless a custom one is set. Drags that start on a widget inside a page (a
// button) turn pages too: the button loses its press once the drag is clearly a drag, so its
// release reports cancelled.
class PageView : public Panel {
  public:
    enum class EventType { Turning };
    using PageViewCallback = std::function<void(Ref* sender, EventType type)>;

    // How long a page takes to slide into place.
    static constexpr double kScrollSeconds = 0.3;
    // A drag shorter than this (points) on a child widget still counts as a press on it.
    static constexpr float kChildDragSlop = 10;

    static PageView* create();
    bool init() override;

    void addPage(Widget* page);
    void insertPage(Widget* page, int index);
    void removePage(Widget* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    [[nodiscard]] const std::vector<Widget*>& getPages() const { return _pages; }
    [[nodiscard]] Widget* getPage(int index) const;
    [[nodiscard]] int getPageCount() const { return static_cast<int>(_pages.size()); }

    // Slides to the page (clamped to the pages there are); the current index changes at once.
    void scrollToPage(int index);
    void scrollToPage(int index, double seconds);
    // Jumps there without sliding.
    void setCurrentPageIndex(int index);
    [[nodiscard]] int getCurrentPageIndex() const { return _currentIndex; }
    [[nodiscard]] bool isScrolling() const { return _scrolling; }
    // How far the pages are shifted left of their rest place for page 0, in points (negative).
    [[nodiscard]] float getScrollOffset() const { return _offset; }

    void setCustomScrollThreshold(float threshold);
    [[nodiscard]] float getCustomScrollThreshold() const { return _customThreshold; }
    void setUsingCustomScrollThreshold(bool using_) { _usingCustomThreshold = using_; }
    [[nodiscard]] bool isUsingCustomScrollThreshold() const { return _usingCustomThreshold; }
    [[nodiscard]] float getScrollThreshold() const;

    // Told after a drag has settled on a page.
    void addEventListener(PageViewCallback callback) { _eventCallback = std::move(callback); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;
    void setContentSize(const Size& size) override;
    void update(float dt) override;

  private:
    void beginDrag(const Vec2& worldPoint);
    void moveDrag(const Vec2& worldPoint);
    void endDrag(const Vec2& worldPoint);
    void layoutPages();
    void startScroll(double seconds);
    [[nodiscard]] float pageWidth() const { return getContentSize().width; }
    // The offset at which page `index` rests in view.
    [[nodiscard]] float restOffset(int index) const {
        return -static_cast<float>(index) * pageWidth();
    }
    [[nodiscard]] float localX(const Vec2& worldPoint) const {
        return convertToNodeSpace(worldPoint).x;
    }

    std::vector<Widget*> _pages;  // children, in page order
    int _currentIndex = 0;
    float _offset = 0;
    // Sliding from _scrollFrom to _scrollTo over _scrollDuration.
    bool _scrolling = false;
    float _scrollFrom = 0;
    float _scrollTo = 0;
    double _scrollElapsed = 0;
    double _scrollDuration = 0;
    // Dragging.
    bool _dragging = false;
    float _dragStartX = 0;
    float _dragStartOffset = 0;
    float _customThreshold = 0;
    bool _usingCustomThreshold = false;
    PageViewCallback _eventCallback;
};

}  // namespace ct::ui
