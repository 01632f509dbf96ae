#pragma once

#include <vector>

#include "ct/scene/node.h"

namespace ct {

// A node holding filled shapes in its own space: solid circles (as polygons of `segments`
// corners) and polygons with a border. Also serves as a clipping stencil.
class ShapeNode : public Node {
  public:
    struct Shape {
        std::vector<Vec2> points;
        Color4F fill;
        float borderWidth = 0;
        Color4F border;
    };

    static ShapeNode* create();

    // `angle` (radians) is where the first corner lies; fewer than 3 segments give 3.
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                         const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                         float scaleX, float scaleY, const Color4F& color);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void clear() { _shapes.clear(); }

    [[nodiscard]] const std::vector<Shape>& getShapes() const { return _shapes; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  private:
    std::vector<Shape> _shapes;
};

}  // namespace ct
