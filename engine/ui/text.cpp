#include "engine/ui/text.h"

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
    relayout();
    return true;
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Widget::init()) {
        return false;
    }
    _text = text;
    _style.fontName = fontName;
    _style.fontSize = fontSize;
    relayout();
    return true;
}

void Text::setString(const std::string& text) {
    if (text == _text) {
        return;
    }
    _text = text;
    relayout();
}

void Text::setFontSize(float size) {
    _style.fontSize = size;
    relayout();
}

void Text::setFontName(const std::string& name) {
    _style.fontName = name;
    relayout();
}

void Text::setTextAreaSize(const Size& size) {
    _style.dimensions = size;
    relayout();
}

void Text::setTextHorizontalAlignment(TextAlignment alignment) {
    _style.horizontal = alignment;
    relayout();
}

void Text::setTextVerticalAlignment(VerticalAlignment alignment) {
    _style.vertical = alignment;
    relayout();
}

void Text::setText(const std::string& text, const TextStyle& style) {
    _text = text;
    _style = style;
    relayout();
}

void Text::relayout() {
    _block = layoutText(_text, _style);
    setContentSize(_block.size);
}

void Text::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    drawTextBlock(renderer, nodeToWorld, _block, _style.fontSize,
                  multiplyColor(_textColor, getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace ct::ui
