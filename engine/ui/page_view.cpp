/*
 * Lays pages side by side in a clipped panel and moves them by one shared horizontal offset.
 * Drags, timed scrolls and size changes all alter that offset and then call layoutPages to
 * reposition the pages. A drag passes through beginDrag, moveDrag and endDrag, whether the touch
 * reaches the view itself or comes through interceptTouchEvent; its end picks a page and scrolls
 * there, with update advancing the animation.
 */
#include "ct/ui/page_view.h"

#include <algorithm>
#include <cmath>

#include "ct/events/touch.h"

namespace ct::ui {

PageView* PageView::create() {
    return createAutoreleased<PageView>();
}

bool PageView::init() {
    if (!Panel::init()) {
        return false;
    }
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void PageView::addPage(Widget* page) {
    insertPage(page, getPageCount());
}

void PageView::insertPage(Widget* page, int index) {
    // A page may be listed once only; adding it again neither duplicates nor moves it.
    if (page == nullptr || std::find(_pages.begin(), _pages.end(), page) != _pages.end()) {
        return;
    }
    index = std::clamp(index, 0, getPageCount());
    addChild(page);
    _pages.insert(_pages.begin() + index, page);
    layoutPages();
}

void PageView::removePage(Widget* page) {
    removeChild(page);
}

void PageView::removePageAtIndex(int index) {
    if (Widget* page = getPage(index)) {
        removeChild(page);
    }
}

void PageView::removeAllPages() {
    // Back to front, so the remaining pages do not shift on every removal.
    while (!_pages.empty()) {
        // The loop ends because removeChild also erases the pointer from the page list.
        removeChild(_pages.back());
    }
}

Widget* PageView::getPage(int index) const {
    if (index < 0 || index >= getPageCount()) {
        return nullptr;
    }
    return _pages[static_cast<std::size_t>(index)];
}

// Drops the child from the page list along with the child itself, so no stale pointer stays
// behind. The view then rests on the current page, or on the last one if the index is now too
// high.
void PageView::removeChild(Node* child, bool cleanup) {
    std::erase(_pages, child);
    Panel::removeChild(child, cleanup);
    // The inner max keeps the upper bound at zero when no pages remain, as clamp needs ordered
    // bounds.
    _currentIndex = std::clamp(_currentIndex, 0, std::max(0, getPageCount() - 1));
    _offset = restOffset(_currentIndex);
    layoutPages();
}

void PageView::removeAllChildren(bool cleanup) {
    _pages.clear();
    _currentIndex = 0;
    _offset = 0;
    Panel::removeAllChildren(cleanup);
}

void PageView::setContentSize(const Size& size) {
    Panel::setContentSize(size);
    // The resting offset is worked out again for the new size, and a running scroll is dropped
    // because its end points belonged to the old one.
    _offset = restOffset(_currentIndex);
    _scrolling = false;
    layoutPages();
}

void PageView::layoutPages() {
    const float width = pageWidth();
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        Widget* page = _pages[i];
        // Adding the scaled anchor puts the page's edge, not its anchor point, at the start of its
        // slot. With a page width of 300 and an offset of -300, page 2 starts at 600 - 300 = 300.
        const Vec2 anchor =
            page->isIgnoreAnchorPointForPosition() ? Vec2() : page->getAnchorPointInPoints();
        page->setPosition(static_cast<float>(i) * width + _offset + anchor.x * page->getScaleX(),
                          anchor.y * page->getScaleY());
    }
}

void PageView::scrollToPage(int index) {
    scrollToPage(index, kScrollSeconds);
}

void PageView::scrollToPage(int index, double seconds) {
    if (_pages.empty()) {
        return;
    }
    _currentIndex = std::clamp(index, 0, getPageCount() - 1);
    _scrollTo = restOffset(_currentIndex);
    // Jumping here also keeps update from dividing by a zero duration.
    if (seconds <= 0 || _scrollTo == _offset) {
        _scrolling = false;
        _offset = _scrollTo;
        layoutPages();
        return;
    }
    startScroll(seconds);
}

void PageView::setCurrentPageIndex(int index) {
    scrollToPage(index, 0);
}

void PageView::startScroll(double seconds) {
    // Starts from the present offset, so a scroll that interrupts another continues without a
    // jump.
    _scrollFrom = _offset;
    _scrollElapsed = 0;
    _scrollDuration = seconds;
    _scrolling = true;
    scheduleUpdate();
}

void PageView::update(float dt) {
    Panel::update(dt);
    if (!_scrolling) {
        // Updates stop on the first tick after a scroll has finished or a drag has cancelled it.
        unscheduleUpdate();
        return;
    }
    _scrollElapsed += dt;
    const double t = std::min(1.0, _scrollElapsed / _scrollDuration);
    // Fast at first, then slowing: at half the time, 1 - 0.5 * 0.5 = 0.75 of the distance is
    // covered.
    const double eased = 1 - (1 - t) * (1 - t);
    _offset = _scrollFrom + static_cast<float>((_scrollTo - _scrollFrom) * eased);
    if (t >= 1) {
        _offset = _scrollTo;
        _scrolling = false;
    }
    layoutPages();
}

void PageView::setCustomScrollThreshold(float threshold) {
    _customThreshold = threshold;
    _usingCustomThreshold = true;
}

float PageView::getScrollThreshold() const {
    return _usingCustomThreshold ? _customThreshold : pageWidth() / 2;
}

void PageView::beginDrag(const Vec2& worldPoint) {
    _dragging = true;
    _scrolling = false;
    _dragStartX = localX(worldPoint);
    _dragStartOffset = _offset;
}

void PageView::moveDrag(const Vec2& worldPoint) {
    const float lowest = restOffset(std::max(0, getPageCount() - 1));
    // Measured from the start of the drag and limited to the first and last page, so pages cannot
    // be pulled past either end.
    _offset = std::clamp(_dragStartOffset + localX(worldPoint) - _dragStartX, lowest, 0.0f);
    layoutPages();
}

// Compares the finger's travel with the threshold. At a threshold of 150, moving 160 to the left
// goes to the next page, while exactly 150 returns to the current one. A target of -1 or past the
// end is clamped by scrollToPage. The callback runs after every drag, even if the page stays the
// same, and does not wait for the animation.
void PageView::endDrag(const Vec2& worldPoint) {
    _dragging = false;
    const float distance = localX(worldPoint) - _dragStartX;
    const float threshold = getScrollThreshold();
    int target = _currentIndex;
    if (distance < -threshold) {
        ++target;
    } else if (distance > threshold) {
        --target;
    }
    scrollToPage(target);
    if (_eventCallback) {
        // The callback may release this view or replace the stored callback, so both are held
        // until it returns.
        RefPtr<PageView> keep(this);
        PageViewCallback callback = _eventCallback;
        callback(this, EventType::Turning);
    }
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Panel::onTouchBegan(touch, event);
    if (claimed) {
        beginDrag(touch->getLocation());
    }
    return claimed;
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Panel::onTouchMoved(touch, event);
    if (_dragging && touch != nullptr) {
        moveDrag(touch->getLocation());
    }
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    // Handlers run by the base call could release the view, which is still used afterwards.
    RefPtr<PageView> keep(this);
    Panel::onTouchEnded(touch, event);
    if (_dragging && touch != nullptr) {
        endDrag(touch->getLocation());
    }
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    RefPtr<PageView> keep(this);
    Panel::onTouchCancelled(touch, event);
    if (_dragging) {
        // Taken away: no turn.
        _dragging = false;
        scrollToPage(_currentIndex);
    }
}

// Lets a touch that a child received drag the pages too. Here a cancelled touch ends like a lifted
// one and can turn the page, unlike in onTouchCancelled.
void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (touch == nullptr) {
        return;
    }
    switch (type) {
        case TouchEventType::Began:
            beginDrag(touch->getLocation());
            break;
        case TouchEventType::Moved:
            if (_dragging) {
                // Past this distance the gesture counts as a drag, so the child loses its pressed
                // look.
                if (std::abs(localX(touch->getLocation()) - _dragStartX) > kChildDragSlop) {
                    sender->setHighlighted(false);
                }
                moveDrag(touch->getLocation());
            }
            break;
        case TouchEventType::Ended:
        case TouchEventType::Cancelled:
            if (_dragging) {
                endDrag(touch->getLocation());
            }
            break;
    }
}

}  // namespace ct::ui
