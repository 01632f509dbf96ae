#pragma once
// Polygon geometry of the SDL backend: clipping drawn primitives against clipping-node stencils
// and triangulating filled polygons. Everything here is in world design points.

#include <cstddef>
#include <vector>

#include "engine/base/geometry.h"

namespace ct::sdl {

using Polygon = std::vector<Vec2>;

// A corner of a drawn primitive: where it lies and which texel (0..1) it shows.
struct ClipPoint {
    Vec2 pos;
    Vec2 uv;
};

// Twice the signed area; positive for counter-clockwise polygons.
[[nodiscard]] float signedArea2(const Polygon& polygon);
// Every turn goes the same way (collinear corners allowed), in either orientation.
[[nodiscard]] bool isConvex(const Polygon& polygon);
// Counter-clockwise hull without collinear corners; fewer than 3 points for degenerate input.
[[nodiscard]] Polygon convexHull(Polygon points);
// A convex polygon counter-clockwise with collinear and repeated corners removed.
[[nodiscard]] Polygon normalizedConvex(const Polygon& convex);

// Index triples covering a simple polygon (convex or concave, either orientation).
void triangulate(const Polygon& polygon, std::vector<int>& indices);

// Where drawing is kept: everything, or the union of disjoint convex pieces (possibly none).
class ClipRegion {
  public:
    [[nodiscard]] static ClipRegion everything() { return {}; }
    [[nodiscard]] bool isEverything() const { return _everything; }
    [[nodiscard]] bool isEmpty() const { return !_everything && _pieces.empty(); }
    [[nodiscard]] const std::vector<Polygon>& pieces() const { return _pieces; }

    // What of this region lies inside the stencil (or, inverted, outside it). `stencil` must be
    // convex (any orientation); fewer than 3 corners or no area is an empty stencil.
    [[nodiscard]] ClipRegion intersect(const Polygon& stencil, bool inverted) const;

  private:
    bool _everything = true;
    std::vector<Polygon> _pieces;  // convex, counter-clockwise
};

enum class Containment { Inside, Outside, Partial };

// Where a primitive lies relative to one convex counter-clockwise piece. Outside is answered
// only when it is certain (one edge separates them); Partial may still clip to nothing.
[[nodiscard]] Containment classify(const ClipPoint* points, std::size_t count,
                                   const Polygon& piece);

// Sutherland-Hodgman: the part of the convex primitive `in` inside the convex
// counter-clockwise piece, into `out` (empty when nothing is left). `scratch` avoids allocations.
void clipToPiece(const std::vector<ClipPoint>& in, const Polygon& piece,
                 std::vector<ClipPoint>& out, std::vector<ClipPoint>& scratch);

}  // namespace ct::sdl
