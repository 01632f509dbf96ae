// The polygon geometry behind clipping nodes and filled shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ct/sdl/sdl_clip.h"

namespace ct::sdl {
namespace {

// The library's value is twice the area, with a sign that tells the winding. Halved and without
// the sign it suits polygons of either direction: a square of side 10 gives 200 and so 100.
float area(const Polygon& p) {
    return std::abs(signedArea2(p)) / 2;
}

// Texture coordinates are the position divided by 100. Being linear in the position, they must
// still be so at every point a cut creates, which a test below uses to check the interpolation.
std::vector<ClipPoint> corners(const Polygon& p) {
    std::vector<ClipPoint> out;
    for (const Vec2& v : p) {
        out.push_back({v, v / 100});
    }
    return out;
}

// What a clipper keeps of a primitive: its parts and their total area.
struct Kept {
    std::vector<std::vector<ClipPoint>> parts;
    float area = 0;
};
// Runs one primitive through the clipper and copies out each part it hands to the callback. Parts
// that overlapped would be counted twice in the area, so comparing the total with the expected one
// also finds overlaps. If nothing is kept, the list stays empty and the area 0.
Kept keep(Clipper& clipper, const Polygon& primitive) {
    Kept kept;
    const auto points = corners(primitive);
    clipper.clip(points.data(), points.size(), [&](const ClipPoint* part, std::size_t n) {
        kept.parts.emplace_back(part, part + n);
        Polygon shape;
        for (std::size_t i = 0; i < n; ++i) {
            shape.push_back(part[i].pos);
        }
        kept.area += area(shape);
    });
    return kept;
}

// Counter-clockwise with y pointing up, which makes its signed area positive.
Polygon square(float x, float y, float size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// The first corner lies straight to the right of the centre and the others follow
// counter-clockwise. All of them are on the circle, so the area is a little smaller than the
// circle's.
Polygon regular(Vec2 centre, float radius, int corners) {
    Polygon p;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        p.push_back(
            {centre.x + radius * float(std::cos(a)), centre.y + radius * float(std::sin(a))});
    }
    return p;
}

TEST(SdlClipTest, ConvexityOfTypicalStencils) {
    struct Case {
        const char* name;
        Polygon polygon;
        bool convex;
    };
    const Polygon clockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Case cases[] = {
        {"square", square(0, 0, 10), true},
        {"clockwise square", clockwise, true},
        {"circle of 64", regular({5, 5}, 50, 64), true},
        {"square with a straight corner", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"repeated corner", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, false},
        // Every turn the same way, but it winds twice.
        {"pentagram", {{0, 10}, {6, -8}, {-9.5f, 3}, {9.5f, 3}, {-6, -8}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isConvex(c.polygon), c.convex) << c.name;
    }
}

TEST(SdlClipTest, HullAndNormalisationDropStraightAndRepeatedCorners) {
    // Goes away: (5, 0) on an edge, (5, 5) inside and the second (10, 10). Seven points leave
    // four.
    const Polygon hull = convexHull({{0, 0}, {10, 0}, {5, 0}, {10, 10}, {0, 10}, {5, 5}, {10, 10}});
    EXPECT_EQ(hull.size(), 4u);
    EXPECT_GT(signedArea2(hull), 0);
    EXPECT_FLOAT_EQ(area(hull), 100);

    // Given clockwise, so it must come back reversed for its area to be positive. The straight
    // corner (10, 5), the doubled (0, 0) and the closing (0, 10) are dropped.
    const Polygon normal =
        normalizedConvex({{0, 10}, {10, 10}, {10, 5}, {10, 0}, {0, 0}, {0, 0}, {0, 10}});
    EXPECT_EQ(normal.size(), 4u);
    EXPECT_GT(signedArea2(normal), 0);
    // Points on one line enclose nothing; the result is an empty polygon, not a flat one.
    EXPECT_TRUE(normalizedConvex({{0, 0}, {5, 5}, {10, 10}}).empty());
}

TEST(SdlClipTest, TriangulationCoversConcavePolygonsExactly) {
    const Polygon shapes[] = {
        {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},  // L
        {{0, 0}, {0, 20}, {10, 10}, {20, 20}, {20, 0}},            // clockwise notch
        regular({0, 0}, 30, 40),
        {{0, 30},
         {-9, 12},
         {-28, 9},
         {-14, -5},
         {-18, -24},
         {0, -15},
         {18, -24},
         {14, -5},
         {28, 9},
         {9, 12}},  // star
    };
    for (const Polygon& shape : shapes) {
        std::vector<int> indices;
        triangulate(shape, indices);
        // A polygon of n corners splits into n - 2 triangles: the L has 6 corners, so 4 triangles
        // and 12 indices.
        ASSERT_EQ(indices.size(), (shape.size() - 2) * 3);
        float sum = 0;
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            // Each triangle counts with its absolute area. One that lay outside the shape or over
            // another would push the sum above the polygon's own area.
            sum += area({shape[indices[i]], shape[indices[i + 1]], shape[indices[i + 2]]});
        }
        EXPECT_NEAR(sum, area(shape), 1e-2f);
    }
}

TEST(SdlClipTest, NestedStencilsKeepTheirIntersection) {
    Clipper clipper;
    EXPECT_TRUE(clipper.keepsEverything());
    clipper.push(square(0, 0, 100), false);
    // The squares share the part from 0 to 50 both ways: 50 x 50 = 2500.
    EXPECT_NEAR(keep(clipper, square(-50, -50, 100)).area, 2500, 1e-2);
    // The two stencils together leave x from 50 to 100 and y from 0 to 100, that is 5000, and the
    // next primitive covers all of it.
    clipper.push({{50, 0}, {50, 100}, {150, 100}, {150, 0}}, false);  // clockwise works too
    EXPECT_NEAR(keep(clipper, square(-50, -50, 200)).area, 5000, 1e-2);
    EXPECT_TRUE(keep(clipper, square(200, 200, 10)).parts.empty());
    clipper.pop();
    clipper.pop();
    EXPECT_TRUE(clipper.keepsEverything());
    clipper.pop();  // one too many: ignored

    // An empty stencil keeps nothing; inverted, everything.
    clipper.push({{0, 0}, {1, 1}}, false);
    // Two corners enclose no area, so this stencil counts as empty.
    EXPECT_TRUE(keep(clipper, square(0, 0, 10)).parts.empty());
    clipper.clear();
    clipper.push({{0, 0}, {1, 1}}, true);
    EXPECT_TRUE(clipper.keepsEverything());
}

TEST(SdlClipTest, InvertedStencilCutsAHoleWithPartsThatShareTheirEdges) {
    Clipper clipper;
    // The hole is a 24-sided polygon of about 1242, so some 8758 of the square's 10000 must
    // remain.
    clipper.push(regular({50, 50}, 20, 24), true);
    const Kept kept = keep(clipper, square(0, 0, 100));
    EXPECT_NEAR(kept.area, 10000 - area(regular({50, 50}, 20, 24)), 0.5f);
    // Every crossing point of a part is a corner of another part too: no seams when drawn.
    std::size_t shared = 0, crossings = 0;
    for (std::size_t i = 0; i < kept.parts.size(); ++i) {
        for (const ClipPoint& p : kept.parts[i]) {
            const bool corner =
                (p.pos.x == 0 || p.pos.x == 100) && (p.pos.y == 0 || p.pos.y == 100);
            // Only the hole's corners are 20 from the centre. The middle of one of its edges is
            // about 19.83 away, so a point there would still count as a crossing.
            const bool onHole = std::abs(p.pos.distance({50, 50}) - 20) < 0.01f;
            if (corner || onHole) {
                continue;
            }
            ++crossings;
            for (std::size_t j = 0; j < kept.parts.size(); ++j) {
                if (j == i) {
                    continue;
                }
                // Compared for equality, with no tolerance of this test's own: neighbouring parts
                // have to get the same point, not one close by.
                if (std::any_of(kept.parts[j].begin(), kept.parts[j].end(),
                                [&](const ClipPoint& q) { return q.pos == p.pos; })) {
                    ++shared;
                    // One partner is enough. Stopping here counts each crossing at most once, so
                    // that the two totals can be equal.
                    break;
                }
            }
        }
    }
    // Without this the next check would also pass with no crossings at all, as 0 equals 0.
    EXPECT_GT(crossings, 0u);
    EXPECT_EQ(shared, crossings);
    // Texture coordinates follow the positions.
    for (const auto& part : kept.parts) {
        for (const ClipPoint& p : part) {
            EXPECT_NEAR(p.uv.x, p.pos.x / 100, 1e-5f);
            EXPECT_NEAR(p.uv.y, p.pos.y / 100, 1e-5f);
        }
    }
    // Wholly inside the hole: nothing; wholly outside: the primitive as it is.
    EXPECT_TRUE(keep(clipper, square(45, 45, 10)).parts.empty());
    const Kept away = keep(clipper, square(200, 0, 10));
    // A primitive clear of the hole must come through in one piece with its four corners, not
    // sliced along the hole's edges.
    ASSERT_EQ(away.parts.size(), 1u);
    EXPECT_EQ(away.parts[0].size(), 4u);
}

TEST(SdlClipTest, SplittingByALineSharesTheCrossingPoints) {
    std::vector<ClipPoint> left, right;
    // The line runs upwards at x = 5, and left is meant as seen along its direction, so the left
    // part is where x is below 5.
    splitByLine(corners(square(0, 0, 10)), {5, -1}, {5, 11}, left, right);
    // Two corners of the square and the two crossing points, which both sides receive.
    ASSERT_EQ(left.size(), 4u);
    ASSERT_EQ(right.size(), 4u);
    float leftArea = 0, rightArea = 0;
    Polygon l, r;
    for (const auto& p : left) {
        l.push_back(p.pos);
    }
    for (const auto& p : right) {
        r.push_back(p.pos);
    }
    leftArea = area(l);
    rightArea = area(r);
    EXPECT_FLOAT_EQ(leftArea, 50);
    EXPECT_FLOAT_EQ(rightArea, 50);
    EXPECT_LE(std::max_element(l.begin(), l.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; })->x, 5);
    // A line that misses the primitive leaves it whole on one side.
    splitByLine(corners(square(0, 0, 10)), {20, 0}, {20, 10}, left, right);
    // Both lists still held the first split's points, so the empty right one also shows that old
    // contents are cleared.
    EXPECT_EQ(left.size(), 4u);
    EXPECT_TRUE(right.empty());
}

}  // namespace
}  // namespace ct::sdl
