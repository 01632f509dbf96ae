/*
 * Ripples a grid node's picture by giving its points depths from a sine wave that fades towards a
 * rim. Starting the action fits the node's grid to the wanted columns and rows and activates it;
 * each update then turns progress into a phase and hands the grid a depth function.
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
    // Zero or negative counts become 1, so the grid has at least one cell each way.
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
    // On another kind of node the action still runs its time, without effect.
    auto* grid = dynamic_cast<GridNode*>(_target);
    if (grid == nullptr) {
        return;
    }
    // The rings' phase at the centre now; the depths are worked out when the grid is drawn.
    const float turn =
        static_cast<float>(static_cast<double>(t) * getDuration() * std::numbers::pi * _waves * 2);
    // Captures are copies because the function outlives this call. With 2 waves over 3 seconds,
    // turn ends at 12 pi, six cycles.
    grid->setDepths(
        [centre = _center, radius = _radius, amplitude = _amplitude, turn](const Vec2& position) {
            const float distance = position.distance(centre);
            // Also keeps a zero radius from reaching the division below.
            if (distance >= radius) {
                return 0.0f;
            }
            // 1 at the centre, 0 at the rim; squared below, so halfway out a quarter of the
            // amplitude remains.
            const float fromRim = (radius - distance) / radius;
            // Rings about 63 points apart, so straight lines in the picture visibly wave.
            return std::sin(turn + distance * 0.1f) * amplitude * fromRim * fromRim;
        });
}

}  // namespace ct
