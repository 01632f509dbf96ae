#include "engine/backend/sdl/sdl_clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ct::sdl {
namespace {

// Below this, points are the same corner and turns are straight (design points).
constexpr double kEpsilon = 1e-4;
// "Everything" as a polygon, for inverted stencils: far beyond any screen.
constexpr float kFar = 1e6f;

double cross(Vec2 o, Vec2 a, Vec2 b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

Vec2 lerp(Vec2 a, Vec2 b, double t) {
    return {static_cast<float>(a.x + (double(b.x) - a.x) * t),
            static_cast<float>(a.y + (double(b.y) - a.y) * t)};
}

// Where the segment p..q crosses the line through a..b (p and q on opposite sides).
double crossingParameter(Vec2 a, Vec2 b, Vec2 p, Vec2 q) {
    const double dp = cross(a, b, p);
    const double dq = cross(a, b, q);
    return dp / (dp - dq);
}

// The part of `polygon` left of a..b (keepLeft) or right of it.
Polygon clipHalfPlane(const Polygon& polygon, Vec2 a, Vec2 b, bool keepLeft) {
    Polygon out;
    const std::size_t n = polygon.size();
    out.reserve(n + 1);
    const double sign = keepLeft ? 1.0 : -1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = polygon[i];
        const Vec2 q = polygon[(i + 1) % n];
        const double dp = sign * cross(a, b, p);
        const double dq = sign * cross(a, b, q);
        if (dp >= 0) {
            out.push_back(p);
        }
        if ((dp >= 0) != (dq >= 0) && dp != 0 && dq != 0) {
            out.push_back(lerp(p, q, crossingParameter(a, b, p, q)));
        }
    }
    return out;
}

bool hasArea(const Polygon& polygon) {
    return polygon.size() >= 3 && std::abs(signedArea2(polygon)) > kEpsilon;
}

}  // namespace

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
    const Polygon corners = [&] {
        Polygon unique;
        for (const Vec2& p : polygon) {
            if (unique.empty() || unique.back().distance(p) > kEpsilon) {
                unique.push_back(p);
            }
        }
        while (unique.size() > 1 && unique.front().distance(unique.back()) <= kEpsilon) {
            unique.pop_back();
        }
        return unique;
    }();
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
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const Vec2 p = points[i];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= kEpsilon) {
            --k;
        }
        hull[k++] = p;
    }
    hull.resize(k - 1);
    return hull;
}

Polygon normalizedConvex(const Polygon& convex) {
    Polygon out;
    out.reserve(convex.size());
    for (const Vec2& p : convex) {
        if (out.empty() || out.back().distance(p) > kEpsilon) {
            out.push_back(p);
        }
    }
    while (out.size() > 1 && out.front().distance(out.back()) <= kEpsilon) {
        out.pop_back();
    }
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
            if (std::abs(cross(a, out[i], c)) <= kEpsilon * length) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                --i;
            }
        }
    }
    if (out.size() < 3) {
        out.clear();
    }
    return out;
}

void triangulate(const Polygon& polygon, std::vector<int>& indices) {
    indices.clear();
    const int n = static_cast<int>(polygon.size());
    if (n < 3) {
        return;
    }
    const bool ccw = signedArea2(polygon) >= 0;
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
            ear = !(turnOf(a, b, p) >= 0 && turnOf(b, c, p) >= 0 && turnOf(c, a, p) >= 0);
        }
        if (ear) {
            indices.insert(indices.end(), {a, b, c});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % m));
            guard = 0;
        } else {
            i = (i + 1) % m;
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

ClipRegion ClipRegion::intersect(const Polygon& stencil, bool inverted) const {
    const Polygon shape = normalizedConvex(stencil);
    ClipRegion result;
    result._everything = false;
    if (shape.empty()) {
        // An empty stencil keeps nothing, or inverted, everything that was kept.
        return inverted ? *this : result;
    }
    if (isEmpty()) {
        return result;
    }
    const std::size_t n = shape.size();
    if (!inverted) {
        if (_everything) {
            result._pieces.push_back(shape);
            return result;
        }
        for (const Polygon& piece : _pieces) {
            Polygon kept = piece;
            for (std::size_t i = 0; i < n && !kept.empty(); ++i) {
                kept = clipHalfPlane(kept, shape[i], shape[(i + 1) % n], true);
            }
            if (hasArea(kept)) {
                result._pieces.push_back(std::move(kept));
            }
        }
        return result;
    }
    // Outside a convex shape: for each edge, what lies beyond it but inside every edge before,
    // so the pieces never overlap (an overlap would be drawn twice).
    const std::vector<Polygon> far = {{{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}}};
    for (const Polygon& piece : _everything ? far : _pieces) {
        Polygon rest = piece;
        for (std::size_t i = 0; i < n && hasArea(rest); ++i) {
            Polygon beyond = clipHalfPlane(rest, shape[i], shape[(i + 1) % n], false);
            if (hasArea(beyond)) {
                result._pieces.push_back(normalizedConvex(beyond));
            }
            rest = clipHalfPlane(rest, shape[i], shape[(i + 1) % n], true);
        }
    }
    std::erase_if(result._pieces, [](const Polygon& p) { return p.size() < 3; });
    return result;
}

Containment classify(const ClipPoint* points, std::size_t count, const Polygon& piece) {
    const std::size_t n = piece.size();
    bool inside = true;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = piece[i];
        const Vec2 b = piece[(i + 1) % n];
        std::size_t out = 0;
        for (std::size_t k = 0; k < count; ++k) {
            out += cross(a, b, points[k].pos) < -kEpsilon;
        }
        if (out == count) {
            return Containment::Outside;
        }
        inside = inside && out == 0;
    }
    return inside ? Containment::Inside : Containment::Partial;
}

void clipToPiece(const std::vector<ClipPoint>& in, const Polygon& piece,
                 std::vector<ClipPoint>& out, std::vector<ClipPoint>& scratch) {
    out = in;
    const std::size_t n = piece.size();
    for (std::size_t i = 0; i < n && !out.empty(); ++i) {
        const Vec2 a = piece[i];
        const Vec2 b = piece[(i + 1) % n];
        scratch.clear();
        const std::size_t m = out.size();
        for (std::size_t k = 0; k < m; ++k) {
            const ClipPoint& p = out[k];
            const ClipPoint& q = out[(k + 1) % m];
            const double dp = cross(a, b, p.pos);
            const double dq = cross(a, b, q.pos);
            if (dp >= 0) {
                scratch.push_back(p);
            }
            if ((dp >= 0) != (dq >= 0) && dp != 0 && dq != 0) {
                const double t = dp / (dp - dq);
                scratch.push_back({lerp(p.pos, q.pos, t), lerp(p.uv, q.uv, t)});
            }
        }
        out.swap(scratch);
    }
    if (out.size() < 3) {
        out.clear();
    }
}

}  // namespace ct::sdl
