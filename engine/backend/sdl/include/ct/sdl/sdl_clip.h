#pragma once
// Polygon geometry of the SDL backend: clipping drawn primitives against clipping-node stencils
// and triangulating filled polygons. Everything here is in world design points.

#include <cstddef>
#include <vector>

#include "ct/base/geometry.h"

namespace ct::sdl {

using Polygon = std::vector<Vec2>;

// A corner of a drawn primitive: where it lies and which texel (0..1) it shows.
struct ClipPoint {
    Vec2 pos;
    Vec2 uv;
};

// Twice the signed area; positive for counter-clockwise polygons.
[[nodiscard]] float signedArea2(const Polygon& polygon);
// Every turn goes the same way (collinear corners allowed) and it winds once, in either
// orientation.
[[nodiscard]] bool isConvex(const Polygon& polygon);
// Counter-clockwise hull without collinear corners; fewer than 3 points for degenerate input.
[[nodiscard]] Polygon convexHull(Polygon points);
// A convex polygon counter-clockwise with collinear and repeated corners removed; empty when
// no area is left.
[[nodiscard]] Polygon normalizedConvex(const Polygon& convex);

// Index triples covering a simple polygon (convex or concave, either orientation).
void triangulate(const Polygon& polygon, std::vector<int>& indices);

// Splits the convex primitive `in` by the line through a and b: `left` gets what lies left of
// it (inside, for a counter-clockwise polygon's edge), `right` the rest. Both halves share
// the very same crossing points, so they meet without a seam when drawn.
void splitByLine(const std::vector<ClipPoint>& in, Vec2 a, Vec2 b, std::vector<ClipPoint>& left,
                 std::vector<ClipPoint>& right);
// The part of the convex primitive `in` inside the convex counter-clockwise polygon, into
// `out` (empty when nothing is left); `scratch` avoids allocations.
void clipToConvex(const std::vector<ClipPoint>& in, const Polygon& convex,
                  std::vector<ClipPoint>& out, std::vector<ClipPoint>& scratch);

enum class Containment { Inside, Outside, Partial };

// Where a primitive lies relative to a convex counter-clockwise polygon. Outside is answered
// only when it is certain (one edge separates them); Partial may still clip to nothing.
[[nodiscard]] Containment classify(const ClipPoint* points, std::size_t count,
                                   const Polygon& convex);

// The nested stencils in force: what is drawn is kept inside each (or, inverted, outside it).
class Clipper {
  public:
    // `stencil` must be convex (any orientation); fewer than 3 corners or no area is an empty
    // stencil, which keeps nothing (inverted: everything).
    void push(const Polygon& stencil, bool inverted);
    void pop();
    void clear();
    [[nodiscard]] std::size_t depth() const { return _stencils.size(); }
    // Nothing is clipped away.
    [[nodiscard]] bool keepsEverything() const { return _active == 0; }

    // Calls emit(const ClipPoint*, std::size_t) for each convex part of the convex primitive
    // that is kept. Parts share their edges exactly.
    template <typename Emit>
    void clip(const ClipPoint* points, std::size_t count, Emit&& emit) {
        if (_levels.size() < _stencils.size() + 1) {
            _levels.resize(_stencils.size() + 1);
        }
        _levels[0].work.assign(points, points + count);
        run(0, _levels[0].work, emit);
    }

  private:
    struct Stencil {
        Polygon shape;  // normalised; empty: keeps nothing (or, inverted, everything)
        bool inverted = false;
        // Inverted: beyond each edge, the convex wedge between the rays from the centre
        // through its two corners (reaching far beyond any screen).
        std::vector<Polygon> outside;
    };
    struct Level {
        std::vector<ClipPoint> work, rest;
    };

    template <typename Emit>
    void run(std::size_t k, std::vector<ClipPoint>& polygon, Emit& emit);

    std::vector<Stencil> _stencils;
    std::vector<Level> _levels;
    std::size_t _active = 0;  // stencils that clip something away
};

template <typename Emit>
void Clipper::run(std::size_t k, std::vector<ClipPoint>& polygon, Emit& emit) {
    // Skip stencils that keep everything.
    while (k < _stencils.size() && _stencils[k].inverted && _stencils[k].shape.empty()) {
        ++k;
    }
    if (k == _stencils.size()) {
        emit(polygon.data(), polygon.size());
        return;
    }
    const Stencil& stencil = _stencils[k];
    if (stencil.shape.empty()) {
        return;
    }
    Level& level = _levels[k + 1];
    const Polygon& shape = stencil.shape;
    const Containment where = classify(polygon.data(), polygon.size(), shape);
    if (!stencil.inverted) {
        if (where == Containment::Outside) {
            return;
        }
        if (where == Containment::Inside) {
            run(k + 1, polygon, emit);
            return;
        }
        clipToConvex(polygon, shape, level.work, level.rest);
        if (level.work.size() >= 3) {
            run(k + 1, level.work, emit);
        }
        return;
    }
    if (where == Containment::Inside) {
        return;
    }
    if (where == Containment::Outside) {
        run(k + 1, polygon, emit);
        return;
    }
    // Outside a convex shape: the wedges beyond its edges, which meet along shared rays.
    for (const Polygon& wedge : stencil.outside) {
        const Containment part = classify(polygon.data(), polygon.size(), wedge);
        if (part == Containment::Outside) {
            continue;
        }
        if (part == Containment::Inside) {
            run(k + 1, polygon, emit);
            return;  // the wedges do not overlap
        }
        clipToConvex(polygon, wedge, level.work, level.rest);
        if (level.work.size() >= 3) {
            run(k + 1, level.work, emit);
        }
    }
}

}  // namespace ct::sdl
