#pragma once

#include "ct/scene/scene.h"

namespace ct {

// A layer filled with one colour; the colour's alpha is the node's opacity. Without a size it
// fills the visible area.
class ColorLayer : public Layer {
  public:
    static ColorLayer* create();
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
};

}  // namespace ct
