/*
 * Draws a node's subtree through a deformable mesh. setGrid lays a flat lattice of vertices over
 * an area, a depth function or edits through getVertices displace them, and visit brackets the
 * ordinary drawing between beginGrid and endGrid, handing over the projected vertices. Depths wait
 * until the vertices are next read. setGrid drops a pending depth function, so setDepths has to
 * follow it.
 */
#include "ct/scene/grid_node.h"

#include <algorithm>

#include "ct/platform/scene_manager.h"
#include "ct/scene/renderer.h"

namespace ct {

GridNode* GridNode::create() {
    return createAutoreleased<GridNode>();
}

GridNode* GridNode::create(const Rect& area) {
    return createAutoreleased<GridNode>(area);
}

bool GridNode::init() {
    return Node::init();
}

bool GridNode::init(const Rect& area) {
    if (!init()) {
        return false;
    }
    _area = area;
    return true;
}

Rect GridNode::getGridArea() const {
    // Both sides must be positive for an area to count; otherwise the content size is tried, then
    // the window size.
    if (_area.size.width > 0 && _area.size.height > 0) {
        return _area;
    }
    const Size& size = getContentSize();
    if (size.width > 0 && size.height > 0) {
        return {0, 0, size.width, size.height};
    }
    return {Vec2(), SceneManager::getInstance()->getVisibleSize()};
}

std::vector<GridVertex>& GridNode::getVertices() {
    applyDepths();
    return _vertices;
}

const std::vector<GridVertex>& GridNode::getVertices() const {
    applyDepths();
    return _vertices;
}

void GridNode::setDepths(Depths depths) {
    _depths = std::move(depths);
}

void GridNode::applyDepths() const {
    if (_depths) {
        for (GridVertex& vertex : _vertices) {
            vertex.z = _depths(vertex.position);
        }
        // Cleared so that the function runs once and later edits made through getVertices are not
        // overwritten.
        _depths = nullptr;
    }
}

void GridNode::setGrid(int cols, int rows) {
    _depths = nullptr;
    // At least one cell each way, since the positions below divide by both counts.
    _cols = std::max(1, cols);
    _rows = std::max(1, rows);
    const Rect area = getGridArea();
    _vertices.clear();
    _vertices.reserve(static_cast<std::size_t>((_cols + 1) * (_rows + 1)));
    // Row by row from the origin: vertex (i, j) sits at j * (_cols + 1) + i, which the border
    // tests in getProjectedVertices rely on.
    for (int j = 0; j <= _rows; ++j) {
        for (int i = 0; i <= _cols; ++i) {
            _vertices.push_back({{area.origin.x + area.size.width * static_cast<float>(i) / _cols,
                                  area.origin.y + area.size.height * static_cast<float>(j) / _rows},
                                 0});
        }
    }
    _active = true;
}

std::vector<Vec2> GridNode::getProjectedVertices(const AffineTransform& nodeToWorld) const {
    // A camera looking at the window centre from the distance that shows the window height at a
    // 60-degree field of view: z = eye distance would be at the camera itself.
    const Size window = SceneManager::getInstance()->getVisibleSize();
    const Vec2 centre(window.width / 2, window.height / 2);
    const float eye = window.height / 1.1566f;
    applyDepths();
    std::vector<Vec2> projected;
    projected.reserve(_vertices.size());
    const auto columns = static_cast<std::size_t>(_cols + 1);
    // For 4 by 3 cells: 5 columns, 20 vertices, and the last row starts at 15.
    const std::size_t lastRow = _vertices.size() - columns;
    for (std::size_t index = 0; index < _vertices.size(); ++index) {
        const GridVertex& vertex = _vertices[index];
        const Vec2 world = nodeToWorld.apply(vertex.position);
        // Kept short of the eye, where the divisor below would reach zero; at this cap the scale
        // is 10.
        const float z = std::min(vertex.z, eye * 0.9f);
        // Depth 0 leaves a point in place, eye / 2 doubles its distance from the centre, and a
        // negative depth draws it inwards.
        Vec2 at = centre + (world - centre) * (eye / (eye - z));
        // The border may bulge out but never draws in: the picture keeps covering its whole
        // area, so no background shows at its edges (an upright grid's, as the game's are).
        const std::size_t column = index % columns;
        if (column == 0) {
            at.x = std::min(at.x, world.x);
        } else if (column == columns - 1) {
            at.x = std::max(at.x, world.x);
        }
        if (index < columns) {
            at.y = std::min(at.y, world.y);
        } else if (index >= lastRow) {
            at.y = std::max(at.y, world.y);
        }
        projected.push_back(at);
    }
    return projected;
}

void GridNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!_active || !isVisible()) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    const AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    const Rect worldArea = toWorld.applyToRect(getGridArea());
    renderer.beginGrid(worldArea);
    // Takes the parent's transform, not toWorld, because Node::visit applies this node's own.
    Node::visit(renderer, parentToWorld);
    renderer.endGrid(worldArea, _cols, _rows, getProjectedVertices(toWorld));
}

}  // namespace ct
