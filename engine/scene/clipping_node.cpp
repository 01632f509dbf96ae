/*
 * Draws a node's subtree inside the outline of a stencil node, or outside it when inverted. The
 * stencil is not in the child list, so this node passes enter, exit and cleanup on to it by hand.
 * Drawing and showsWorldPoint both take the outline from getStencilOutline in world coordinates,
 * so they work from the same polygon. Without a stencil, visit falls back to plain node drawing
 * and every point counts as shown.
 */
#include "ct/scene/clipping_node.h"

#include "ct/scene/renderer.h"
#include "ct/scene/shape_node.h"

namespace ct {

// Counts the edges crossed by a ray going right from the point; an odd count means inside.
// Starting j at the last vertex includes the closing edge.
bool polygonContainsPoint(const std::vector<Vec2>& polygon, const Vec2& point) {
    if (polygon.size() < 3) {
        return false;
    }
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2& a = polygon[i];
        const Vec2& b = polygon[j];
        // On an edge: inside, as for rectangles.
        const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        // A zero cross product only puts the point on the edge's endless line; the range checks
        // limit it to the edge itself.
        if (cross == 0 && point.x >= std::min(a.x, b.x) && point.x <= std::max(a.x, b.x) &&
            point.y >= std::min(a.y, b.y) && point.y <= std::max(a.y, b.y)) {
            return true;
        }
        // The edge's ends lie on different sides of the point's height, so the division by b.y -
        // a.y cannot be by zero.
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

ClippingNode* ClippingNode::create() {
    return createAutoreleased<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    return createAutoreleased<ClippingNode>(stencil);
}

bool ClippingNode::init() {
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) {
        return false;
    }
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (_stencil && _stencil->isRunning()) {
        _stencil->onExit();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil.get()) {
        return;
    }
    if (_stencil && _stencil->isRunning()) {
        _stencil->onExit();
    }
    _stencil = stencil;
    if (_stencil && isRunning()) {
        _stencil->onEnter();
    }
}

std::vector<Vec2> ClippingNode::getStencilOutline(const AffineTransform& nodeToWorld) const {
    std::vector<Vec2> outline;
    if (!_stencil) {
        return outline;
    }
    const AffineTransform toWorld = nodeToWorld.concat(_stencil->getNodeToParentTransform());
    // Only the first shape of a ShapeNode clips; any other node clips with its content rectangle.
    if (auto* shape = dynamic_cast<const ShapeNode*>(_stencil.get())) {
        if (!shape->getShapes().empty()) {
            outline = shape->getShapes().front().points;
        }
    } else {
        const Size& size = _stencil->getContentSize();
        outline = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    }
    for (Vec2& point : outline) {
        point = toWorld.apply(point);
    }
    return outline;
}

bool ClippingNode::showsWorldPoint(const Vec2& worldPoint) const {
    if (!_stencil) {
        return true;
    }
    const bool inside =
        polygonContainsPoint(getStencilOutline(getNodeToWorldTransform()), worldPoint);
    return inside != _inverted;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // Node::onEnter has already marked this node running, so a setStencil call from a handler in
    // there may have entered the stencil.
    if (_stencil && !_stencil->isRunning()) {
        _stencil->onEnter();
    }
}

void ClippingNode::onExit() {
    if (_stencil && _stencil->isRunning()) {
        _stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (_stencil) {
        _stencil->cleanup();
    }
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) {
        return;
    }
    if (!_stencil) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    const AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    const std::vector<Vec2> outline = getStencilOutline(toWorld);
    if (outline.size() < 3) {
        // An empty stencil hides everything, or, inverted, nothing.
        if (_inverted) {
            Node::visit(renderer, parentToWorld);
        }
        return;
    }
    renderer.pushClip(outline, _inverted);
    // Node::visit applies this node's own transform, so it gets parentToWorld; passing toWorld
    // would apply it twice.
    Node::visit(renderer, parentToWorld);
    renderer.popClip();
}

}  // namespace ct
