/*
 * Provides a container with an optional solid background, an optional image above it and optional
 * clipping of its contents. Both background layers fill the content size and follow the displayed
 * colour and opacity. Clipping wraps the whole visit, so it covers the panel's own drawing and its
 * children alike.
 */
#include "ct/ui/panel.h"

#include "ct/scene/label.h"
#include "ct/scene/picture.h"
#include "ct/scene/renderer.h"
#include "engine/scene/detail/text_layout.h"

namespace ct::ui {

Panel* Panel::create() {
    return createAutoreleased<Panel>();
}

bool Panel::init() {
    if (!Widget::init()) {
        return false;
    }
    setAnchorPoint({0, 0});
    return true;
}

void Panel::setBackGroundColor(const Color3B& color) {
    _backgroundColor = color;
    // Choosing a colour also switches the fill on.
    _colorType = BackGroundColorType::Solid;
}

void Panel::setBackGroundImage(const std::string& file) {
    _imageFile = file;
    _imagePath = findPicture(file);
}

void Panel::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size& size = getContentSize();
    const Rect box(0, 0, size.width, size.height);
    if (_colorType == BackGroundColorType::Solid) {
        const Color4B color = multiplyColor(Color4B(_backgroundColor, _backgroundOpacity),
                                            getDisplayedColor(), getDisplayedOpacity());
        if (color.a > 0) {
            renderer.drawSolidRect(nodeToWorld, box, color);
        }
    }
    drawPicture(renderer, nodeToWorld, _imagePath, box,
                Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

void Panel::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!_clipping || !isVisible()) {
        Widget::visit(renderer, parentToWorld);
        return;
    }
    // The four corners are transformed separately, so the clip follows a rotated or skewed panel.
    const AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    const Size& size = getContentSize();
    renderer.pushClip({toWorld.apply({0, 0}), toWorld.apply({size.width, 0}),
                       toWorld.apply({size.width, size.height}), toWorld.apply({0, size.height})},
                      false);
    // Gets the parent's transform, not toWorld, which already includes this node's own. The pop
    // afterwards must match the push, or the clip would affect later nodes.
    Widget::visit(renderer, parentToWorld);
    renderer.popClip();
}

}  // namespace ct::ui
