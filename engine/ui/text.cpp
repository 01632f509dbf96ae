/*
 * Hands the string, font and drawing over to a layout object, with the widget adding only its own
 * setup.
 */
#include "ct/ui/text.h"

namespace ct::ui {

Text* Text::create() {
    return createAutoreleased<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    return createAutoreleased<Text>(text, fontName, fontSize);
}

bool Text::init() {
    if (!Widget::init()) {
        return false;
    }
    _layout.relayout();
    return true;
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Widget::init()) {
        return false;
    }
    // Starting from the existing style keeps its alignment and dimensions; only font name and size
    // change.
    TextStyle style = _layout.getStyle();
    style.fontName = fontName;
    style.fontSize = fontSize;
    _layout.setText(text, style);
    return true;
}

void Text::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    _layout.draw(renderer, nodeToWorld);
}

}  // namespace ct::ui
