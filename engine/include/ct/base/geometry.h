/*
 * Plain 2D value types for points, extents, boxes, colours and affine maps, copied freely and
 * owning nothing. Rect stores only an origin and a size; its edges and midpoints are computed on
 * each call, and its hit and overlap tests are built on those edges, so changing either field
 * takes effect at once. AffineTransform moves Vec2 points between coordinate spaces, with concat
 * chaining two maps and inverse undoing one.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace ct {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no zero check: dividing by 0 gives infinities or NaN under IEEE floats.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    // Exact comparison of both floats, with no tolerance; a NaN component makes a vector unequal
    // even to itself.
    constexpr bool operator==(const Vec2&) const = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    [[nodiscard]] float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    [[nodiscard]] constexpr float getMinX() const { return origin.x; }
    // Assumes a width of at least 0. With x 0 and width -10 the maximum is -10, below the minimum,
    // and containsPoint then rejects every point.
    [[nodiscard]] constexpr float getMaxX() const { return origin.x + size.width; }
    [[nodiscard]] constexpr float getMidX() const { return origin.x + size.width / 2; }
    [[nodiscard]] constexpr float getMinY() const { return origin.y; }
    [[nodiscard]] constexpr float getMaxY() const { return origin.y + size.height; }
    [[nodiscard]] constexpr float getMidY() const { return origin.y + size.height / 2; }
    // Edges inclusive, as a tap on the border of a picture is a tap on the picture.
    [[nodiscard]] constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    [[nodiscard]] constexpr bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates it, so touching counts: boxes spanning x
        // 0..10 and 10..15 have no gap there.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // Sharing some area, not only an edge.
    [[nodiscard]] constexpr bool overlapsRect(const Rect& r) const {
        // Strict comparisons are what rule out touching: for x 0..10 and 10..15, 10 < 10 fails.
        return getMinX() < r.getMaxX() && r.getMinX() < getMaxX() && getMinY() < r.getMaxY() &&
               r.getMinY() < getMaxY();
    }
    // `r` wholly inside, edges inclusive.
    [[nodiscard]] constexpr bool containsRect(const Rect& r) const {
        return getMinX() <= r.getMinX() && getMinY() <= r.getMinY() && r.getMaxX() <= getMaxX() &&
               r.getMaxY() <= getMaxY();
    }
};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(const Color3B&) const = default;

    // Only declared here, because Color3B is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B GRAY;  // the disabled look of the level selection
};
// Inline lets every source file that includes this header share one definition.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    // The defaults form the identity. The braced lists in concat and inverse rely on this field
    // order.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }

    [[nodiscard]] constexpr Vec2 apply(Vec2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // (this * other): apply `other` first, then this.
    [[nodiscard]] constexpr AffineTransform concat(const AffineTransform& o) const {
        // With this scaling by 2 and `o` moving by (3, 0), tx becomes 2 * 3 = 6, so (1, 0) lands
        // on x = 8. Swapping the two would give 5, so order matters.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    [[nodiscard]] AffineTransform inverse() const {
        const float det = a * d - b * c;
        // A map that flattens the plane has no inverse; the identity comes back instead, which
        // callers cannot tell from a real result.
        if (det == 0) {
            return {};
        }
        // Scaling by 2 with tx 6 has determinant 4, giving a = 0.5 and tx = -12 * 0.25 = -3, which
        // takes x = 8 back to 1.
        const float inv = 1.0f / det;
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // The axis-aligned box around the transformed rectangle.
    [[nodiscard]] Rect applyToRect(const Rect& r) const;
};

}  // namespace ct
