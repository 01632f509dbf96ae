/*
 * Exercises the node tree of the engine: drawing order among siblings, transforms, opacity and
 * colour cascades, entering and leaving the running scene, components, and the lifetime of what is
 * removed in the middle of an update. The tests build small trees under the fixture's scene, then
 * either visit the scene and compare the names the probes logged, or read the nodes back directly.
 * The tests of child order and of long child lists compare the engine with a second answer, a
 * simple sorted model or the same tree with a shorter list, instead of fixed results. Where
 * objects are to die, counters in their destructors tell when, because the objects cannot be asked
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_fixture.h"

namespace ct {
namespace {

using test::EngineTest;
using test::LogCapture;
using test::ProbeNode;

class NodeTest : public EngineTest {};

// A visit needs a renderer to hand down, but these tests read the order from the probes' logs, so
// nothing is overridden here.
class NullRenderer : public Renderer {};

TEST_F(NodeTest, SiblingsDrawByZOrderThenByArrival) {
    // Added in an order that matches neither the names nor the z-orders drawn: b and e share -1, a
    // and c share 0, and each pair must keep the order in which it was added.
    struct Child {
        const char* name;
        int z;
    };
    const Child children[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 2}, {"e", -1}, {"f", 1}};
    std::vector<std::string> drawn;
    for (const Child& c : children) {
        auto* node = ProbeNode::create();
        node->setName(c.name);
        node->drawLog = &drawn;
        scene->addChild(node, c.z);
    }
    NullRenderer renderer;
    scene->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"b", "e", "a", "c", "f", "d"}));

    // A node given a z-order again arrives anew: it goes behind its new equals.
    scene->getChildByName("a")->setLocalZOrder(1);
    // The probes append, so the first walk's names must go before the second. Node a went from 0
    // to 1, where f already was, and so comes after f and still before d at 2.
    drawn.clear();
    scene->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"b", "e", "c", "f", "a", "d"}));
}

// Moves, removals and arrivals mixed, with and without a look at the list in between (a
// look restores the order and closes holes; without one the next change meets a list that is
// unsorted or has holes): the children always come out as a plain stable sort would give them.
// Small fields with few z-orders, and large ones whose children move far or by a step or two
// (as walking characters do), which the search for a child's old and new place meets
// differently.
TEST_F(NodeTest, ChildrenStayInDrawingOrderThroughMovesRemovalsAndArrivals) {
    // Each case starts from an emptied scene and the same seed, so a failing step comes up again
    // at the same place on the next run.
    struct Case {
        int children;
        int zOrders;
        int maxStep;  // how far a move goes from the child's z-order; 0 for anywhere
        int steps;
    };
    const Case cases[] = {{30, 5, 0, 400}, {300, 200, 0, 300}, {300, 100, 2, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        SCOPED_TRACE(c.maxStep);
        scene->removeAllChildren();
        // What the test believes of one child. The arrival number breaks ties between equal
        // z-orders, so z and arrival together fix one single order.
        struct Entry {
            std::string name;
            int z;
            int arrival;
        };
        std::vector<Entry> model;
        // Counts additions and real moves alike, while `named` counts additions only: a moved
        // child gets a new arrival number but keeps its name.
        int arrivals = 0;
        int named = 0;
        unsigned seed = 11;
        // A small generator of its own, so that the sequence is the same on every platform.
        // Unsigned arithmetic wraps by definition, and the shift drops the lowest bits, which
        // repeat after few steps in a generator of this kind. The result is 0 to n - 1, so n must
        // not be 0.
        const auto next = [&](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        // Centred on zero, so that negative z-orders occur too: with 5 z-orders the values run
        // from -2 to 2, with 200 from -100 to 99.
        const auto randomZ = [&] {
            return static_cast<int>(next(static_cast<unsigned>(c.zOrders))) - c.zOrders / 2;
        };
        const auto add = [&](int z) {
            auto* node = Node::create();
            // Names are unique within a case, because the steps below remove and move children by
            // looking their names up.
            node->setName("n" + std::to_string(named++));
            scene->addChild(node, z);
            model.push_back({node->getName(), z, arrivals++});
        };
        // Sorts a copy. The model itself stays in its own order, which is free to differ from the
        // drawing order since its entries are matched to children by name.
        const auto expected = [&] {
            std::vector<Entry> sorted = model;
            std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
                return a.z != b.z ? a.z < b.z : a.arrival < b.arrival;
            });
            std::vector<std::string> names;
            for (const Entry& e : sorted) {
                names.push_back(e.name);
            }
            return names;
        };
        // Calling this is the look that the comment above the test speaks of, so it must not be
        // called at every step.
        const auto actual = [&] {
            std::vector<std::string> names;
            for (Node* child : scene->getChildren()) {
                names.push_back(child->getName());
            }
            return names;
        };
        for (int i = 0; i < c.children; ++i) {
            add(c.children <= c.zOrders ? (i * 7) % c.zOrders : randomZ());
        }
        for (int step = 0; step < c.steps; ++step) {
            SCOPED_TRACE(step);
            // Of four equally likely values, 0 adds, 1 removes, and 2 and 3 move, so about half
            // the steps are moves. Below five children a step adds whatever was drawn, which keeps
            // the model from running empty and next() from being asked for a number below 0.
            const unsigned op = next(4);
            if (op == 0 || model.size() < 5) {
                add(randomZ());
            } else if (op == 1) {
                const std::size_t k = next(static_cast<unsigned>(model.size()));
                scene->removeChildByName(model[k].name);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                Entry& e = model[next(static_cast<unsigned>(model.size()))];
                // With maxStep 2, next(5) gives 0 to 4 and the move is -2 to 2. It can be 0, so a
                // child is sometimes given the z-order it already has.
                const int z =
                    c.maxStep == 0
                        ? randomZ()
                        : e.z + static_cast<int>(next(static_cast<unsigned>(2 * c.maxStep + 1))) -
                              c.maxStep;
                // Setting the z-order a child already has is no new arrival: it keeps its place
                // among its equals. The call below is made all the same, so that the engine is
                // held to this.
                if (z != e.z) {
                    e.z = z;
                    e.arrival = arrivals++;
                }
                scene->getChildByName(e.name)->setLocalZOrder(z);
            }
            ASSERT_EQ(scene->getChildrenCount(), model.size());
            // Comparing in only about a third of the steps lets several changes pile up on a list
            // nobody has looked at.
            if (next(3) == 0) {
                ASSERT_EQ(actual(), expected());
            }
        }
        EXPECT_EQ(actual(), expected());
    }
}

// Siblings a moving child passes shift by one place; each must still be found where it now is,
// whichever way the child moved and however far.
TEST_F(NodeTest, SiblingsPassedByAMoveCanStillBeRemoved) {
    // Child i starts at z-order i, so the cases are a short move back, a short move to the front,
    // a long move back and a move from the very end to the front.
    struct Case {
        int mover;
        int z;
    };
    const Case cases[] = {{0, 3}, {5, -1}, {0, 30}, {39, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        scene->removeAllChildren();
        std::vector<Node*> nodes;
        for (int i = 0; i < 40; ++i) {
            nodes.push_back(Node::create());
            scene->addChild(nodes.back(), i);
        }
        nodes[c.mover]->setLocalZOrder(c.z);
        // The mover is the newest arrival: after every sibling of its new z-order.
        std::vector<Node*> expected = nodes;
        // The mover is taken out first so that the search sees only its siblings. For mover 0 and
        // z 3, the first sibling above 3 is node 4, and the mover goes in before it: 1, 2, 3, 0, 4
        // and so on.
        expected.erase(expected.begin() + c.mover);
        expected.insert(std::find_if(expected.begin(), expected.end(),
                                     [&](Node* n) { return n->getLocalZOrder() > c.z; }),
                        nodes[c.mover]);
        // Remove every other child, the mover kept: each removal must find its child.
        for (int i = 0; i < 40; i += 2) {
            if (i != c.mover) {
                nodes[i]->removeFromParent();
                EXPECT_EQ(nodes[i]->getParent(), nullptr);
                expected.erase(std::find(expected.begin(), expected.end(), nodes[i]));
            }
        }
        EXPECT_EQ(scene->getChildren(), expected);
    }
}

// A child whose exit removes a sibling: both go, once each, and the rest stay in order.
TEST_F(NodeTest, RemovalInsideAnExitHandlerKeepsTheSiblingsInStep) {
    class Remover : public Node {
      public:
        // Set only after all the children have been added; while it is null, the exit removes
        // nothing else.
        Node* sibling = nullptr;
        void onExit() override {
            Node::onExit();
            if (sibling) {
                sibling->removeFromParent();
            }
        }
    };
    std::vector<Node*> nodes;
    for (int i = 0; i < 6; ++i) {
        // Only index 1 is a Remover, and the static_cast below relies on that.
        Node* node = i == 1 ? createAutoreleased<Remover>() : Node::create();
        node->setName(std::string(1, static_cast<char>('a' + i)));
        // Even letters get 0 and odd ones 1, so the list begins as a, c, e, b, d, f.
        scene->addChild(node, i % 2);
        nodes.push_back(node);
    }
    static_cast<Remover*>(nodes[1])->sibling = nodes[4];
    nodes[0]->setLocalZOrder(3);  // moved in place; the indexes behind it shift
    // The list is now c, e, b, d, f, a. Leaving, b removes e, which stands before it, so b's own
    // index drops from 2 to 1 while its removal is under way. An index noted earlier and used
    // afterwards would hit d instead.
    nodes[1]->removeFromParent();
    std::vector<std::string> names;
    for (Node* child : scene->getChildren()) {
        names.push_back(child->getName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "d", "f", "a"}));
    EXPECT_EQ(nodes[4]->getParent(), nullptr);
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The parent draws between its children: those below zero first, then itself, then the rest. The
// front child is added first, so arrival order alone would give a different result.
TEST_F(NodeTest, ChildrenWithNegativeZDrawBehindTheirParent) {
    std::vector<std::string> drawn;
    auto* parent = ProbeNode::create();
    parent->setName("parent");
    parent->drawLog = &drawn;
    for (auto [name, z] : {std::pair{"front", 1}, std::pair{"back", -1}}) {
        auto* child = ProbeNode::create();
        child->setName(name);
        child->drawLog = &drawn;
        parent->addChild(child, z);
    }
    scene->addChild(parent);
    NullRenderer renderer;
    scene->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(drawn, (std::vector<std::string>{"back", "parent", "front"}));
}

// A list long enough to be walked with what the walk before noted of each child draws just
// what the same children draw in a short list: invisible siblings at its end only make it long.
// Each case changes the children between frames or during a walk, so that the notes of the
// frame before meet moved, removed, added and hidden children and children whose own children
// changed.
TEST_F(NodeTest, ALongChildListDrawsWhatAShortOneDraws) {
    class Drawing : public ProbeNode {
      public:
        static Drawing* create(const std::string& name, std::vector<std::string>* log) {
            auto* node = createAutoreleased<Drawing>();
            node->setName(name);
            node->drawLog = log;
            return node;
        }
        void draw(Renderer& renderer, const AffineTransform& toWorld) override {
            ProbeNode::draw(renderer, toWorld);
            // The hook is taken out before it runs, so it runs once. That matters when a hook
            // visits the list again: this node is then drawn a second time, and a hook still in
            // place would call itself without end.
            if (auto hook = std::exchange(onDraw, nullptr)) {
                hook();
            }
        }
        std::function<void()> onDraw;
    };
    using Children = std::vector<Drawing*>;
    struct Case {
        const char* name;
        // Before the second frame and before the third.
        std::function<void(Node& list, Children& c, std::vector<std::string>* log, int frame)>
            change;
    };
    const Case cases[] = {
        {"still", [](Node&, Children&, std::vector<std::string>*, int) {}},
        {"moved", [](Node&, Children& c, std::vector<std::string>*,
                     int frame) { c[frame == 1 ? 3 : 7]->setLocalZOrder(frame == 1 ? 5 : -1); }},
        {"removed", [](Node&, Children& c, std::vector<std::string>*,
                       int frame) { c[frame == 1 ? 2 : 9]->removeFromParent(); }},
        {"hidden, then shown", [](Node&, Children& c, std::vector<std::string>*,
                                  int frame) { c[5]->setVisible(frame != 1); }},
        {"siblings removed while drawing",
         [](Node&, Children& c, std::vector<std::string>*, int frame) {
             // Child 6 has z-order 1. By then child 0, at -1, has been drawn and child 10, next
             // after 6 among its equals, has not, so one removal falls behind the walk and one
             // just ahead of it.
             if (frame == 1) {
                 c[6]->onDraw = [&c] {
                     c[0]->removeFromParent();
                     c[10]->removeFromParent();
                 };
             }
         }},
        {"a sibling added while drawing",
         [](Node& list, Children& c, std::vector<std::string>* log, int frame) {
             // The new child has a higher z-order than child 5, which is being drawn, so it lands
             // in the part not yet walked. Whether it shows in this frame is left open; the long
             // and short lists must only agree.
             if (frame == 1) {
                 c[5]->onDraw = [&list, log] { list.addChild(Drawing::create("new", log), 2); };
             }
         }},
        {"the list walked again from a child's draw, longer",
         [](Node& list, Children& c, std::vector<std::string>* log, int frame) {
             if (frame == 1) {
                 // The inner visit goes through the same list while the outer one is still in it,
                 // and forty more children have just been added. Whatever the outer walk keeps
                 // must survive both.
                 c[6]->onDraw = [&list, log] {
                     for (int i = 0; i < 40; ++i) {
                         list.addChild(Drawing::create("late", log), 3);
                     }
                     NullRenderer again;
                     list.visit(again, AffineTransform::identity());
                 };
             }
         }},
        {"children's own children changed",
         [](Node&, Children& c, std::vector<std::string>* log, int frame) {
             if (frame == 1) {
                 // Child 1 had one child and now gets two, added in the reverse of their drawing
                 // order: 1.y at -1 draws before child 1, and 1.x at 1 after it. In the next frame
                 // child 2 loses both of its children.
                 c[1]->removeAllChildren();
                 c[1]->addChild(Drawing::create("1.x", log), 1);
                 c[1]->addChild(Drawing::create("1.y", log), -1);
             } else {
                 c[2]->removeAllChildren();
             }
         }},
    };
    NullRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twelve children, some behind the list's owner, every third with one child of its own
        // and the next with two; then `padding` hidden ones.
        const auto frames = [&](int padding) {
            // Within this test the name hides the fixture's frames(). Nodes of an earlier call
            // still point to that call's log, which is gone, so they must leave the scene before
            // anything is visited.
            scene->removeAllChildren();
            std::vector<std::string> drawn;
            auto* list = Drawing::create("list", &drawn);
            scene->addChild(list);
            Children children;
            for (int i = 0; i < 12; ++i) {
                const std::string name = std::to_string(i);
                children.push_back(Drawing::create(name, &drawn));
                // Gives -1, 0, 1, 2 over and over: children 0, 4 and 8 draw before the list's
                // owner and the other nine after it, with three children to each z-order.
                list->addChild(children.back(), (i * 5) % 4 - 1);
                for (int k = 0; k < i % 3; ++k) {
                    children.back()->addChild(
                        Drawing::create(name + "." + std::to_string(k), &drawn), k == 0 ? -1 : 1);
                }
            }
            for (int i = 0; i < padding; ++i) {
                auto* hidden = Drawing::create("hidden", &drawn);
                // If a hidden child were drawn, its name would enter the log and the comparison
                // with the short list would fail. At z-order 100 they stay behind every child that
                // the cases add or move.
                hidden->setVisible(false);
                list->addChild(hidden, 100);
            }
            for (int frame = 0; frame < 3; ++frame) {
                if (frame > 0) {
                    c.change(*list, children, &drawn, frame);
                }
                // Marks where a frame begins, so a name drawn in the wrong frame shows up as a
                // difference.
                drawn.push_back("-");
                scene->visit(renderer, AffineTransform::identity());
            }
            return drawn;
        };
        const std::vector<std::string> shortList = frames(0);
        // Guards against two logs that agree because little was drawn. An unchanged frame logs 26
        // entries: the mark, the owner, twelve children and their twelve children, or 78 in three
        // frames. The cases that remove or hide children stay above 60 as well.
        ASSERT_GE(shortList.size(), 3u * 20u);
        EXPECT_EQ(frames(64), shortList);
    }
}

// The button is a grandchild of the scene: its own parent finds it and the scene does not. A name
// nobody has gives null.
TEST_F(NodeTest, GetChildByNameLooksAtDirectChildrenOnly) {
    auto* panel = Node::create();
    panel->setName("Panel");
    auto* button = Node::create();
    button->setName("Button");
    panel->addChild(button);
    scene->addChild(panel);

    EXPECT_EQ(scene->getChildByName("Panel"), panel);
    EXPECT_EQ(scene->getChildByName("Button"), nullptr);
    EXPECT_EQ(panel->getChildByName("Button"), button);
    EXPECT_EQ(panel->getChildByName("Missing"), nullptr);
}

// The position places the anchor, and scale and rotation turn about it. The right edge (40, 10) is
// 20 to the right of the anchor; turned clockwise that is 20 down, (10, -10) in the parent, and
// scaled by 2 and moved by (100, 200) it is (120, 180).
TEST_F(NodeTest, SpaceConversionFollowsAnchorScaleRotationAndParents) {
    auto* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    auto* child = Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);
    scene->addChild(parent);

    // The child's anchor (its centre) sits at (10, 10) of the parent: (120, 220) in the world.
    const Vec2 centre = child->convertToWorldSpace({20, 10});
    EXPECT_NEAR(centre.x, 120, 1e-4);
    EXPECT_NEAR(centre.y, 220, 1e-4);
    // Turned clockwise, the child's right edge points down.
    const Vec2 right = child->convertToWorldSpace({40, 10});
    EXPECT_NEAR(right.x, 120, 1e-4);
    EXPECT_NEAR(right.y, 180, 1e-4);
    const Vec2 back = child->convertToNodeSpace({120, 180});
    EXPECT_NEAR(back.x, 40, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);

    // The box is in the parent's space, so the parent's scale of 2 does not enter. The quarter
    // turn swaps 40 by 20 into 20 by 40 around (10, 10), which puts the lower left corner at (0,
    // -10).
    const Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 0, 1e-4);
    EXPECT_NEAR(box.origin.y, -10, 1e-4);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 40, 1e-4);
}

// The anchor is 40 from the left edge and stays at x = 300. Mirrored, the left edge lies 40 to its
// right, at 340. The box still has a positive width and starts at its smaller x, 260.
TEST_F(NodeTest, NegativeScaleXMirrorsAboutTheAnchor) {
    auto* node = Node::create();
    node->setContentSize({80, 120});
    node->setAnchorPoint({0.5f, 0});
    node->setPosition(300, 100);
    node->setScaleX(-1);
    scene->addChild(node);
    const Vec2 left = node->convertToWorldSpace({0, 0});
    EXPECT_NEAR(left.x, 340, 1e-4);
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 260, 1e-4);
    EXPECT_NEAR(box.size.width, 80, 1e-4);
}

TEST_F(NodeTest, EachTransformInputChangedAfterAReadMovesTheNode) {
    // The transform is kept between changes; setting an input to the value it has keeps it.
    const struct {
        const char* input;
        std::function<void(Node&)> change;
    } cases[] = {
        {"position", [](Node& n) { n.setPosition(11, 10); }},
        {"anchor",
         [](Node& n) {
             n.setAnchorPoint({0.25f, 0});
         }},
        {"content size",
         [](Node& n) {
             n.setContentSize({60, 20});
         }},
        {"scale", [](Node& n) { n.setScale(2); }},
        {"scale x", [](Node& n) { n.setScaleX(-1); }},
        {"scale y", [](Node& n) { n.setScaleY(3); }},
        {"rotation", [](Node& n) { n.setRotation(90); }},
        {"ignoring the anchor", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // A fresh node for each case, without a parent, so that one change is judged alone and the
        // world position depends on this node's inputs only.
        auto* node = Node::create();
        node->setContentSize({40, 20});
        node->setAnchorPoint({0.5f, 0});
        node->setPosition(10, 10);
        // This read makes the node work its transform out, so the change below meets one already
        // kept. The point is (-10, 11) in the world. Its y is 1 and not 0 because a point level
        // with the anchor would not move when only scale y changes.
        const Vec2 before = node->convertToWorldSpace({0, 1});
        node->setPosition(10, 10);
        node->setContentSize({40, 20});
        EXPECT_EQ(node->convertToWorldSpace({0, 1}), before);
        c.change(*node);
        EXPECT_NE(node->convertToWorldSpace({0, 1}), before);
    }
}

// What is displayed is the node's own value times the parent's displayed one, over 255, and only
// if the parent cascades: 128 * 128 / 255 is 64 after rounding down. Each level decides for its
// own children, so the grandchild stays at 255 until its direct parent cascades too.
TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    auto* parent = Node::create();
    auto* child = Node::create();
    auto* grandchild = Node::create();
    child->addChild(grandchild);
    parent->addChild(child);
    child->setOpacity(128);

    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "no cascade by default";

    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "the child does not cascade";
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 128, 0});
    child->setColor({128, 255, 255});
    // Worked out for each channel: 128 * 255 / 255, 255 * 128 / 255 and 255 * 0 / 255.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 128, 0}));

    // A child added later inherits at once.
    auto* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getDisplayedColor(), (Color3B{255, 128, 0}));
}

// A child under a parent outside the scene is not running. It enters when the parent is added to
// the running scene and exits when the parent is removed, although its own parent never changes.
TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    auto* parent = ProbeNode::create();
    auto* child = ProbeNode::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());

    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->enters, 1);

    // Holds the parent, and through it the child, so both can still be read after the scene has
    // let go.
    RefPtr<ProbeNode> keep(parent);
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->exits, 1);
}

class CountingComponent : public Component {
  public:
    static CountingComponent* create(const std::string& name) {
        auto* c = createAutoreleased<CountingComponent>();
        c->setName(name);
        return c;
    }
    void update(float) override { ++updates; }
    int updates = 0;
};

TEST_F(NodeTest, ComponentsAreFoundByNameAndSteppedByTheNodesUpdate) {
    auto* node = ProbeNode::create();
    // Held by the test as well, because its count is read after the node has removed it. The
    // status component stays with the node throughout and needs no such hold.
    RefPtr<CountingComponent> move = CountingComponent::create("Move");
    auto* status = CountingComponent::create("Status");
    EXPECT_TRUE(node->addComponent(move));
    EXPECT_TRUE(node->addComponent(status));
    {
        LogCapture log;
        // Names are unique within a node: a second Move is refused and logged, and the first one
        // stays, as the lookup below confirms.
        EXPECT_FALSE(node->addComponent(CountingComponent::create("Move")));
        EXPECT_TRUE(log.contains("'Move' already exists"));
    }
    EXPECT_EQ(node->getComponent("Move"), move);
    EXPECT_EQ(move->getOwner(), node);
    EXPECT_EQ(node->getComponent("Render"), nullptr);

    scene->addChild(node);
    node->scheduleUpdate();
    frames(3);
    EXPECT_EQ(move->updates, 3);

    // Disabled but still attached, status stays at 3 in the next two frames, while move stays at 3
    // because it is gone.
    status->setEnabled(false);
    EXPECT_TRUE(node->removeComponent("Move"));
    frames(2);
    EXPECT_EQ(move->updates, 3);
    EXPECT_EQ(status->updates, 3);
    EXPECT_EQ(node->getComponent("Move"), nullptr);
}

TEST_F(NodeTest, AComponentRemovingItselfInItsUpdateIsLetGoOnceTheWalkEnds) {
    // Static because a local class cannot use the function's ordinary variables, and set to 0
    // again because a static keeps its value when the test is repeated in one process.
    static int destroyed = 0;
    destroyed = 0;
    class Leaving : public CountingComponent {
      public:
        ~Leaving() override { ++destroyed; }
        void update(float dt) override {
            CountingComponent::update(dt);
            getOwner()->removeComponent(getName());
        }
    };
    auto* node = ProbeNode::create();
    auto* leaving = createAutoreleased<Leaving>();
    leaving->setName("Leaving");
    auto* staying = CountingComponent::create("Staying");
    node->addComponent(leaving);
    // Added after the leaving one, so it is next in the walk when that one goes. Three updates in
    // three frames show that the removal does not make the walk skip it.
    node->addComponent(staying);
    scene->addChild(node);
    node->scheduleUpdate();
    frames(3);
    EXPECT_EQ(destroyed, 1);  // the node held the last reference
    EXPECT_EQ(node->getComponent("Leaving"), nullptr);
    EXPECT_EQ(staying->updates, 3);
}

TEST_F(NodeTest, NodeRemovingItselfInItsUpdateStaysValidUntilTheFrameEnds) {
    static int destroyed = 0;
    destroyed = 0;
    class SelfRemoving : public ProbeNode {
      public:
        ~SelfRemoving() override { ++destroyed; }
    };
    auto* node = createAutoreleased<SelfRemoving>();
    bool usedAfterRemoval = false;
    node->onUpdate = [&](ProbeNode& self) {
        self.removeFromParent();
        // Still whole: the parent's reference was handed to the pool.
        usedAfterRemoval = self.getParent() == nullptr && destroyed == 0;
        // Writes to the node after its removal, as an update that goes on after leaving the tree
        // would.
        self.setPosition(1, 2);
    };
    scene->addChild(node);
    node->scheduleUpdate();
    // Drops the reference from creation. Without this the pool would hold the node too, and its
    // survival of the removal would prove nothing.
    AutoreleasePool::getInstance().drain();  // only the scene holds it now

    // The node is destroyed in this call, so the raw pointer must not be used below; only the
    // flag, the counter and the scheduler are read. The scheduler must have dropped the node's
    // update as well.
    frames(1);
    EXPECT_TRUE(usedAfterRemoval);
    EXPECT_EQ(destroyed, 1) << "gone once the frame's pool was drained";
    EXPECT_EQ(manager->getScheduler()->getUpdateCount(), 0u);
}

TEST_F(NodeTest, FailedAssertionLogsWhereAndGoesOn) {
    LogCapture log;
    int reached = 0;
    CT_ASSERT(1 + 1 == 3, "arithmetic");
    // Reached only if the failed assertion neither ends the program nor returns from the function.
    ++reached;
    EXPECT_EQ(reached, 1);
    // Stops the test if there is no line, since the next statement takes the first one.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].text;
    EXPECT_NE(line.find("1 + 1 == 3"), std::string::npos);
    EXPECT_NE(line.find("arithmetic"), std::string::npos);
    EXPECT_NE(line.find("test_node.cpp"), std::string::npos);
    // The function's name belongs in the message too, and gtest puts the body of each test in a
    // method called TestBody.
    EXPECT_NE(line.find("TestBody"), std::string::npos);
    EXPECT_NE(line.find("line "), std::string::npos);
}

}  // namespace
}  // namespace ct
