/*
 * Collects filled shapes as lists of points and hands them to the renderer each time the node is
 * drawn. Circles and rectangles are turned into polygons when they are added, so drawing needs
 * just one primitive. The stored colours are the caller's own; the node's displayed colour and
 * opacity are multiplied in at draw time, so a later tint or fade also reaches shapes added before
 * it.
 */
#include "ct/scene/shape_node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ct/scene/renderer.h"

namespace ct {
namespace {

// Scales `times` by a factor held to 0..1, rounding to nearest: 0.5 of 255 is 127.5 and gives 128.
// The clamp keeps the result within a byte.
uint8_t channel(float value, uint8_t times) {
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(clamped * static_cast<float>(times)));
}

Color4B toColor4B(const Color4F& color, const Color3B& displayed, uint8_t opacity) {
    return {channel(color.r, displayed.r), channel(color.g, displayed.g),
            channel(color.b, displayed.b), channel(color.a, opacity)};
}

}  // namespace

ShapeNode* ShapeNode::create() {
    return createAutoreleased<ShapeNode>();
}

void ShapeNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                                const Color4F& color) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void ShapeNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments,
                                float scaleX, float scaleY, const Color4F& color) {
    // Fewer than three corners would enclose no area.
    segments = std::max(segments, 3u);
    Shape shape;
    shape.fill = color;
    shape.border = color;
    shape.points.reserve(segments);
    // The last corner stops one step short of the first, so no point is doubled: radius 10, angle
    // 0 and 4 segments give (10,0), (0,10), (-10,0), (0,-10).
    const double step = 2 * std::numbers::pi / segments;
    for (unsigned i = 0; i < segments; ++i) {
        const double a = angle + step * i;
        shape.points.emplace_back(center.x + static_cast<float>(radius * std::cos(a)) * scaleX,
                                  center.y + static_cast<float>(radius * std::sin(a)) * scaleY);
    }
    _shapes.push_back(std::move(shape));
}

void ShapeNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                            const Color4F& border) {
    if (points.empty()) {
        return;
    }
    // A negative border width is stored as 0.
    _shapes.push_back(Shape{points, fill, std::max(0.0f, borderWidth), border});
}

void ShapeNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    drawPolygon({origin, {destination.x, origin.y}, destination, {origin.x, destination.y}}, color,
                0, color);
}

void ShapeNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    for (const Shape& shape : _shapes) {
        renderer.drawPolygon(nodeToWorld, shape.points,
                             toColor4B(shape.fill, getDisplayedColor(), getDisplayedOpacity()),
                             shape.borderWidth,
                             toColor4B(shape.border, getDisplayedColor(), getDisplayedOpacity()));
    }
}

}  // namespace ct
