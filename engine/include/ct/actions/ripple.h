#pragma once

#include "ct/actions/action.h"

namespace ct {

// The 3D ripple: circular waves spreading from `center` over a grid node's subtree. Vertices
// within `radius` of the centre rise and fall with `waves` full waves over the duration, their
// height `amplitude` fading with the square of the distance toward the rim. Runs on a GridNode
// (on any other node it does nothing, logged); the grid stays as the last step left it, so a
// flat ripple (amplitude 0) is how a sequence smooths the picture again.
class Ripple3D : public ActionInterval {
  public:
    static Ripple3D* create(double duration, int cols, int rows, const Vec2& center, float radius,
                            unsigned waves, float amplitude);
    bool init(double duration, int cols, int rows, const Vec2& center, float radius, unsigned waves,
              float amplitude);
    // A new ripple with the same settings (an action runs on one target at a time).
    [[nodiscard]] Ripple3D* clone() const;

    void startWithTarget(Node* target) override;

    [[nodiscard]] const Vec2& getCenter() const { return _center; }
    [[nodiscard]] float getRadius() const { return _radius; }
    [[nodiscard]] unsigned getWaves() const { return _waves; }
    [[nodiscard]] float getAmplitude() const { return _amplitude; }

  protected:
    void update(float t) override;

  private:
    int _cols = 1;
    int _rows = 1;
    Vec2 _center;
    float _radius = 0;
    unsigned _waves = 0;
    float _amplitude = 0;
};

}  // namespace ct
