/*
 * Sends touches through the event dispatcher and compares who answered, and in what order, with an
 * expected journal. Listeners made by listen write "name:phase" into one shared journal; they are
 * registered with a fixed priority or tied to a node, and touch or tapAt then delivers the phases.
 * The answer to the began phase decides whether a listener gets the rest of that touch, and a
 * claimer that swallows keeps it from those behind. Tests that run several cases clear the journal
 * and drain the autorelease pool between them, so no listener carries over.
 */
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace ct {
namespace {

// Touch listeners that write what they see into one shared journal.
class EventsTest : public test::EngineTest {
  protected:
    // The claims value becomes the answer to the began phase. Names are captured by value because
    // the handlers run long after this call has returned, while the journal is reached through the
    // fixture.
    TouchListener* listen(const std::string& name, bool claims, bool swallows) {
        auto* listener = TouchListener::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            journal.push_back(name + ":began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) {
            journal.push_back(name + ":moved");
        };
        listener->onTouchEnded = [this, name](Touch*, Event*) {
            journal.push_back(name + ":ended");
        };
        listener->onTouchCancelled = [this, name](Touch*, Event*) {
            journal.push_back(name + ":cancelled");
        };
        return listener;
    }
    // Without a parent the node goes straight into the running scene, which it needs for its
    // listeners to be asked.
    Node* addNode(const std::string& name, int z, Node* parent = nullptr) {
        auto* node = Node::create();
        node->setName(name);
        (parent ? parent : scene)->addChild(node, z);
        return node;
    }
    EventDispatcher& dispatcher() { return *manager->getEventDispatcher(); }

    std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(EventsTest, FixedNegativeFirstThenTopmostNodeThenFixedPositive) {
    Node* back = addNode("back", 0);
    Node* front = addNode("front", 0);  // equal z, arrived later: drawn on top
    Node* under = addNode("under", -5);
    Node* child = addNode("child", 0, back);
    // Registered in mixed order, so the expected sequence can come only from priorities and the
    // tree. Nobody claims or swallows, so the touch passes all eight listeners. A child is drawn
    // over its parent and is therefore asked before it.
    dispatcher().addEventListenerWithFixedPriority(listen("fixed+2", false, false), 2);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("back", false, false), back);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("under", false, false), under);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("front", false, false), front);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("child", false, false), child);
    dispatcher().addEventListenerWithFixedPriority(listen("fixed-1", false, false), -1);
    dispatcher().addEventListenerWithFixedPriority(listen("fixed+1", false, false), 1);
    dispatcher().addEventListenerWithFixedPriority(listen("fixed-3", false, false), -3);

    touch(TouchPhase::Began, {10, 10});
    EXPECT_EQ(journal, (Journal{"fixed-3:began", "fixed-1:began", "front:began", "child:began",
                                "back:began", "under:began", "fixed+1:began", "fixed+2:began"}));
}

TEST_F(EventsTest, SwallowingClaimerStopsTheTouchAndOwnsItsLaterPhases) {
    Node* low = addNode("low", 0);
    Node* high = addNode("high", 1);
    // This one claims without swallowing, so the touch goes on to the node in front and both get
    // the later phases. The front node swallows, and the low one hears nothing at all.
    dispatcher().addEventListenerWithFixedPriority(listen("counter", true, false), -1);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("high", true, true), high);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("low", true, true), low);

    touch(TouchPhase::Began, {5, 5});
    touch(TouchPhase::Moved, {6, 5});
    touch(TouchPhase::Ended, {6, 5});
    EXPECT_EQ(journal, (Journal{"counter:began", "high:began", "counter:moved", "high:moved",
                                "counter:ended", "high:ended"}));
}

TEST_F(EventsTest, LaterPhasesReachOnlyTheListenersThatClaimedTheTouch) {
    Node* a = addNode("a", 1);
    Node* b = addNode("b", 0);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("declines", false, false), a);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("claims", true, false), b);

    // Claims are kept per touch id: cancelling touch 1 leaves touch 2 with its claimer. Both began
    // phases are cleared from the journal, so only later phases are compared.
    touch(TouchPhase::Began, {5, 5}, 1);
    touch(TouchPhase::Began, {5, 5}, 2);
    journal.clear();
    touch(TouchPhase::Cancelled, {5, 5}, 1);
    touch(TouchPhase::Ended, {5, 5}, 2);
    touch(TouchPhase::Ended, {5, 5}, 2);  // already over: nobody owns it any more
    EXPECT_EQ(journal, (Journal{"claims:cancelled", "claims:ended"}));
}

TEST_F(EventsTest, SwitchedOffDispatcherDropsEveryTouch) {
    dispatcher().addEventListenerWithFixedPriority(listen("fixed", true, false), -1);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("node", true, true),
                                                        addNode("n", 0));
    // Touches sent while the dispatcher is off are dropped, not stored, so switching it on again
    // brings out only the second tap.
    dispatcher().setEnabled(false);
    tapAt({1, 1});
    EXPECT_TRUE(journal.empty());
    dispatcher().setEnabled(true);
    tapAt({1, 1});
    EXPECT_EQ(journal, (Journal{"fixed:began", "node:began", "fixed:ended", "node:ended"}));
}

TEST_F(EventsTest, ListenersOfNodesThatAreNotRunningAreSkipped) {
    auto* offstage = Node::create();
    // No parent holds this node, so the reference keeps it alive through the test. Its listener
    // would swallow the tap if it were asked.
    RefPtr<Node> keep(offstage);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("offstage", true, true), offstage);
    Node* shown = addNode("shown", 0);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("shown", true, true), shown);
    tapAt({1, 1});
    EXPECT_EQ(journal, (Journal{"shown:began", "shown:ended"}));
}

TEST_F(EventsTest, ListenersMayBeAddedAndRemovedDuringDispatch) {
    Node* top = addNode("top", 1);
    Node* bottom = addNode("bottom", 0);
    // Held by reference because the remover runs on two touches and names the victim each time,
    // long after the dispatcher has let it go.
    RefPtr<TouchListener> victim = listen("victim", true, false);
    TouchListener* remover = listen("remover", true, false);
    remover->onTouchBegan = [&, victim](Touch*, Event*) {
        journal.push_back("remover:began");
        dispatcher().removeEventListener(victim.get());
        dispatcher().addEventListenerWithFixedPriority(listen("added", true, false), -1);
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(remover, top);
    dispatcher().addEventListenerWithSceneGraphPriority(victim, bottom);

    touch(TouchPhase::Began, {1, 1});
    // Both changes happen in the middle of the touch. The victim was still to come and is no
    // longer asked; the added listener's priority puts it before the remover, and it has to wait
    // for the next touch.
    EXPECT_EQ(journal, (Journal{"remover:began"}));
    touch(TouchPhase::Ended, {1, 1});
    touch(TouchPhase::Began, {1, 1}, 3);
    EXPECT_EQ(journal.back(), "remover:began");
    // On the second touch the earlier added listener answers first, by its priority of -1. The
    // remover then adds one more, which is again not asked for the touch in progress.
    EXPECT_EQ(journal[journal.size() - 2], "added:began");
}

TEST_F(EventsTest, DestroyedNodeTakesItsListenersAlong) {
    Node* node = addNode("n", 0);
    dispatcher().addEventListenerWithSceneGraphPriority(listen("n", true, true), node);
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
    node->removeFromParent();
    // The pool still holds a reference after the removal; draining it destroys the node, and its
    // listeners leave the dispatcher with it.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
}

// The order of the listeners follows the tree as it is at each touch: changes between two
// touches that touch no listener still count.
TEST_F(EventsTest, OrderFollowsTreeChangesBetweenTouches) {
    struct Case {
        const char* change;
        std::function<void(Node* a, Node* b, Node* c)> apply;
        Journal after;
    };
    // With equal z the last one added is on top, so each case starts from c, b, a. Raising a gives
    // a, c, b; lowering c gives b, a, c. As a child of a, c falls behind b but stays ahead of its
    // new parent.
    const Case cases[] = {
        {"raised z-order",
         [](Node* a, Node*, Node*) { a->setLocalZOrder(1); },
         {"a:began", "c:began", "b:began"}},
        {"lowered z-order",
         [](Node*, Node*, Node* c) { c->setLocalZOrder(-1); },
         {"b:began", "a:began", "c:began"}},
        {"moved onto another node",
         [](Node* a, Node*, Node* c) {
             c->removeFromParentAndCleanup(false);
             a->addChild(c, 1);
         },
         {"b:began", "c:began", "a:began"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.change);
        Node* a = addNode("a", 0);
        Node* b = addNode("b", 0);
        Node* c = addNode("c", 0);
        for (Node* node : {a, b, c}) {
            dispatcher().addEventListenerWithSceneGraphPriority(
                listen(node->getName(), false, false), node);
        }
        tapAt({1, 1});
        // The first tap makes the dispatcher work out an order before the change, so an order kept
        // from then would show up in the second tap.
        EXPECT_EQ(journal, (Journal{"c:began", "b:began", "a:began"}));
        journal.clear();
        test.apply(a, b, c);
        tapAt({1, 1});
        EXPECT_EQ(journal, test.after);
        journal.clear();
        // The scene is shared by all cases, and nodes left in it would answer the next one's
        // touches.
        scene->removeAllChildren();
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(dispatcher().getListenerCount(), 0u);
    }
}

// A handler may replace or clear itself while it runs, and still use what it captured.
TEST_F(EventsTest, HandlerMayReplaceOrClearItselfWhileRunning) {
    struct Case {
        const char* mode;
        Journal journal;
    };
    const Case cases[] = {
        {"replace", {"first", "first:done", "second"}},
        {"clear", {"first", "first:done"}},
        {"keep", {"first", "first:done", "first", "first:done"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        Node* node = addNode("n", 0);
        TouchListener* listener = listen("n", false, false);
        const std::string mode = test.mode;
        const std::string name = "first";
        // Setting onTouchBegan from inside replaces the function that is running. The captured
        // name is read again afterwards for the ":done" entry, so the captures have to stay alive
        // until the handler returns.
        listener->onTouchBegan = [this, listener, mode, name](Touch*, Event*) {
            journal.push_back(name);
            if (mode == "replace") {
                listener->onTouchBegan = [this](Touch*, Event*) {
                    journal.push_back("second");
                    return false;
                };
            } else if (mode == "clear") {
                listener->onTouchBegan = nullptr;
            }
            journal.push_back(name + ":done");
            return false;
        };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        tapAt({1, 1});
        // After a clear the second tap meets a listener with no handler, and it has to pass
        // without an entry. A replacement takes over from that tap on, not during the first.
        EXPECT_EQ(static_cast<bool>(listener->onTouchBegan), mode != "clear");
        tapAt({1, 1});
        EXPECT_EQ(journal, test.journal);
        journal.clear();
        node->removeFromParent();
        AutoreleasePool::getInstance().drain();
    }
}

// Removing listeners from the middle and then the one that took a removed one's place keeps
// the rest registered, and the touch they claimed still reaches them.
TEST_F(EventsTest, RemovingListenersKeepsTheOthersAndTheirClaims) {
    test::LogCapture log;
    std::vector<Node*> nodes;
    // Held here: removing a listener twice is only safe for a caller that keeps it alive.
    std::vector<RefPtr<TouchListener>> listeners;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "l" + std::to_string(i);
        nodes.push_back(addNode(name, 5 - i));  // l0 on top
        listeners.emplace_back(listen(name, true, false));
        dispatcher().addEventListenerWithSceneGraphPriority(listeners.back().get(), nodes.back());
    }
    touch(TouchPhase::Began, {1, 1});
    journal.clear();
    // Takes out the second and then the last. If the gap left by l1 is filled with the last entry,
    // l4 has moved by the time it is removed, and a remembered position would hit the wrong
    // listener.
    dispatcher().removeEventListener(listeners[1].get());
    dispatcher().removeEventListener(listeners[4].get());
    dispatcher().removeEventListener(listeners[1].get());  // a second removal changes nothing
    EXPECT_EQ(dispatcher().getListenerCount(), 3u);
    EXPECT_FALSE(dispatcher().hasActiveListenerFor(nodes[4]));
    EXPECT_TRUE(dispatcher().hasActiveListenerFor(nodes[3]));
    touch(TouchPhase::Ended, {1, 1});
    // The three that remain still own the touch they claimed before the removals; the two removed
    // ones get no end phase for it.
    EXPECT_EQ(journal, (Journal{"l0:ended", "l2:ended", "l3:ended"}));

    dispatcher().removeEventListener(listeners[0].get());
    journal.clear();
    tapAt({1, 1});
    EXPECT_EQ(journal, (Journal{"l2:began", "l3:began", "l2:ended", "l3:ended"}));
    EXPECT_FALSE(log.contains("assertion failed"));
}

// A node's own listeners are asked in the order they were added; taking out the first, a
// middle or the last one keeps the others in that order, and one added afterwards comes last.
TEST_F(EventsTest, ListenersOfOneNodeKeepTheirOrderThroughRemovals) {
    for (const int removed : {0, 1, 2}) {
        SCOPED_TRACE(removed);
        Node* node = addNode("n", 0);
        std::vector<RefPtr<TouchListener>> listeners;
        for (int i = 0; i < 3; ++i) {
            listeners.emplace_back(listen("l" + std::to_string(i), false, false));
            dispatcher().addEventListenerWithSceneGraphPriority(listeners.back().get(), node);
        }
        // With 1 removed, for example, the expected order is l0, l2, late: the gap closes without
        // reordering, and the new listener does not take the free place.
        dispatcher().removeEventListener(listeners[static_cast<std::size_t>(removed)].get());
        dispatcher().addEventListenerWithSceneGraphPriority(listen("late", false, false), node);
        journal.clear();
        touch(TouchPhase::Began, {1, 1});
        Journal expected;
        for (int i = 0; i < 3; ++i) {
            if (i != removed) {
                expected.push_back("l" + std::to_string(i) + ":began");
            }
        }
        expected.push_back("late:began");
        EXPECT_EQ(journal, expected);
        // Ends the touch so that the next round can begin one with the same id.
        touch(TouchPhase::Ended, {1, 1});

        node->removeFromParent();
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(dispatcher().getListenerCount(), 0u);
        // Looks at a neighbour that was still registered when the node went: 1, 2 or 0 for a
        // removal of 0, 1 or 2. The test's reference keeps the listener alive, so its link to the
        // dead node has to be cleared.
        EXPECT_EQ(listeners[static_cast<std::size_t>(removed + 1) % 3]->getSceneGraphNode(),
                  nullptr);
    }
}

// The scheduler and the dispatcher may go before the nodes they served: a node kept past them
// (outside the scene, so nothing cleaned it up) has no timers or listeners left, and takes new
// ones from the next manager.
TEST_F(EventsTest, NodeOutlivesTheManagerThatHeldItsTimersAndListeners) {
    const RefPtr<Node> node(Node::create());
    node->schedule([](float) {}, 0.1f, "tick");
    dispatcher().addEventListenerWithSceneGraphPriority(listen("old", true, false), node.get());
    SceneManager::destroyInstance();

    // Builds a new manager and scene and points the fixture at them; the old pointers ended with
    // the destroyed instance.
    SetUp();
    scene->addChild(node.get());
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_FALSE(dispatcher().hasActiveListenerFor(node.get()));
    int ticks = 0;
    // Uses the same key as the timer lost with the old manager, so a leftover entry in the node
    // would get in its way. An interval of 0 fires on every update, and two frames are enough to
    // see it.
    node->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    dispatcher().addEventListenerWithSceneGraphPriority(listen("new", true, false), node.get());
    EXPECT_EQ(manager->getScheduler()->getTimerCount(), 1u);
    frames(2);
    EXPECT_GT(ticks, 0);
    tapAt({1, 1});
    // An "old" entry here would mean that the listener from the first manager had come along with
    // the node.
    EXPECT_EQ(journal, (Journal{"new:began", "new:ended"}));

    node->removeFromParent();
    // Leaving the scene stops the timers at once, while the listener stays registered because the
    // test's reference keeps the node alive.
    EXPECT_EQ(manager->getScheduler()->getTimerCount(), 0u);
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);  // until the node itself goes
}

}  // namespace
}  // namespace ct
