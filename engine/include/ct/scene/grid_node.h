#pragma once

#include <functional>
#include <vector>

#include "ct/scene/node.h"

namespace ct {

// One vertex of a grid: its flat place in the grid node's space and how far it stands out of
// the screen (z, in points; positive is toward the viewer).
struct GridVertex {
    Vec2 position;
    float z = 0;
};

// A node whose subtree an effect can distort. While its grid is active the subtree is drawn into
// an offscreen picture of the grid area, which is drawn as a mesh whose vertices the effect
// moves; the z of each vertex is seen through a perspective camera at the window centre.
class GridNode : public Node {
  public:
    static GridNode* create();
    static GridNode* create(const Rect& area);
    bool init() override;
    bool init(const Rect& area);

    // The area the grid covers, in this node's space: the given one, else the content box, else
    // the visible window.
    [[nodiscard]] Rect getGridArea() const;
    void setGridArea(const Rect& area) { _area = area; }

    // A flat grid of cols x rows cells (each at least 1); turns the grid on.
    void setGrid(int cols, int rows);
    [[nodiscard]] int getGridColumns() const { return _cols; }
    [[nodiscard]] int getGridRows() const { return _rows; }
    void setGridActive(bool active) { _active = active && _cols > 0; }
    [[nodiscard]] bool isGridActive() const { return _active; }
    // Vertices row by row from the bottom left, (cols + 1) * (rows + 1) of them.
    [[nodiscard]] std::vector<GridVertex>& getVertices();
    [[nodiscard]] const std::vector<GridVertex>& getVertices() const;
    // Every vertex's z from its flat place, worked out only when the vertices are next read or
    // drawn: an effect that sets it each frame costs nothing in the frames nobody draws.
    using Depths = std::function<float(const Vec2& position)>;
    void setDepths(Depths depths);
    // Where each vertex appears on screen, in world points.
    [[nodiscard]] std::vector<Vec2> getProjectedVertices(const AffineTransform& nodeToWorld) const;

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  private:
    Rect _area;
    int _cols = 0;
    int _rows = 0;
    bool _active = false;
    void applyDepths() const;
    mutable std::vector<GridVertex> _vertices;
    mutable Depths _depths;
};

}  // namespace ct
