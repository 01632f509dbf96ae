/*
 * Draws a picture cut to a percentage of its width, anchored at the left or the right edge. The
 * content size stays that of the full bar, and draw shrinks the rectangle and the texture range
 * together, so the picture is revealed rather than squeezed.
 */
#include "ct/ui/loading_bar.h"

#include <algorithm>
#include <cmath>

#include "ct/scene/renderer.h"

namespace ct::ui {

LoadingBar* LoadingBar::create() {
    return createAutoreleased<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& file, float percent) {
    return createAutoreleased<LoadingBar>(file, percent);
}

bool LoadingBar::init() {
    return Widget::init();
}

bool LoadingBar::init(const std::string& file, float percent) {
    if (!init()) {
        return false;
    }
    loadTexture(file);
    setPercent(percent);
    return true;
}

void LoadingBar::loadTexture(const std::string& file) {
    _picture.load(file);
    setContentSize(_picture.getSize());
}

void LoadingBar::setPercent(float percent) {
    // NaN is tested first because clamp would let it through.
    _percent = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!_picture.hasPicture() || _percent <= 0) {
        return;
    }
    const Texture* texture = _picture.getTexture(renderer);
    if (texture == nullptr) {
        return;
    }
    const Size& size = getContentSize();
    const float part = _percent / 100;
    const float width = size.width * part;
    const bool fromLeft = _direction == Direction::Left;
    // For a bar 200 wide at 25 percent filled from the right, the rectangle starts at 150 with
    // width 50 and the texture range starts at 0.75.
    const Rect rect(fromLeft ? 0 : size.width - width, 0, width, size.height);
    const Rect uv(fromLeft ? 0 : 1 - part, 0, part, 1);
    renderer.drawTexture(nodeToWorld, rect, texture, uv,
                         Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace ct::ui
