#pragma once

#include "engine/base/geometry.h"

namespace ct {

// What nodes draw into. The drawing primitives belong to the backends: the headless backend's
// renderer draws nothing, the SDL backend's fills its batches.
class Renderer {
  public:
    virtual ~Renderer() = default;

    // A rectangle of one colour in the space `nodeToWorld` maps from.
    virtual void drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect,
                               const Color4B& color) {
        (void)nodeToWorld;
        (void)rect;
        (void)color;
    }
};

}  // namespace ct
