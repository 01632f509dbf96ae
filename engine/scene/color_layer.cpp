/*
 * Fills a layer's content rectangle with one colour, kept as the node's own colour and opacity.
 */
#include "ct/scene/color_layer.h"

#include "ct/scene/renderer.h"

namespace ct {

ColorLayer* ColorLayer::create() {
    return createAutoreleased<ColorLayer>();
}

ColorLayer* ColorLayer::create(const Color4B& color) {
    return createAutoreleased<ColorLayer>(color);
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    return createAutoreleased<ColorLayer>(color, width, height);
}

bool ColorLayer::init() {
    // Alpha 0 means a default layer draws nothing until its opacity is raised.
    return init(Color4B(0, 0, 0, 0));
}

bool ColorLayer::init(const Color4B& color) {
    if (!Layer::init()) {
        return false;
    }
    setColor({color.r, color.g, color.b});
    // Alpha becomes node opacity, so it combines with a cascading parent's: 128 under 128 displays
    // as 128 * 128 / 255 = 64.
    setOpacity(color.a);
    return true;
}

bool ColorLayer::init(const Color4B& color, float width, float height) {
    if (!init(color)) {
        return false;
    }
    setContentSize({width, height});
    return true;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size& size = getContentSize();
    if (getDisplayedOpacity() == 0) {
        return;
    }
    renderer.drawSolidRect(nodeToWorld, Rect(0, 0, size.width, size.height),
                           Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace ct
