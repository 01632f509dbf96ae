/*
 * Cuts convex primitives along straight lines, splits filled outlines into triangles and keeps a
 * stack of stencils ready for clipping. Everything rests on the sign of a cross product: positive
 * is left of a directed line, which is the inside of a counter-clockwise polygon. Clipper::push
 * therefore runs each stencil through normalizedConvex first, and for an inverted one also builds
 * the ring of wedges around it. clipToConvex, splitByLine and classify then compare points with
 * one line at a time through side, and the two that cut share crossing. The stencil stack and its
 * _active count must change together in push, pop and clear.
 */
#include "ct/sdl/sdl_clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ct::sdl {
namespace {

// Below this, points are the same corner and turns are straight (design points).
constexpr double kEpsilon = 1e-4;

// Positive when o, a, b turn counter-clockwise: (0,0), (1,0), (0,1) gives 1. The value grows with
// the lengths involved, so comparing it with kEpsilon tests an area, not a distance. Doubles keep
// the float coordinates from losing digits in the subtraction.
double cross(Vec2 o, Vec2 a, Vec2 b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Which side of the line through a and b the point p lies on, the same number (negated) for
// b and a, so two clips along one line agree exactly.
double side(Vec2 a, Vec2 b, Vec2 p) {
    // cross(a, b, p) and cross(b, a, p) subtract different origins and can round differently, so
    // the lesser end is always the origin and the sign is put back afterwards.
    const bool ordered = a.x < b.x || (a.x == b.x && a.y <= b.y);
    return ordered ? cross(a, b, p) : -cross(b, a, p);
}

// How far beyond any screen the wedges of inverted stencils reach.
constexpr float kFar = 1e5f;

Vec2 lerp(Vec2 a, Vec2 b, double t) {
    return {static_cast<float>(a.x + (double(b.x) - a.x) * t),
            static_cast<float>(a.y + (double(b.y) - a.y) * t)};
}

// The corners with each run of the same point (the closing one included) taken once.
Polygon withoutRepeatedCorners(const Polygon& polygon) {
    Polygon out;
    out.reserve(polygon.size());
    for (const Vec2& p : polygon) {
        // Measured from the last corner kept, not the last one seen, so a long run of tiny steps
        // still yields a corner once it has moved far enough.
        if (out.empty() || out.back().distance(p) > kEpsilon) {
            out.push_back(p);
        }
    }
    while (out.size() > 1 && out.front().distance(out.back()) <= kEpsilon) {
        out.pop_back();
    }
    return out;
}

}  // namespace

// Shoelace sum, with the last corner joined to the first. The square (0,0), (1,0), (1,1), (0,1)
// adds 0 + 1 + 1 + 0 = 2. An empty polygon gives 0.
float signedArea2(const Polygon& polygon) {
    double sum = 0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = polygon[i];
        const Vec2 q = polygon[(i + 1) % n];
        sum += double(p.x) * q.y - double(q.x) * p.y;
    }
    return static_cast<float>(sum);
}

bool isConvex(const Polygon& polygon) {
    const Polygon corners = withoutRepeatedCorners(polygon);
    const std::size_t n = corners.size();
    if (n < 3) {
        return true;  // degenerate, but nothing concave about it
    }
    int sign = 0;
    double turning = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = corners[i];
        const Vec2 b = corners[(i + 1) % n];
        const Vec2 c = corners[(i + 2) % n];
        const double turn = cross(a, b, c);
        // Nearly straight corners set no sign, so rounding noise on a long edge can't make a
        // convex shape look concave.
        if (std::abs(turn) > kEpsilon) {
            const int s = turn > 0 ? 1 : -1;
            if (sign != 0 && s != sign) {
                return false;
            }
            sign = s;
        }
        const double in = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
        const double out = std::atan2(double(c.y) - b.y, double(c.x) - b.x);
        double delta = out - in;
        // Both angles lie within -pi..pi, so their difference can be off by a full circle: heading
        // 170 degrees then -170 gives -340, which is really a left turn of 20.
        while (delta > std::numbers::pi) {
            delta -= 2 * std::numbers::pi;
        }
        while (delta < -std::numbers::pi) {
            delta += 2 * std::numbers::pi;
        }
        turning += delta;
    }
    // Turns all one way can still wind twice (a star drawn in one stroke).
    return std::abs(std::abs(turning) - 2 * std::numbers::pi) < 0.1;
}

// Monotone chain: sorted points are walked left to right for the lower side, then back for the
// upper one, popping each corner that doesn't turn left. Points on one line leave just the two
// ends: (0,0), (1,0), (2,0) returns (0,0), (2,0).
Polygon convexHull(Polygon points) {
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) {
        return points;
    }
    Polygon hull(2 * points.size());
    std::size_t k = 0;
    for (const Vec2& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= kEpsilon) {
            --k;
        }
        hull[k++] = p;
    }
    // The walk back starts at the second to last point, as the last one already ends the lower
    // side. The limit lower keeps the pops from eating into that finished side.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const Vec2 p = points[i];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= kEpsilon) {
            --k;
        }
        hull[k++] = p;
    }
    // The walk back ends on the starting point again, so the final entry is a duplicate and is
    // dropped.
    hull.resize(k - 1);
    return hull;
}

Polygon normalizedConvex(const Polygon& convex) {
    Polygon out = withoutRepeatedCorners(convex);
    if (signedArea2(out) < 0) {
        std::reverse(out.begin(), out.end());
    }
    // Drop straight corners until none is left (each removal can straighten a neighbour).
    for (bool removed = true; removed && out.size() >= 3;) {
        removed = false;
        for (std::size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
            const std::size_t n = out.size();
            const Vec2 a = out[(i + n - 1) % n];
            const Vec2 c = out[(i + 1) % n];
            const double length = std::max<double>(a.distance(c), 1.0);
            // The cross product is the corner's distance from the line a-c times the length of
            // a-c, so scaling the limit by length makes it a distance. With a-c 100 long, a corner
            // 0.00005 off gives 0.005, within 0.01, and goes.
            if (std::abs(cross(a, out[i], c)) <= kEpsilon * length) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                // The next corner has moved into this slot and must be looked at too. At i = 0 the
                // unsigned value wraps and the loop's ++i brings it back to 0.
                --i;
            }
        }
    }
    // Shapes without area come out empty, which is what Clipper::push tests for.
    if (out.size() < 3) {
        out.clear();
    }
    return out;
}

// Indices refer to the corners as given, repeated ones included, and the triangles keep the
// polygon's own orientation. n corners give n - 2 triangles; fewer than 3 give none.
void triangulate(const Polygon& polygon, std::vector<int>& indices) {
    indices.clear();
    const int n = static_cast<int>(polygon.size());
    if (n < 3) {
        return;
    }
    const bool ccw = signedArea2(polygon) >= 0;
    // Flips the sign for clockwise polygons, so that below a positive turn means a convex corner
    // in either orientation.
    auto turnOf = [&](int a, int b, int c) {
        const double turn = cross(polygon[a], polygon[b], polygon[c]);
        return ccw ? turn : -turn;
    };
    if (isConvex(polygon)) {
        for (int i = 1; i + 1 < n; ++i) {
            indices.insert(indices.end(), {0, i, i + 1});
        }
        return;
    }
    // Ear clipping: O(n^2), fine for the few dozen corners of a shape.
    std::vector<int> ring(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        ring[static_cast<std::size_t>(i)] = i;
    }
    std::size_t guard = 0;
    for (std::size_t i = 0; ring.size() > 3;) {
        const std::size_t m = ring.size();
        const int a = ring[(i + m - 1) % m];
        const int b = ring[i % m];
        const int c = ring[(i + 1) % m];
        bool ear = turnOf(a, b, c) > 0;
        for (std::size_t j = 0; ear && j < m; ++j) {
            const int p = ring[j];
            if (p == a || p == b || p == c) {
                continue;
            }
            // A corner on the triangle's border blocks the ear as well, since cutting there could
            // run along or through another part of the outline.
            ear = !(turnOf(a, b, p) >= 0 && turnOf(b, c, p) >= 0 && turnOf(c, a, p) >= 0);
        }
        if (ear) {
            indices.insert(indices.end(), {a, b, c});
            // i stays put, so the former c is tried next; i may now equal the ring's size, hence
            // the i % m above.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % m));
            guard = 0;
        } else {
            i = (i + 1) % m;
            // guard counts failures since the last ear, so passing m means a whole round found
            // none and the loop would otherwise never end.
            if (++guard > m) {
                // Not simple after all (or only straight corners left): close it as a fan.
                for (std::size_t k = 1; k + 1 < ring.size(); ++k) {
                    indices.insert(indices.end(), {ring[0], ring[k], ring[k + 1]});
                }
                return;
            }
        }
    }
    indices.insert(indices.end(), {ring[0], ring[1], ring[2]});
}

namespace {

// Crossings are computed from the lesser end of an edge, so a neighbour walking the same
// edge the other way gets the very same point.
ClipPoint crossing(const ClipPoint& p, const ClipPoint& q, double dp, double dq) {
    const bool forward = p.pos.x < q.pos.x || (p.pos.x == q.pos.x && p.pos.y < q.pos.y);
    const ClipPoint& from = forward ? p : q;
    const ClipPoint& to = forward ? q : p;
    const double dFrom = forward ? dp : dq;
    const double dTo = forward ? dq : dp;
    // Called with dp and dq of strictly opposite signs, so the divisor can't be zero and t lies
    // between 0 and 1. With dp = 3 and dq = -1, t is 0.75 from p, or 0.25 when q is the lesser
    // end: the same place.
    const double t = dFrom / (dFrom - dTo);
    return {lerp(from.pos, to.pos, t), lerp(from.uv, to.uv, t)};
}

// One clipping step: out receives the part of in on or left of the line from a to b. It is cleared
// first, so it must not be the same vector as in.
void keepLeft(const std::vector<ClipPoint>& in, Vec2 a, Vec2 b, std::vector<ClipPoint>& out) {
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ClipPoint& p = in[i];
        const ClipPoint& q = in[(i + 1) % n];
        const double dp = side(a, b, p.pos);
        const double dq = side(a, b, q.pos);
        if (dp >= 0) {
            out.push_back(p);
        }
        // A corner exactly on the line was already kept as itself; strict signs avoid adding it
        // again as a crossing.
        if ((dp > 0 && dq < 0) || (dp < 0 && dq > 0)) {
            out.push_back(crossing(p, q, dp, dq));
        }
    }
}

}  // namespace

// Corners on the line go to both halves and a crossing is added to both, so the halves meet
// without a gap. A half that only touches the line has under 3 corners and is emptied.
void splitByLine(const std::vector<ClipPoint>& in, Vec2 a, Vec2 b, std::vector<ClipPoint>& left,
                 std::vector<ClipPoint>& right) {
    left.clear();
    right.clear();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ClipPoint& p = in[i];
        const ClipPoint& q = in[(i + 1) % n];
        const double dp = side(a, b, p.pos);
        const double dq = side(a, b, q.pos);
        if (dp >= 0) {
            left.push_back(p);
        }
        if (dp <= 0) {
            right.push_back(p);
        }
        if ((dp > 0 && dq < 0) || (dp < 0 && dq > 0)) {
            const ClipPoint c = crossing(p, q, dp, dq);
            left.push_back(c);
            right.push_back(c);
        }
    }
    if (left.size() < 3) {
        left.clear();
    }
    if (right.size() < 3) {
        right.clear();
    }
}

void clipToConvex(const std::vector<ClipPoint>& in, const Polygon& convex,
                  std::vector<ClipPoint>& out, std::vector<ClipPoint>& scratch) {
    out = in;
    const std::size_t n = convex.size();
    // Each edge trims what the previous ones left, with the two buffers trading places so their
    // storage is reused. Stops early once nothing with an area can remain.
    for (std::size_t i = 0; i < n && out.size() >= 3; ++i) {
        keepLeft(out, convex[i], convex[(i + 1) % n], scratch);
        out.swap(scratch);
    }
    if (out.size() < 3) {
        out.clear();
    }
}

Containment classify(const ClipPoint* points, std::size_t count, const Polygon& convex) {
    const std::size_t n = convex.size();
    bool inside = true;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = convex[i];
        const Vec2 b = convex[(i + 1) % n];
        std::size_t out = 0;
        for (std::size_t k = 0; k < count; ++k) {
            // Points on an edge, or a hair beyond it, don't count as out, so a primitive that
            // exactly fills the piece is Inside.
            out += side(a, b, points[k].pos) < -kEpsilon;
        }
        // All points beyond one edge proves separation. Points beyond different edges don't, as a
        // primitive can still cross a corner, so those end as Partial.
        if (out == count) {
            return Containment::Outside;
        }
        inside = inside && out == 0;
    }
    return inside ? Containment::Inside : Containment::Partial;
}

void Clipper::push(const Polygon& stencil, bool inverted) {
    Stencil entry{normalizedConvex(stencil), inverted, {}};
    if (inverted && !entry.shape.empty()) {
        Vec2 centre;
        for (const Vec2& p : entry.shape) {
            centre += p;
        }
        centre = centre / static_cast<float>(entry.shape.size());
        // Each far point is computed once and shared by the two wedges that meet there.
        Polygon far;
        for (const Vec2& p : entry.shape) {
            const Vec2 out = p - centre;
            const float length = out.length();
            // Pushes the corner straight away from the centre: for a square from (0,0) to (10,10),
            // corner (10,10) lands near (70721, 70721). The length check avoids dividing by zero.
            far.push_back(length > 0 ? p + out / length * kFar : p);
        }
        const std::size_t n = entry.shape.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            // One quad per edge, from the edge out to its far points, so the wedges surround the
            // shape without overlapping.
            entry.outside.push_back({entry.shape[i], far[i], far[j], entry.shape[j]});
        }
        for (Polygon& wedge : entry.outside) {
            if (signedArea2(wedge) < 0) {
                std::reverse(wedge.begin(), wedge.end());
            }
        }
    }
    // An inverted stencil without area hides nothing, so it is stacked but not counted; an empty
    // upright one does count. This has to come before the move, which empties entry.
    _active += !(entry.inverted && entry.shape.empty());
    _stencils.push_back(std::move(entry));
}

void Clipper::pop() {
    if (_stencils.empty()) {
        return;
    }
    const Stencil& last = _stencils.back();
    // Must mirror the test in push, or _active drifts away from the stack.
    _active -= !(last.inverted && last.shape.empty());
    _stencils.pop_back();
}

void Clipper::clear() {
    _stencils.clear();
    _active = 0;
}

}  // namespace ct::sdl
