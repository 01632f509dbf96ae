/*
 * Sends rings over a grid node by setting the z of its vertices while an interval action runs.
 * startWithTarget gives the target a grid of the stored size and switches it on; update then
 * computes each height afresh from the progress, so nothing builds up from frame to frame. On a
 * target that is no grid node the start logs a warning and update does nothing.
 */
#include "ct/actions/ripple.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ct/base/log.h"
#include "ct/scene/grid_node.h"

namespace ct {

Ripple3D* Ripple3D::create(double duration, int cols, int rows, const Vec2& center, float radius,
                           unsigned waves, float amplitude) {
    return createAutoreleased<Ripple3D>(duration, cols, rows, center, radius, waves, amplitude);
}

bool Ripple3D::init(double duration, int cols, int rows, const Vec2& center, float radius,
                    unsigned waves, float amplitude) {
    if (!initWithDuration(duration)) {
        return false;
    }
    _cols = std::max(1, cols);
    _rows = std::max(1, rows);
    _center = center;
    _radius = radius;
    _waves = waves;
    _amplitude = amplitude;
    return true;
}

Ripple3D* Ripple3D::clone() const {
    return create(getDuration(), _cols, _rows, _center, _radius, _waves, _amplitude);
}

void Ripple3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* grid = dynamic_cast<GridNode*>(target);
    if (grid == nullptr) {
        logLevel(LogLevel::Warning, "a ripple runs only on a grid node; '%s' is none",
                 target != nullptr ? target->getName().c_str() : "");
        return;
    }
    if (grid->getGridColumns() != _cols || grid->getGridRows() != _rows) {
        grid->setGrid(_cols, _rows);
    }
    grid->setGridActive(true);
}

void Ripple3D::update(float t) {
    auto* grid = dynamic_cast<GridNode*>(_target);
    if (grid == nullptr) {
        return;
    }
    const double time = static_cast<double>(t) * getDuration();
    for (GridVertex& vertex : grid->getVertices()) {
        const float distance = vertex.position.distance(_center);
        // A radius of zero or less ends here for every vertex, so the division below never meets
        // zero.
        if (distance >= _radius) {
            vertex.z = 0;
            continue;
        }
        const float fromRim = (_radius - distance) / _radius;
        // Rings about 63 points apart, so straight lines in the picture visibly wave.
        const double phase = time * std::numbers::pi * _waves * 2 + distance * 0.1;
        // Fades with the square of the way in from the rim: halfway, fromRim is 0.5 and a quarter
        // of the amplitude is left.
        vertex.z = static_cast<float>(std::sin(phase) * _amplitude * fromRim * fromRim);
    }
}

}  // namespace ct
