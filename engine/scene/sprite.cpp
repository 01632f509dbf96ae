/*
 * Shows one picture stretched over the node's content size, tinted by the displayed colour and
 * opacity. Loading a picture sets that size, so a size set afterwards scales the picture when it
 * is drawn.
 */
#include "ct/scene/sprite.h"

namespace ct {

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    return createAutoreleased<Sprite>(file);
}

bool Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::init(const std::string& file) {
    // The one-argument init runs first because it centres the anchor point.
    if (!init()) {
        return false;
    }
    setTexture(file);
    return true;
}

void Sprite::setTexture(const std::string& file) {
    _picture.load(file);
    setContentSize(_picture.getSize());
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size& size = getContentSize();
    _picture.draw(renderer, nodeToWorld, Rect(0, 0, size.width, size.height),
                  Color4B(getDisplayedColor(), getDisplayedOpacity()), _flippedX, _flippedY);
}

}  // namespace ct
