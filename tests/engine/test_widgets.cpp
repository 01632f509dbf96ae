/*
 * Sends touches through the scene and checks what widgets report and how they look afterwards. The
 * base fixture makes touch-enabled widgets that write their events to a shared log, and tests
 * compare that log with the expected order. These tests cover hits and misses, cancelling,
 * swallowing, clipping and removal from a handler, followed by small checks of buttons, bars and
 * labels. A second fixture adds a page view with three pages to test sliding, drag thresholds and
 * touches handed on by another listener.
 */
#include <gtest/gtest.h>

#include "ct/ui.h"
#include "support/engine_fixture.h"

namespace ct {
namespace {

using test::EngineTest;
using ui::TouchEventType;

// Records the touch events a widget reports, as "name:type".
struct EventLog {
    std::vector<std::string> entries;

    // The listener keeps a pointer to this log, so the log must outlive the touches sent to the
    // widget.
    void watch(ui::Widget* widget) {
        widget->addTouchEventListener([this, widget](Ref* sender, TouchEventType type) {
            EXPECT_EQ(sender, widget);
            // Indexed by the numeric value of the event type, so the order must match the enum's.
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            entries.push_back(widget->getName() + ":" + names[static_cast<int>(type)]);
        });
    }
};

class WidgetTest : public EngineTest {
  protected:
    // A touch-enabled widget of `size` whose bottom-left corner is at `corner` (parent space).
    ui::Widget* makeWidget(const std::string& name, Vec2 corner, Size size, Node* parent) {
        ui::Widget* widget = ui::Widget::create();
        widget->setName(name);
        // With the anchor in the corner, the position is the bottom-left corner and not the
        // centre.
        widget->setAnchorPoint({0, 0});
        widget->setPosition(corner);
        widget->setContentSize(size);
        widget->setTouchEnabled(true);
        log.watch(widget);
        parent->addChild(widget);
        return widget;
    }
    void drag(Vec2 from, Vec2 to, int steps = 4) {
        touch(TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            // The moves are evenly spaced and the last one is at the target: from x 320 to 140 in
            // four steps gives 275, 230, 185 and 140.
            touch(TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / steps));
        }
        touch(TouchPhase::Ended, to);
    }
    EventLog log;
};

TEST_F(WidgetTest, TapOnAWidgetReportsBeganThenEnded) {
    makeWidget("button", {100, 100}, {50, 50}, scene);
    tapAt({125, 125});
    EXPECT_EQ(log.entries, (std::vector<std::string>{"button:began", "button:ended"}));

    log.entries.clear();
    tapAt({200, 200});  // beside it
    tapAt({150, 150});  // on its edge: inside
    // One pair for two taps: the button covers 100 to 150, so the tap at 200 misses and the one at
    // 150 counts.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"button:began", "button:ended"}));
}

TEST_F(WidgetTest, PressReleasedOutsideIsCancelledAndComingBackMakesItEndedAgain) {
    makeWidget("button", {100, 100}, {50, 50}, scene);
    touch(TouchPhase::Began, {110, 110});
    touch(TouchPhase::Moved, {300, 300});
    touch(TouchPhase::Ended, {300, 300});
    // The move is reported although it is outside the widget; where the finger lifts decides
    // between ended and cancelled.
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"button:began", "button:moved", "button:cancelled"}));

    log.entries.clear();
    touch(TouchPhase::Began, {110, 110});
    touch(TouchPhase::Moved, {300, 300});
    touch(TouchPhase::Moved, {120, 120});
    touch(TouchPhase::Ended, {120, 120});
    EXPECT_EQ(log.entries.back(), "button:ended");
}

TEST_F(WidgetTest, SwallowingBlockerOnTopKeepsTouchesFromWidgetsBelow) {
    // The album's pattern: a big catcher under the page, the page's own widget above it.
    ui::Widget* below = makeWidget("below", {0, 0}, {640, 900}, scene);
    // Made without makeWidget(), so it is not in the log and serves just as the blocker's parent.
    ui::Widget* panel = ui::Widget::create();
    panel->setName("panel");
    panel->setAnchorPoint({0, 0});
    scene->addChild(panel);
    ui::Widget* blocker = makeWidget("blocker", {100, 100}, {200, 200}, panel);

    tapAt({150, 150});
    EXPECT_EQ(log.entries, (std::vector<std::string>{"blocker:began", "blocker:ended"}));
    log.entries.clear();
    // Inside the lower widget but outside the blocker, which covers 100 to 300, so swallowing does
    // not apply.
    tapAt({500, 500});
    EXPECT_EQ(log.entries, (std::vector<std::string>{"below:began", "below:ended"}));

    // Without swallowing both hear it, top first.
    log.entries.clear();
    blocker->setSwallowTouches(false);
    tapAt({150, 150});
    EXPECT_EQ(log.entries, (std::vector<std::string>{"blocker:began", "below:began",
                                                     "blocker:ended", "below:ended"}));
    (void)below;
}

TEST_F(WidgetTest, DisabledOrHiddenWidgetsLetTouchesThroughToTheWidgetUnder) {
    struct Case {
        const char* what;
        // Gets both the touched widget and its parent, since some cases change the one and some
        // the other.
        std::function<void(ui::Widget* entry, ui::Widget* inner)> change;
    };
    const Case cases[] = {
        {"disabled entry", [](ui::Widget* entry, ui::Widget*) { entry->setEnabled(false); }},
        {"entry under a disabled parent",
         [](ui::Widget*, ui::Widget* inner) { inner->setEnabled(false); }},
        {"hidden entry", [](ui::Widget* entry, ui::Widget*) { entry->setVisible(false); }},
        {"touch off", [](ui::Widget* entry, ui::Widget*) { entry->setTouchEnabled(false); }},
        {"entry under a parent scaled to nothing",
         [](ui::Widget*, ui::Widget* inner) { inner->setScale(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes last, so each case starts from an empty scene and a new tree.
        scene->removeAllChildren();
        log.entries.clear();
        makeWidget("background", {0, 0}, {640, 900}, scene);
        ui::Widget* inner = ui::Widget::create();
        inner->setAnchorPoint({0, 0});
        scene->addChild(inner);
        ui::Widget* entry = makeWidget("entry", {0, 0}, {200, 200}, inner);
        c.change(entry, inner);
        // The point lies within both the entry and the background, so nothing but the case's
        // change can send the tap to the background.
        tapAt({150, 150});
        EXPECT_EQ(log.entries, (std::vector<std::string>{"background:began", "background:ended"}));
    }
}

TEST_F(WidgetTest, HandlerMayRemoveItsWidget) {
    ui::Widget* button = makeWidget("button", {100, 100}, {50, 50}, scene);
    button->addTouchEventListener([](Ref* sender, TouchEventType type) {
        if (type == TouchEventType::Ended) {
            // Takes the widget out of the scene while it is still delivering its own event, so the
            // dispatch has to survive losing the scene's reference.
            static_cast<Node*>(sender)->removeFromParent();
        }
    });
    tapAt({120, 120});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tapAt({120, 120});  // nothing there any more, nothing breaks
}

TEST_F(WidgetTest, ClippingPanelHidesTheTouchAreaOfWhatItCutsOff) {
    ui::Panel* panel = ui::Panel::create();
    panel->setContentSize({100, 100});
    panel->setClippingEnabled(true);
    scene->addChild(panel);
    makeWidget("wide", {0, 0}, {300, 100}, panel);
    // Inside the 300 wide widget but beyond the panel's 100, so the clipped part must not react.
    tapAt({200, 50});
    EXPECT_TRUE(log.entries.empty());
    tapAt({50, 50});
    EXPECT_EQ(log.entries, (std::vector<std::string>{"wide:began", "wide:ended"}));
}

TEST_F(WidgetTest, ButtonShowsPressedAndDisabledPicturesAndCascadesColourWhenAsked) {
    ui::Button* button = ui::Button::create("", "", "");
    EXPECT_TRUE(button->isTouchEnabled());
    // The picture names are empty, so the size is given by hand and the touch below has an area to
    // hit.
    button->setContentSize({100, 40});
    button->setPosition(320, 450);
    scene->addChild(button);
    button->setTitleText("Go");
    button->setColor({128, 128, 128});
    // Colour does not cascade until asked to, so the title stays white under a grey button.
    EXPECT_EQ(button->getTitleRenderer()->getDisplayedColor(), Color3B::WHITE);
    button->setCascadeColorEnabled(true);
    button->setCascadeOpacityEnabled(true);
    button->setOpacity(50);
    // A white title takes on the button's grey unchanged, and a fully opaque one its opacity of
    // 50.
    EXPECT_EQ(button->getTitleRenderer()->getDisplayedColor(), (Color3B{128, 128, 128}));
    EXPECT_EQ(button->getTitleRenderer()->getDisplayedOpacity(), 50);

    touch(TouchPhase::Began, {320, 450});
    EXPECT_TRUE(button->isHighlighted());
    touch(TouchPhase::Ended, {320, 450});
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(WidgetTest, LoadingBarClampsItsPercent) {
    ui::LoadingBar* bar = ui::LoadingBar::create();
    // The last two values are NaN and infinity. Comparisons with NaN are false, so a plain clamp
    // could let it through; it must read as 0, while infinity becomes 100.
    for (auto [given, expected] :
         {std::pair{25.0f, 25.0f}, std::pair{-5.0f, 0.0f}, std::pair{250.0f, 100.0f},
          std::pair{0.0f / 0.0f, 0.0f}, std::pair{1.0f / 0.0f, 100.0f}}) {
        bar->setPercent(given);
        EXPECT_EQ(bar->getPercent(), expected) << given;
    }
}

TEST_F(WidgetTest, CharMapLabelIsOneCellWidePerCharacter) {
    ui::CharMapLabel* digits = ui::CharMapLabel::create("2015", "digits.png", 20, 32, "0");
    // Four characters of 20 give 80; after the change to one character the width must shrink to
    // 20.
    EXPECT_EQ(digits->getContentSize(), Size(80, 32));
    digits->setString("7");
    EXPECT_EQ(digits->getContentSize(), Size(20, 32));
    EXPECT_EQ(digits->getString(), "7");
}

// The view covers x 120 to 520 and y 300 to 600, so touches around (320, 450) start at its centre.
class PageViewTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        pages = ui::PageView::create();
        pages->setContentSize({400, 300});
        pages->setPosition(120, 300);
        scene->addChild(pages);
        for (const char* name : {"2012", "2015", "20XX"}) {
            ui::Panel* page = ui::Panel::create();
            page->setName(name);
            page->setContentSize({400, 300});
            pages->addPage(page);
        }
        // Less than half of a 400 wide page, so a drag of 180 turns the page with this threshold
        // but not with the default one.
        pages->setCustomScrollThreshold(175);
    }
    ui::PageView* pages = nullptr;
};

TEST_F(PageViewTest, PagesSitOnePageWidthApartAndScrollToPageSlides) {
    EXPECT_EQ(pages->getPage(1)->getPosition(), Vec2(400, 0));
    EXPECT_EQ(pages->getChildByName("20XX"), pages->getPage(2));
    pages->scrollToPage(1);
    // The index changes at once, while the pages are still sliding.
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_TRUE(pages->isScrolling());
    advance(ui::PageView::kScrollSeconds + 0.05);
    EXPECT_FALSE(pages->isScrolling());
    EXPECT_EQ(pages->getPage(1)->getPosition(), Vec2(0, 0));
    // There are three pages, so an index past the end goes to the last one, 2.
    pages->scrollToPage(7);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
}

TEST_F(PageViewTest, ADragTurnsThePageOnlyPastTheThreshold) {
    struct Case {
        float dx;
        int expected;
    };
    // From page 1: short drags spring back, long ones turn one page, the ends hold.
    for (const Case& c :
         {Case{-170, 1}, Case{-180, 2}, Case{170, 1}, Case{180, 0}, Case{-390, 2}}) {
        SCOPED_TRACE(c.dx);
        // Starts each drag from the middle page, whatever the one before it did.
        pages->setCurrentPageIndex(1);
        drag({320, 450}, {320 + c.dx, 450});
        EXPECT_EQ(pages->getCurrentPageIndex(), c.expected);
        advance(0.5);
        // The offset is minus one page width per index, so page 2 rests at -800; half a second is
        // enough for the slide or the spring back to finish.
        EXPECT_FLOAT_EQ(pages->getScrollOffset(), -400.0f * static_cast<float>(c.expected));
    }
    pages->setCurrentPageIndex(2);
    drag({320, 450}, {140, 450});
    EXPECT_EQ(pages->getCurrentPageIndex(), 2) << "no page after the last";
    pages->setUsingCustomScrollThreshold(false);
    pages->setCurrentPageIndex(1);
    // Again 180 to the left, which is now short of half a page, 200, so the page springs back.
    drag({400, 450}, {220, 450});
    EXPECT_EQ(pages->getCurrentPageIndex(), 1) << "without the custom threshold half a page";
}

TEST_F(PageViewTest, DragStartingOnAButtonTurnsThePageAndCancelsThePress) {
    ui::Button* ready = ui::Button::create();
    ready->setName("ReadyButton");
    ready->setContentSize({100, 100});
    // Page position plus view position, 120 + 200 and 300 + 150, puts the button's middle at (320,
    // 450), where the drag and the tap begin.
    ready->setPosition(200, 150);
    pages->getPage(0)->addChild(ready);
    log.watch(ready);

    drag({320, 450}, {100, 450});
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    // The moves in between may vary in number, so just the first and last entries are compared.
    EXPECT_EQ(log.entries.front(), "ReadyButton:began");
    EXPECT_EQ(log.entries.back(), "ReadyButton:cancelled");

    // A tap on it is still a tap.
    pages->setCurrentPageIndex(0);
    log.entries.clear();
    tapAt({320, 450});
    EXPECT_EQ(log.entries, (std::vector<std::string>{"ReadyButton:began", "ReadyButton:ended"}));
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
}

TEST_F(PageViewTest, OwnerCanDriveThePageViewsOwnTouchHandling) {
    // The level selection claims touches itself and hands them to the page view.
    pages->setTouchEnabled(false);
    TouchListener* owner = TouchListener::create();
    owner->setSwallowTouches(true);
    owner->onTouchBegan = [this](Touch* t, Event* e) {
        pages->onTouchBegan(t, e);
        // Claims the touch whatever the page view made of it, so the moves and the end are handed
        // on even when it began outside.
        return true;
    };
    owner->onTouchMoved = [this](Touch* t, Event* e) { pages->onTouchMoved(t, e); };
    owner->onTouchEnded = [this](Touch* t, Event* e) { pages->onTouchEnded(t, e); };
    manager->getEventDispatcher()->addEventListenerWithSceneGraphPriority(owner, scene);

    pages->setCurrentPageIndex(1);
    drag({320, 450}, {500, 450});
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    // A drag that begins outside the page view does nothing to it.
    drag({320, 800}, {100, 800});
    // The touch began at y 800, above the view's top edge at 600. Its 220 to the left would
    // otherwise have turned to page 1.
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
}

}  // namespace
}  // namespace ct
