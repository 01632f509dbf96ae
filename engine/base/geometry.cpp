/*
 * Maps a rectangle through an affine transform and returns the axis-aligned box around the result.
 */
#include "ct/base/geometry.h"

#include <algorithm>

namespace ct {

Rect AffineTransform::applyToRect(const Rect& r) const {
    // Under rotation or shear any corner can become an extreme, and a negative scale swaps minimum
    // and maximum, so all four are compared.
    const Vec2 corners[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                             apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace ct
