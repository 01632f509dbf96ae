/*
 * Shows a single picture stretched over the widget's content size. Loading a file resets that size
 * to the picture's own, so a different size has to be set after loadTexture.
 */
#include "ct/ui/image_view.h"

namespace ct::ui {

ImageView* ImageView::create() {
    return createAutoreleased<ImageView>();
}

ImageView* ImageView::create(const std::string& file) {
    return createAutoreleased<ImageView>(file);
}

bool ImageView::init() {
    return Widget::init();
}

bool ImageView::init(const std::string& file) {
    if (!init()) {
        return false;
    }
    loadTexture(file);
    return true;
}

void ImageView::loadTexture(const std::string& file) {
    _picture.load(file);
    setContentSize(_picture.getSize());
}

void ImageView::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size& size = getContentSize();
    // The rectangle is in the widget's own coordinates; nodeToWorld places it.
    _picture.draw(renderer, nodeToWorld, Rect(0, 0, size.width, size.height),
                  Color4B(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace ct::ui
